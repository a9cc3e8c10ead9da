// Where the settings file and the work folder go on POSIX: the XDG folders, the runtime and
// temporary folders, and file modes (a read-only program folder, work folders for this user
// only).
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

using testkit::TEnvVar;

// Masking with 07777 drops the file type from st_mode but keeps the set-id and sticky bits, so a
// folder with st_mode 040700 gives 0700. If stat fails, the zeroed struct gives 0 and the EXPECT
// records the error.
mode_t ModeOf(const Text& folder) {
  struct stat st {};
  EXPECT_EQ(::stat(NativePath(folder).c_str(), &st), 0) << ToUtf8(folder);
  return st.st_mode & 07777;
}

TEST(AppPaths, ReadOnlyProgramFolderIsNotPortable) {
  TTempDir dir;
  const Text folder = dir.Path();
  struct TCase {
    mode_t mode;
    bool portable;
  };
  // Mode 0777 lets a user who does not own the folder write into it, so the second case shows that
  // the write permission alone decides.
  for (const TCase c : {TCase{0555, false}, TCase{0777, true}}) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(::chmod(dir.Native().c_str(), c.mode), 0);
    // Root passes permission checks whatever the mode bits say, so as root the 0555 case would
    // look writable.
    const std::optional<bool> portable = testkit::AsUnprivilegedUser([&] { return IsPortableFolder(folder); });
    ::chmod(dir.Native().c_str(), 0700);
    // An empty optional means the check never ran, which is not the same as an answer of false.
    if (!portable) GTEST_SKIP() << "could not run the check as an unprivileged user";
    EXPECT_EQ(*portable, c.portable);
  }
}

// Both kinds of work folder are this user's alone.
TEST(AppPaths, WorkFoldersAreForThisUserOnly) {
  TTempDir dir;
  const Text first = MakeWorkFolderFor(dir.Path(), true);
  // The first call has taken the plain TEMP name, so this one has to fall back to a TEMP- name.
  const Text second = MakeWorkFolderFor(dir.Path(), true);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(ModeOf(first), 0700u);
  EXPECT_EQ(ModeOf(second), 0700u);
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
    // The program folder has no influence when the second argument is false, so both calls must
    // agree.
    EXPECT_EQ(SettingsPathFor(u"/usr/bin/", false), c.expected);
    EXPECT_EQ(UserSettingsPath(), c.expected);
  }
}

TEST(AppPaths, PrivateWorkFolderInTheRuntimeOrTemporaryFolder) {
  TTempDir runtime;
  TTempDir temp;
  struct TCase {
    const char* runtimeDir;
    const char* tmpDir;
    std::string expectedBase;
  };
  // The rows walk down the fallback order: a usable runtime folder, then TMPDIR, then /tmp.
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
    // rfind with position 0 can only match at the start, so 0 means the path has this prefix.
    EXPECT_EQ(ToUtf8(a).rfind(c.expectedBase + "veltrano-", 0), 0u) << ToUtf8(a);
    EXPECT_EQ(a.back(), u'/');
    EXPECT_EQ(ModeOf(a), 0700u);
    // The last case creates its folders in the real /tmp, which no TTempDir here covers, so the
    // test removes them itself.
    EXPECT_TRUE(RemoveWorkFolder(a));
    EXPECT_TRUE(RemoveWorkFolder(b));
    EXPECT_FALSE(IsFolder(a));
  }
}

}  // namespace
}  // namespace veltrano
