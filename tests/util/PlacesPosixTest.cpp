// The user's folders as ~/.config/user-dirs.dirs names them, and the volumes of the mount
// table that the folder tree shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "TestKit.h"
#include "util/FileUtils.h"
#include "util/posix/Places.h"

using namespace veltrano;
using platform::TVolumeKind;

namespace {

using testkit::TEnvVar;

void WriteText(const std::string& path, const std::string& text) { testkit::WriteFileBytes(path, TBytes(text.begin(), text.end())); }

}  // namespace

// Each row feeds one configuration text to the parser with /home/taro as home. An empty expected
// path means that the text gives no usable folder, whether the entry is absent, commented out or
// malformed.
TEST(UserDirs, ValuesAreReadAsFileManagersReadThem) {
  struct TCase {
    const char* what;
    std::string config;
    std::string desktop;
  };
  // The literals are escaped once for C++ and once for the configuration file. In the escaped
  // quote row the file holds $HOME/a\"b\\c, and the parser must take off its own level of
  // backslashes to give a"b\c.
  const TCase cases[] = {
      {"relative to home", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/taro/Desktop"},
      {"absolute, blanks around the sign", "  XDG_DESKTOP_DIR = \"/data/desk top\"\n", "/data/desk top"},
      {"escaped quote and backslash", "XDG_DESKTOP_DIR=\"$HOME/a\\\"b\\\\c\"\n", "/home/taro/a\"b\\c"},
      {"home itself, as a folder turned off", "XDG_DESKTOP_DIR=\"$HOME/\"\n", "/home/taro"},
      {"the last line wins", "XDG_DESKTOP_DIR=\"$HOME/one\"\nXDG_DESKTOP_DIR=\"$HOME/two\"\n", "/home/taro/two"},
      {"bytes that are not UTF-8", "XDG_DESKTOP_DIR=\"$HOME/\x83\x66\"", "/home/taro/\x83\x66"},
      {"commented out", "# XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", ""},
      {"another folder only", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_DESKTOPX_DIR=\"/x\"\n", ""},
      {"relative value", "XDG_DESKTOP_DIR=\"Desktop\"\n", ""},
      {"unquoted value", "XDG_DESKTOP_DIR=$HOME/Desktop\n", ""},
      {"unclosed quote", "XDG_DESKTOP_DIR=\"$HOME/Desktop\n", ""},
      {"$HOME followed by more of a name", "XDG_DESKTOP_DIR=\"$HOMEWORK\"\n", ""},
      {"empty file", "", ""},
  };
  // The name is passed without its XDG_ and _DIR parts and must match whole, so XDG_DESKTOPX_DIR
  // does not count as DESKTOP.
  for (const TCase& c : cases) EXPECT_EQ(posix::UserDirFromConfig(c.config, "DESKTOP", "/home/taro"), c.desktop) << c.what;
  // Simply putting in an empty home would turn the value into /Desktop, an absolute path at the
  // root, so the result must be empty instead.
  EXPECT_EQ(posix::UserDirFromConfig("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "DESKTOP", ""), "") << "no home to put in";
}

TEST(UserDirs, UserFoldersReadTheConfigurationFolderAndFallBackToHomesDesktop) {
  testkit::TTempDir dir;
  const std::string home = dir.NativeFile("home"), config = dir.NativeFile("config");
  ASSERT_TRUE(MakeFolder(PathFromNative(home)));
  ASSERT_TRUE(MakeFolder(PathFromNative(config)));
  // HOME points into the temporary folder for both blocks, so the expected paths do not depend on
  // who runs the test.
  TEnvVar homeVar("HOME", home.c_str());
  {
    TEnvVar configVar("XDG_CONFIG_HOME", config.c_str());
    WriteText(config + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\nXDG_DOCUMENTS_DIR=\"$HOME/ドキュメント\"\n");
    const platform::TUserFolders folders = platform::UserFolders();
    EXPECT_EQ(folders.Home, PathFromNative(home));
    EXPECT_EQ(folders.Desktop, PathFromNative(home + "/デスクトップ"));
    EXPECT_EQ(folders.Documents, PathFromNative(home + "/ドキュメント"));
  }
  {
    TEnvVar configVar("XDG_CONFIG_HOME", "relative");  // ignored: ~/.config, which has no file
    const platform::TUserFolders folders = platform::UserFolders();
    // The file from the first block still exists in the config folder, so these results also show
    // that it is no longer read. Desktop falls back to a path under home even though that folder
    // was never made, while Documents has no fallback and stays empty.
    EXPECT_EQ(folders.Desktop, PathFromNative(home + "/Desktop"));
    EXPECT_EQ(folders.Documents, u"");
  }
}

// Volumes come out in table order, one for each mount point. The autofs line for /media/auto must
// be dropped without using up that path, or the ext4 mount after it would be lost as a duplicate.
// /mediaX shows that the prefix has to end at a slash.
TEST(MountTable, VolumesUnderMediaMntAndRunMediaWithTheirKinds) {
  const std::string table =
      "/dev/sda1 / ext4 rw 0 0\n"
      "proc /proc proc rw 0 0\n"
      "/dev/sdb1 /media/taro/USB\\040STICK vfat rw 0 0\n"
      "/dev/sr0 /run/media/taro/DISC iso9660 ro 0 0\n"
      "server:/export /mnt/nas nfs4 rw 0 0\n"
      "//server/share /mnt/share cifs rw 0 0\n"
      "/dev/sdc1 /mnt ext4 rw 0 0\n"
      "tmpfs /mnt/wsl tmpfs rw 0 0\n"
      "systemd-1 /media/auto autofs rw 0 0\n"
      "/dev/sdd1 /media/auto ext4 rw 0 0\n"
      "/dev/sdb1 /media/taro/USB\\040STICK vfat rw 0 0\n"
      "/dev/sde1 /mediaX/other ext4 rw 0 0\n"
      "/dev/sdf1 /home ext4 rw 0 0\n"
      "broken-line\n"
      "\n";
  const std::vector<platform::TVolume> volumes = posix::VolumesFromMountTable(table);
  struct TExpected {
    Text path, label;
    TVolumeKind kind;
  };
  // The file system decides first: iso9660 is optical, nfs4 and cifs are network. For the others
  // the place decides, so ext4 is removable under /media but fixed at /mnt. The label is the last
  // part of the path, after \040 has become a space.
  const TExpected expected[] = {
      {u"/media/taro/USB STICK", u"USB STICK", TVolumeKind::Removable},
      {u"/run/media/taro/DISC", u"DISC", TVolumeKind::Optical},
      {u"/mnt/nas", u"nas", TVolumeKind::Network},
      {u"/mnt/share", u"share", TVolumeKind::Network},
      {u"/mnt", u"mnt", TVolumeKind::Fixed},
      {u"/media/auto", u"auto", TVolumeKind::Removable},
  };
  // A fatal check, because the loop uses the index of volumes to read expected and would run past
  // its end if there were more volumes.
  ASSERT_EQ(volumes.size(), std::size(expected));
  for (std::size_t i = 0; i < volumes.size(); ++i) {
    EXPECT_EQ(volumes[i].Path, expected[i].path) << i;
    EXPECT_EQ(volumes[i].Label, expected[i].label) << i;
    EXPECT_EQ(volumes[i].Kind, expected[i].kind) << i;
  }
}
