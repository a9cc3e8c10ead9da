// Where the settings file and the work folder go: beside a portable program, in the
// user's folders otherwise. (The user's folders of POSIX, file modes: AppPathsPosixTest.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestKit.h"
#include "settings/AppPaths.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

namespace veltrano {
namespace {

using testkit::TTempDir;

const Text kSeparator(1, platform::PreferredSeparator());

TEST(AppPaths, ProgramFolderIsTheFolderOfThisTestProgram) {
  const Text folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(platform::IsPathSeparator(folder.back()));
  EXPECT_TRUE(platform::FsPath(folder).is_absolute()) << ToUtf8(folder);
  EXPECT_TRUE(IsFile(folder + (platform::IsWindows() ? u"test_settings.exe" : u"test_settings")));
}

TEST(AppPaths, PortableOnlyWhenWritableAndNotASystemFolder) {
  TTempDir dir;
  EXPECT_TRUE(IsPortableFolder(dir.Path()));
  EXPECT_TRUE(IsPortableFolder(FromUtf8(dir.Native())));  // without the final separator
  EXPECT_FALSE(IsPortableFolder(dir.Path() + u"missing/"));
  testkit::WriteFileBytes(dir.NativeFile("file"), TBytes{1});
  EXPECT_FALSE(IsPortableFolder(dir.File(u"file")));
  EXPECT_FALSE(IsPortableFolder(u""));
  // Writable for root or an administrator, but an installed program must not drop files there.
  const std::vector<Text> systemFolders =
      platform::IsWindows()
          ? std::vector<Text>{platform::EnvironmentValue("ProgramFiles") + kSeparator,
                              platform::EnvironmentValue("SystemRoot") + kSeparator}
          : std::vector<Text>{u"/usr/bin/", u"/usr/local/bin/", u"/opt/"};
  for (const Text& folder : systemFolders) {
    ASSERT_GT(folder.size(), 1u);
    EXPECT_FALSE(IsPortableFolder(folder)) << ToUtf8(folder);
  }
}

TEST(AppPaths, InstallersMarkMakesAWritableFolderAnInstalledOne) {
  TTempDir dir;
  testkit::WriteFileBytes(dir.NativeFile("veltrano.installed"), TBytes{});
  EXPECT_FALSE(IsPortableFolder(dir.Path()));
  EXPECT_FALSE(IsPortableFolder(FromUtf8(dir.Native())));
  EXPECT_EQ(SettingsPathFor(dir.Path(), IsPortableFolder(dir.Path())), UserSettingsPath());
  // Only a file is the mark; a folder of that name is something else.
  TTempDir other;
  ASSERT_TRUE(testkit::MakeFolderAt(other.NativeFile("veltrano.installed")));
  EXPECT_TRUE(IsPortableFolder(other.Path()));
}

TEST(AppPaths, SettingsFileBesideAPortableProgram) {
  const Text folder = platform::IsWindows() ? u"C:\\Users\\u\\veltrano" : u"/home/u/veltrano";
  EXPECT_EQ(SettingsPathFor(folder + kSeparator, true), folder + kSeparator + u"veltrano.dat");
  EXPECT_EQ(SettingsPathFor(folder, true), folder + kSeparator + u"veltrano.dat");
}

TEST(AppPaths, PortableWorkFolderIsTempBesideTheProgramAndNeverShared) {
  TTempDir dir;
  const Text first = MakeWorkFolderFor(dir.Path(), true);
  EXPECT_EQ(first, dir.Path() + u"TEMP" + kSeparator);
  EXPECT_TRUE(IsFolder(first));

  // A second copy running at the same time gets its own folder beside it.
  const Text second = MakeWorkFolderFor(dir.Path(), true);
  ASSERT_FALSE(second.empty());
  EXPECT_NE(second, first);
  EXPECT_EQ(second.rfind(dir.Path() + u"TEMP-", 0), 0u) << ToUtf8(second);

  // Removed only when empty.
  testkit::WriteFileBytes(NativePath(first + u"image.bmp"), TBytes{1, 2});
  EXPECT_FALSE(RemoveWorkFolder(first));
  EXPECT_TRUE(IsFile(first + u"image.bmp"));
  EXPECT_TRUE(RemoveWorkFolder(second));
  EXPECT_FALSE(IsFolder(second));
  EXPECT_FALSE(RemoveWorkFolder(u""));

  EXPECT_EQ(MakeWorkFolderFor(dir.Path() + u"missing/", true), u"");
}

}  // namespace
}  // namespace veltrano
