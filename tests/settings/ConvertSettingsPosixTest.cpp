// Saving the settings file where the test needs the POSIX system itself: a disk that fills
// up (a file-size limit) and a folder nobody may write into (file modes).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "TestKit.h"
#include "settings/ConvertSettings.h"

namespace veltrano {
namespace {

using testkit::ReadFileBytes;
using testkit::TTempDir;

TEST(SettingsFile, FailedSaveLeavesTheOldFileAsItWas) {
  TTempDir dir;
  const Text path = dir.File(u"veltrano.dat");
  TWindowState w;
  TConvertSettings s;
  w.Left = -1200;
  w.preFolder = u"/home/ユーザー/도면";
  s.GroupNames[0] = u"群0";
  s.UseUnicode = true;
  ASSERT_TRUE(WriteSettingsFile(path, w, s));
  const TBytes before = ReadFileBytes(dir.NativeFile("veltrano.dat"));

  // The limits stop the write at the start, early on and near the end. The new file would be 625
  // bytes: 293 line ends of two bytes, 33 characters of default values and 6 hex digits for "new".
  // A limit of 625 or more would let the save succeed.
  for (const std::int64_t failAfter : {0, 1, 100, 600}) {
    SCOPED_TRACE("fails after " + std::to_string(failAfter) + " bytes");
    TWindowState w2;
    TConvertSettings s2;
    s2.GroupNames[0] = u"new";
    bool saved = true;
    {
      // The limit lives only in this block, so the checks below run without it.
      testkit::TFileSizeLimit full(static_cast<std::uint64_t>(failAfter));
      // Without a working limit the save would succeed and the test would show nothing.
      ASSERT_TRUE(full.Active());
      saved = SaveSettingsFile(path, w2, s2);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(s2.GroupNames.empty()) << "the shutdown save releases the names whatever happens";
    EXPECT_EQ(ReadFileBytes(dir.NativeFile("veltrano.dat")), before);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"veltrano.dat"}) << "no temporary file left behind";
  }
}

TEST(SettingsFile, SaveIntoAReadOnlyFolderFailsHarmlessly) {
  TTempDir dir;
  const Text path = dir.File(u"veltrano.dat");
  TWindowState w;
  TConvertSettings s;
  s.GroupNames[1] = u"typed by hand";
  ASSERT_TRUE(WriteSettingsFile(path, w, s));
  // Set outright so that the result does not depend on the umask: other users may read the file
  // but not write to it.
  ASSERT_EQ(::chmod(dir.NativeFile("veltrano.dat").c_str(), 0644), 0);
  const TBytes before = ReadFileBytes(dir.NativeFile("veltrano.dat"));

  // Mode 0555 still allows listing and opening entries, but not creating, renaming or deleting
  // them.
  ASSERT_EQ(::chmod(dir.Native().c_str(), 0555), 0);
  // The new name differs from the saved one, so a write that got through would change the bytes
  // compared below.
  s.GroupNames[1] = u"other";
  // Root would ignore the folder's mode and the save would succeed.
  const std::optional<bool> written = testkit::AsUnprivilegedUser([&] { return WriteSettingsFile(path, w, s); });
  ::chmod(dir.Native().c_str(), 0700);
  if (!written) GTEST_SKIP() << "could not run the save as an unprivileged user";
  EXPECT_FALSE(*written);
  EXPECT_EQ(ReadFileBytes(dir.NativeFile("veltrano.dat")), before);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"veltrano.dat"});
}

}  // namespace
}  // namespace veltrano
