// Where the settings file and the work folder go: beside a portable program, in the
// user's configuration and runtime folders otherwise.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "TestKit.h"
#include "settings/AppPaths.h"
#include "util/FileUtils.h"

namespace veltrano {
namespace {

using testkit::TTempDir;

// Sets or clears an environment variable for one test and puts it back afterwards.
class TEnvVar {
 public:
  TEnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~TEnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

mode_t ModeOf(const Text& folder) {
  struct stat st {};
  EXPECT_EQ(::stat(NativePath(folder).c_str(), &st), 0) << ToUtf8(folder);
  return st.st_mode & 07777;
}

TEST(AppPaths, ProgramFolderIsTheFolderOfThisTestProgram) {
  const Text folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), u'/');
  EXPECT_EQ(folder.front(), u'/');
  EXPECT_TRUE(IsFile(folder + u"test_settings"));
}

TEST(AppPaths, PortableOnlyWhenWritableAndNotASystemFolder) {
  TTempDir dir;
  EXPECT_TRUE(IsPortableFolder(dir.Path()));
  EXPECT_TRUE(IsPortableFolder(FromUtf8(dir.Native())));  // without the final slash
  EXPECT_FALSE(IsPortableFolder(dir.Path() + u"missing/"));
  testkit::WriteFileBytes(dir.NativeFile("file"), TBytes{1});
  EXPECT_FALSE(IsPortableFolder(dir.File(u"file")));
  EXPECT_FALSE(IsPortableFolder(u""));
  // Writable for root, but an installed program must not drop files there.
  EXPECT_FALSE(IsPortableFolder(u"/usr/bin/"));
  EXPECT_FALSE(IsPortableFolder(u"/usr/local/bin/"));
  EXPECT_FALSE(IsPortableFolder(u"/opt/"));
}

TEST(AppPaths, ReadOnlyProgramFolderIsNotPortable) {
  TTempDir dir;
  const Text folder = dir.Path();
  struct TCase {
    mode_t mode;
    bool portable;
  };
  for (const TCase c : {TCase{0555, false}, TCase{0777, true}}) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(::chmod(dir.Native().c_str(), c.mode), 0);
    const std::optional<bool> portable = testkit::AsUnprivilegedUser([&] { return IsPortableFolder(folder); });
    ::chmod(dir.Native().c_str(), 0700);
    if (!portable) GTEST_SKIP() << "could not run the check as an unprivileged user";
    EXPECT_EQ(*portable, c.portable);
  }
}

TEST(AppPaths, SettingsFileBesideAPortableProgram) {
  EXPECT_EQ(SettingsPathFor(u"/home/u/veltrano/", true), u"/home/u/veltrano/veltrano.dat");
  EXPECT_EQ(SettingsPathFor(u"/home/u/veltrano", true), u"/home/u/veltrano/veltrano.dat");
}

TEST(AppPaths, SettingsFileOfAnInstalledProgramFollowsXdg) {
  struct TCase {
    const char* xdg;   // nullptr: unset
    const char* home;  // nullptr: unset
    std::u16string expected;
  };
  const TCase cases[] = {
      {"/cfg", "/home/u", u"/cfg/veltrano/veltrano.dat"},
      {"/cfg/", "/home/u", u"/cfg/veltrano/veltrano.dat"},
      {"/設定", "/home/u", u"/設定/veltrano/veltrano.dat"},
      {nullptr, "/home/u", u"/home/u/.config/veltrano/veltrano.dat"},
      {"", "/home/u/", u"/home/u/.config/veltrano/veltrano.dat"},
      {"relative/cfg", "/home/u", u"/home/u/.config/veltrano/veltrano.dat"},  // relative values are ignored
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("XDG_CONFIG_HOME=") + (c.xdg ? c.xdg : "(unset)"));
    TEnvVar xdg("XDG_CONFIG_HOME", c.xdg);
    TEnvVar home("HOME", c.home);
    EXPECT_EQ(SettingsPathFor(u"/usr/bin/", false), c.expected);
    EXPECT_EQ(UserSettingsPath(), c.expected);
  }
}

TEST(AppPaths, PortableWorkFolderIsTempBesideTheProgramAndNeverShared) {
  TTempDir dir;
  const Text first = MakeWorkFolderFor(dir.Path(), true);
  EXPECT_EQ(first, dir.Path() + u"TEMP/");
  EXPECT_TRUE(IsFolder(first));
  EXPECT_EQ(ModeOf(first), 0700u);

  // A second copy running at the same time gets its own folder beside it.
  const Text second = MakeWorkFolderFor(dir.Path(), true);
  ASSERT_FALSE(second.empty());
  EXPECT_NE(second, first);
  EXPECT_EQ(second.rfind(dir.Path() + u"TEMP-", 0), 0u) << ToUtf8(second);
  EXPECT_EQ(ModeOf(second), 0700u);

  // Removed only when empty.
  testkit::WriteFileBytes(NativePath(first + u"image.bmp"), TBytes{1, 2});
  EXPECT_FALSE(RemoveWorkFolder(first));
  EXPECT_TRUE(IsFile(first + u"image.bmp"));
  EXPECT_TRUE(RemoveWorkFolder(second));
  EXPECT_FALSE(IsFolder(second));
  EXPECT_FALSE(RemoveWorkFolder(u""));

  EXPECT_EQ(MakeWorkFolderFor(dir.Path() + u"missing/", true), u"");
}

TEST(AppPaths, PrivateWorkFolderInTheRuntimeOrTemporaryFolder) {
  TTempDir runtime;
  TTempDir temp;
  struct TCase {
    const char* runtimeDir;
    const char* tmpDir;
    std::string expectedBase;
  };
  const TCase cases[] = {
      {runtime.Native().c_str(), temp.Native().c_str(), runtime.Native() + "/"},
      {nullptr, temp.Native().c_str(), temp.Native() + "/"},
      {"relative", temp.Native().c_str(), temp.Native() + "/"},
      {"/no/such/folder", nullptr, "/tmp/"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.expectedBase);
    TEnvVar r("XDG_RUNTIME_DIR", c.runtimeDir);
    TEnvVar t("TMPDIR", c.tmpDir);
    const Text a = MakeWorkFolderFor(u"/usr/bin/", false);
    const Text b = MakeWorkFolderFor(u"/usr/bin/", false);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);  // unique per process (and per call)
    EXPECT_EQ(ToUtf8(a).rfind(c.expectedBase + "veltrano-", 0), 0u) << ToUtf8(a);
    EXPECT_EQ(a.back(), u'/');
    EXPECT_EQ(ModeOf(a), 0700u);
    EXPECT_TRUE(RemoveWorkFolder(a));
    EXPECT_TRUE(RemoveWorkFolder(b));
    EXPECT_FALSE(IsFolder(a));
  }
}

}  // namespace
}  // namespace veltrano
