// The user's folders and the mounted volumes on POSIX: what a file manager shows at the top
// of its side bar.
#include "util/posix/Places.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "util/FileUtils.h"
#include "util/posix/PosixCommon.h"

namespace veltrano {
namespace posix {

namespace {

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// The size test keeps the root: "/" stays "/", while "/mnt/usb//" becomes "/mnt/usb".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

void SkipBlanks(std::string_view& p) {
  while (!p.empty() && (p.front() == ' ' || p.front() == '\t')) p.remove_prefix(1);
}

// A small file read whole; empty when it cannot be read. Files of /proc report no size, so
// it is read until its end, up to `limit` bytes.
std::string ReadSmallFile(const std::string& path, std::size_t limit) {
  std::string text;
  const int fd = OpenRegularFileForReading(path);
  if (fd < 0) return text;
  char buffer[16384];
  for (;;) {
    const long got = ReadFromFile(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    // An oversized file counts as empty rather than being cut, since a cut could leave half a line
    // to parse.
    if (text.size() > limit) {
      text.clear();  // not the file it should be
      break;
    }
  }
  ::close(fd);
  return text;
}

// Mount tables write space, tab, newline and backslash in a name as \040, \011, \012, \134.
std::string Unescaped(std::string_view field) {
  const auto octal = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // An escape is a backslash with three octal digits after it; a backslash without them is
    // copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) &&
        octal(field[i + 2]) && octal(field[i + 3])) {
      // Three bits a digit: \040 gives 0 | (4 << 3) | 0 = 32, a space.
      out.push_back(static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

// Splits at blanks, a run of them counting as one separator. The views point into the caller's
// text, which must outlive them.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    SkipBlanks(line);
    if (line.empty()) return fields;
    // npos is the largest value, so min gives the nearer blank, or npos when neither is left and
    // the rest is the last field.
    const std::size_t end = std::min(line.find(' '), line.find('\t'));
    fields.push_back(line.substr(0, end));
    if (end == std::string_view::npos) return fields;
    line.remove_prefix(end);
  }
}

// File systems that hold no one's files: they can sit under /mnt (an automounter's
// placeholder, a tmpfs of a container) but are no volume to show.
bool IsVirtual(std::string_view type) {
  static constexpr std::string_view kVirtual[] = {"autofs", "tmpfs", "ramfs", "proc", "sysfs", "devtmpfs", "devpts",
                                                  "cgroup", "cgroup2", "binfmt_misc", "fusectl", "mqueue", "debugfs",
                                                  "tracefs", "securityfs", "configfs", "pstore", "bpf", "hugetlbfs",
                                                  "efivarfs", "nsfs", "rpc_pipefs", "overlay", "squashfs"};
  return std::find(std::begin(kVirtual), std::end(kVirtual), type) != std::end(kVirtual);
}

bool IsNetwork(std::string_view type) {
  static constexpr std::string_view kNetwork[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph",
                                                  "fuse.sshfs", "fuse.rclone", "fuse.davfs2", "davfs", "fuse.glusterfs"};
  return std::find(std::begin(kNetwork), std::end(kNetwork), type) != std::end(kNetwork);
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  std::string path = home ? home : "";
  // An unset or relative HOME falls back to the password entry of the effective user; if that
  // gives no absolute path either, the result is empty.
  if (!IsAbsolute(path)) {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) path = pw->pw_dir;
  }
  return IsAbsolute(path) ? WithoutTrailingSlashes(path) : std::string();
}

}  // namespace

// Cuts matched parts off the front of each line; a line that fails a test, or whose closing quote
// is absent, leaves an earlier find in place.
std::string UserDirFromConfig(std::string_view config, std::string_view name, const std::string& home) {
  std::string found;
  while (!config.empty()) {
    const std::size_t end = config.find('\n');
    std::string_view p = config.substr(0, end);
    // Done before the tests below, whose continue would otherwise meet the same line again for
    // ever.
    config.remove_prefix(end == std::string_view::npos ? config.size() : end + 1);
    // XDG_<NAME>_DIR = "value", the value absolute or starting with $HOME; the last line wins.
    SkipBlanks(p);
    if (!StartsWith(p, "XDG_")) continue;
    p.remove_prefix(4);
    if (!StartsWith(p, name)) continue;
    p.remove_prefix(name.size());
    if (!StartsWith(p, "_DIR")) continue;
    p.remove_prefix(4);
    SkipBlanks(p);
    if (!StartsWith(p, "=")) continue;
    p.remove_prefix(1);
    SkipBlanks(p);
    if (!StartsWith(p, "\"")) continue;
    p.remove_prefix(1);
    std::string value;
    // The character after $HOME must end the name: "$HOME/Docs" is expanded, while
    // "$HOMEWORK/Docs" falls to the test for a slash and is skipped.
    if (StartsWith(p, "$HOME") && (p.size() == 5 || p[5] == '/' || p[5] == '"')) {
      // With no home, "$HOME/Desktop" would turn into "/Desktop", a folder at the root.
      if (home.empty()) continue;
      value = home;
      p.remove_prefix(5);
    } else if (!StartsWith(p, "/")) {
      continue;
    }
    bool closed = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
      if (p[i] == '"') {
        closed = true;
        break;
      }
      // A backslash makes the next character literal, so \" belongs to the value and does not
      // close it.
      if (p[i] == '\\' && i + 1 < p.size()) ++i;
      value.push_back(p[i]);
    }
    if (closed) found = WithoutTrailingSlashes(value);
  }
  return found;
}

std::vector<platform::TVolume> VolumesFromMountTable(std::string_view table) {
  std::vector<platform::TVolume> volumes;
  std::vector<std::string> seen;
  while (!table.empty()) {
    const std::size_t end = table.find('\n');
    const std::vector<std::string_view> fields = Fields(table.substr(0, end));
    table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
    // The fields used are the mount point and the type. Virtual types are dropped before the point
    // enters `seen`, so an autofs placeholder at /mnt/nas does not hide an nfs line for it further
    // down.
    if (fields.size() < 3 || IsVirtual(fields[2])) continue;
    const std::string point = WithoutTrailingSlashes(Unescaped(fields[1]));
    // These prefixes end in a slash, so /media itself is no volume; /mnt, by contrast, is accepted
    // as one by the next test.
    const bool removable = StartsWith(point, "/media/") || StartsWith(point, "/run/media/");
    if (!removable && point != "/mnt" && !StartsWith(point, "/mnt/")) continue;
    if (std::find(seen.begin(), seen.end(), point) != seen.end()) continue;
    seen.push_back(point);
    platform::TVolume volume;
    volume.Path = PathFromNative(point);
    volume.Label = PathFromNative(point.substr(point.rfind('/') + 1));
    // The type is asked before the place: an nfs share under /media is Network and an iso9660 disc
    // there is Optical; the folder decides for the rest.
    if (IsNetwork(fields[2]))
      volume.Kind = platform::TVolumeKind::Network;
    else if (fields[2] == "iso9660" || fields[2] == "udf")
      volume.Kind = platform::TVolumeKind::Optical;
    else
      volume.Kind = removable ? platform::TVolumeKind::Removable : platform::TVolumeKind::Fixed;
    volumes.push_back(std::move(volume));
  }
  return volumes;
}

}  // namespace posix

namespace platform {

TUserFolders UserFolders() {
  TUserFolders folders;
  const std::string home = posix::HomeFolder();
  if (home.empty()) return folders;
  folders.Home = PathFromNative(home);
  std::string config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')  // relative values are to be ignored
    config = xdg;
  else
    config = home + "/.config";
  const std::string dirs = posix::ReadSmallFile(config + "/user-dirs.dirs", 1 << 16);
  std::string desktop = posix::UserDirFromConfig(dirs, "DESKTOP", home);
  // Desktop has a fallback under the home; Documents has none and comes out empty when the file
  // names no such folder.
  if (desktop.empty()) desktop = home + "/Desktop";
  folders.Desktop = PathFromNative(desktop);
  folders.Documents = PathFromNative(posix::UserDirFromConfig(dirs, "DOCUMENTS", home));
  return folders;
}

std::vector<TVolume> MountedVolumes() {
  // The limit is 4 MiB (1 << 22); a table that is larger or cannot be opened reads as empty text,
  // which yields no volumes.
  return posix::VolumesFromMountTable(posix::ReadSmallFile("/proc/self/mounts", 1 << 22));
}

}  // namespace platform
}  // namespace veltrano
