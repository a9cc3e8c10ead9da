#include "settings/AppPaths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "util/FileUtils.h"

namespace veltrano {

namespace {

constexpr char16_t kSettingsFileName[] = u"veltrano.dat";
constexpr char16_t kPortableWorkFolderName[] = u"TEMP";

std::string EnvValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

bool IsAbsoluteNative(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// mkdtemp with the given prefix; returns the folder ending with "/" or empty.
Text MakeUniqueFolder(const std::string& prefix) {
  std::string pattern = prefix + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) return Text();
  return PathFromNative(WithSlash(std::string(buffer.data())));
}

}  // namespace

Text ProgramFolder() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return Text();
    if (static_cast<std::size_t>(n) < buffer.size()) {
      std::string exe(buffer.data(), static_cast<std::size_t>(n));
      const auto slash = exe.rfind('/');
      if (slash == std::string::npos) return Text();
      return PathFromNative(exe.substr(0, slash + 1));
    }
    if (buffer.size() >= (1u << 16)) return Text();
    buffer.resize(buffer.size() * 2);
  }
}

bool IsPortableFolder(std::u16string_view programFolder) {
  if (programFolder.empty()) return false;
  const std::string folder = WithSlash(NativePath(programFolder));
  for (const char* system : {"/usr/", "/bin/", "/sbin/", "/lib/", "/lib64/", "/opt/"}) {
    if (folder.compare(0, std::char_traits<char>::length(system), system) == 0) return false;
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // The effective ids decide, as they do for the files we would create.
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

Text UserSettingsPath() {
  std::string config = EnvValue("XDG_CONFIG_HOME");
  if (!IsAbsoluteNative(config)) {  // relative values are to be ignored
    std::string home = EnvValue("HOME");
    if (!IsAbsoluteNative(home)) {
      if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (!IsAbsoluteNative(home)) return Text();
    config = WithSlash(home) + ".config";
  }
  return PathFromNative(WithSlash(config) + "veltrano/") + kSettingsFileName;
}

Text SettingsPathFor(std::u16string_view programFolder, bool portable) {
  if (portable) return IncludeTrailingSeparator(programFolder) + kSettingsFileName;
  const Text user = UserSettingsPath();
  // Without a home folder the program folder is the only place left to try.
  if (user.empty() && !programFolder.empty()) return IncludeTrailingSeparator(programFolder) + kSettingsFileName;
  return user;
}

Text SettingsPath() {
  const Text folder = ProgramFolder();
  return SettingsPathFor(folder, IsPortableFolder(folder));
}

Text MakeWorkFolderFor(std::u16string_view programFolder, bool portable) {
  if (portable) {
    const std::string base = WithSlash(NativePath(programFolder));
    const std::string temp = base + ToUtf8(kPortableWorkFolderName);
    // Use "TEMP" only when this process made it: a folder that is already there may be
    // another running copy's, whose image files we must not touch or delete.
    if (::mkdir(temp.c_str(), 0700) == 0) return PathFromNative(temp + "/");
    if (errno != EEXIST) return Text();
    return MakeUniqueFolder(temp + "-");
  }
  std::string base = EnvValue("XDG_RUNTIME_DIR");
  if (!IsAbsoluteNative(base) || !IsFolder(PathFromNative(base))) base = EnvValue("TMPDIR");
  if (!IsAbsoluteNative(base) || !IsFolder(PathFromNative(base))) base = "/tmp";
  return MakeUniqueFolder(WithSlash(base) + "veltrano-");
}

Text MakeWorkFolder() {
  const Text folder = ProgramFolder();
  return MakeWorkFolderFor(folder, IsPortableFolder(folder));
}

bool RemoveWorkFolder(std::u16string_view WorkFolder) {
  if (WorkFolder.empty()) return false;
  // rmdir refuses a folder that still holds anything, which is what we want.
  std::string native = NativePath(WorkFolder);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return ::rmdir(native.c_str()) == 0;
}

TAppFolders SetUpAppFolders() {
  TAppFolders folders;
  folders.ProgramFolder = ProgramFolder();
  const bool portable = IsPortableFolder(folders.ProgramFolder);
  folders.SettingsPath = SettingsPathFor(folders.ProgramFolder, portable);
  folders.WorkFolder = MakeWorkFolderFor(folders.ProgramFolder, portable);
  return folders;
}

}  // namespace veltrano
