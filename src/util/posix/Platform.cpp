// The operating system on Linux and other POSIX systems.
#include "util/Platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>

#include "util/FileUtils.h"
#include "util/posix/PosixCommon.h"

namespace veltrano {

// Names on POSIX are bytes, usually UTF-8; an old archive may hold Shift_JIS names.
// A byte that is not part of valid UTF-8 becomes the lone surrogate U+DC80..U+DCFF and
// turns back into that byte, so every name read from a folder opens the same file again.
std::string NativePath(std::u16string_view path) {
  std::string out;
  std::size_t runStart = 0;
  auto flush = [&](std::size_t end) {
    if (end > runStart) out += ToUtf8(path.substr(runStart, end - runStart));
  };
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char16_t c = path[i];
    if (CharLengthAt(path, i) == 2) {
      ++i;  // a pair: part of the run
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      flush(i);
      out.push_back(static_cast<char>(c - 0xDC00));
      runStart = i + 1;
    }
  }
  flush(path.size());
  return out;
}

Text PathFromNative(const std::string& native) {
  // Nearly every name is valid UTF-8 throughout: converted in one piece.
  if (FirstInvalidUtf8(native) == std::string_view::npos) return FromUtf8(native);
  Text out;
  std::string_view rest(native);
  while (!rest.empty()) {
    const std::size_t bad = FirstInvalidUtf8(rest);
    const std::size_t good = bad == std::string_view::npos ? rest.size() : bad;
    out += FromUtf8(rest.substr(0, good));
    rest.remove_prefix(good);
    if (!rest.empty()) {
      out.push_back(static_cast<char16_t>(0xDC00 + static_cast<std::uint8_t>(rest.front())));
      rest.remove_prefix(1);
    }
  }
  return out;
}

namespace posix {

int OpenRegularFileForReading(const std::string& nativePath, struct stat* status, int folderFd) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer for ever; anything
  // but a regular file (a pipe, a device, a folder) is refused before it is read.
  const int fd = ::openat(folderFd, nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  // O_NONBLOCK stays set: Linux ignores it for regular files, and a listing opens
  // thousands of them, where one more system call each counts.
  if (status != nullptr) *status = st;
  return fd;
}

long ReadFromFile(int fd, void* dst, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd, dst, n);
    if (got >= 0) return static_cast<long>(got);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    struct pollfd ready = {fd, POLLIN, 0};
    if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return -1;
  }
}

}  // namespace posix

namespace platform {
namespace {

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

bool IsAbsoluteNative(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string EnvNative(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

bool NativeIsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TFileInfo InfoOf(const struct stat& st) {
  TFileInfo info;
  info.Kind = S_ISREG(st.st_mode) ? TFileKind::File : S_ISDIR(st.st_mode) ? TFileKind::Folder : TFileKind::Other;
  info.Size = static_cast<std::uint64_t>(st.st_size);
  info.Times = posix::TimesOf(st);
  return info;
}

}  // namespace

bool IsWindows() { return false; }

// ---------------------------------------------------------------- paths

bool IsPathSeparator(char16_t c) { return c == u'/'; }
char16_t PreferredSeparator() { return u'/'; }
bool HasForbiddenPathChar(std::u16string_view path) { return path.find(u'\0') != std::u16string_view::npos; }
std::filesystem::path FsPath(std::u16string_view path) { return std::filesystem::path(NativePath(path)); }
Text FromFsPath(const std::filesystem::path& path) { return PathFromNative(path.native()); }

// ---------------------------------------------------------------- files and folders

TFileInfo QueryFileInfo(std::u16string_view path) {
  struct stat st;
  if (path.empty() || HasForbiddenPathChar(path) || ::stat(NativePath(path).c_str(), &st) != 0) return {};
  return InfoOf(st);
}

bool IsLink(std::u16string_view path) {
  struct stat st;
  return !path.empty() && !HasForbiddenPathChar(path) && ::lstat(NativePath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsSameFile(std::u16string_view a, std::u16string_view b) {
  struct stat sa, sb;
  if (a.empty() || b.empty() || HasForbiddenPathChar(a) || HasForbiddenPathChar(b)) return false;
  if (::stat(NativePath(a).c_str(), &sa) != 0 || ::stat(NativePath(b).c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool ListFolderEntries(std::u16string_view folder, const std::function<bool(const Text&)>& wanted,
                       std::vector<TFolderEntry>& entries, const std::function<bool(const Text&)>& statusLater) {
  if (folder.empty() || HasForbiddenPathChar(folder)) return false;
  const std::string nativeFolder = WithSlash(NativePath(folder));
  DIR* dir = ::opendir(nativeFolder.c_str());
  if (dir == nullptr) return false;
  // The names first, packed one after another, then the entries in one piece: a folder of
  // thousands of files takes one allocation for its entries, not an array that grows and is
  // moved time and again.
  std::string packed;  // each name followed by a NUL
  std::vector<std::size_t> starts;
  while (const dirent* entry = ::readdir(dir)) {
    const char* n = entry->d_name;
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    starts.push_back(packed.size());
    packed.append(n);
    packed.push_back('\0');
  }
  ::closedir(dir);
  entries.reserve(entries.size() + starts.size());
  for (const std::size_t start : starts) {
    const std::string native(packed.data() + start);
    Text name = PathFromNative(native);
    if (wanted && !wanted(name)) continue;
    if (statusLater && statusLater(name)) {
      entries.push_back({std::move(name), TFileInfo{}, false, native[0] == '.'});
      continue;
    }
    struct stat st;
    const TFileInfo info = ::stat((nativeFolder + native).c_str(), &st) == 0 ? InfoOf(st) : TFileInfo{};
    entries.push_back({std::move(name), info, true, native[0] == '.'});
  }
  return true;
}

bool FolderEntriesComeInNameOrder() { return false; }

TFolderHandle::TFolderHandle(std::u16string_view folder) : path_(folder) {
  if (folder.empty() || HasForbiddenPathChar(folder)) return;
  handle_ = ::open(NativePath(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

TFolderHandle::~TFolderHandle() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

TLocalTime ToLocalTime(std::int64_t nanoseconds) {
  std::int64_t seconds = nanoseconds / 1000000000;
  if (nanoseconds % 1000000000 < 0) --seconds;
  const std::time_t when = static_cast<std::time_t>(seconds);
  std::tm local{};
  ::localtime_r(&when, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

TMakeFolderResult MakeOneFolder(std::u16string_view path, bool userOnly) {
  if (path.empty() || HasForbiddenPathChar(path)) return TMakeFolderResult::Failed;
  if (::mkdir(NativePath(path).c_str(), userOnly ? 0700 : 0777) == 0) return TMakeFolderResult::Created;
  return errno == EEXIST ? TMakeFolderResult::AlreadyThere : TMakeFolderResult::Failed;
}

Text MakeUniqueFolder(std::u16string_view prefix) {
  if (HasForbiddenPathChar(prefix)) return Text();
  std::string pattern = NativePath(prefix) + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return Text();
  return PathFromNative(WithSlash(pattern));
}

bool DeleteFileAt(std::u16string_view path) {
  return !path.empty() && !HasForbiddenPathChar(path) && ::unlink(NativePath(path).c_str()) == 0;
}

bool DeleteEmptyFolder(std::u16string_view path) {
  if (path.empty() || HasForbiddenPathChar(path)) return false;
  std::string native = NativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return ::rmdir(native.c_str()) == 0;
}

bool RenameReplacing(std::u16string_view from, std::u16string_view to) {
  if (from.empty() || to.empty() || HasForbiddenPathChar(from) || HasForbiddenPathChar(to)) return false;
  return ::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

TCreateResult CreateExclusiveFile(std::u16string_view path, const std::string& bytes) {
  if (path.empty() || HasForbiddenPathChar(path)) return TCreateResult::Failed;
  const int fd = ::open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return errno == EEXIST ? TCreateResult::Exists : TCreateResult::Failed;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  const bool closed = ::close(fd) == 0;
  if (done == bytes.size() && closed) return TCreateResult::Created;
  ::unlink(NativePath(path).c_str());
  return TCreateResult::Failed;
}

bool DeleteFileIn(const TFolderHandle& folder, std::u16string_view name) {
  if (name.empty() || HasForbiddenPathChar(name)) return false;
  if (folder.Native() < 0) return DeleteFileAt(JoinPath(folder.Path(), name));
  return ::unlinkat(static_cast<int>(folder.Native()), NativePath(name).c_str(), 0) == 0;
}

std::int64_t CurrentProcessId() { return static_cast<std::int64_t>(::getpid()); }

Text ComputerName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return Text();
  return PathFromNative(name);
}

// EPERM: the process is there, only owned by someone else.
bool ProcessIsRunning(std::int64_t pid) {
  if (pid <= 0 || pid > INT_MAX) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

TOpenCheck CheckReadable(std::u16string_view path) {
  TOpenCheck check;
  if (path.empty() || HasForbiddenPathChar(path)) return check;
  errno = 0;
  const int fd = posix::OpenRegularFileForReading(NativePath(path));
  if (fd >= 0) {
    ::close(fd);
    check.CanOpen = true;
    return check;
  }
  const int error = errno;
  if (error != 0) check.SystemError = FromUtf8(std::strerror(error));
  return check;
}

TNewFile::~TNewFile() { Close(); }

bool TNewFile::Create(std::u16string_view path) {
  Close();
  if (path.empty() || HasForbiddenPathChar(path)) return false;
  handle_ = ::open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  return handle_ >= 0;
}

bool TNewFile::Write(const std::uint8_t* data, std::size_t n) {
  if (handle_ < 0) return false;
  const int fd = static_cast<int>(handle_);
  while (n > 0) {
    const ssize_t put = ::write(fd, data, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

bool TNewFile::Close() {
  if (handle_ < 0) return true;
  const bool ok = ::close(static_cast<int>(handle_)) == 0;
  handle_ = -1;
  return ok;
}

// ---------------------------------------------------------------- the program and its places

Text ExecutablePath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return Text();
    if (static_cast<std::size_t>(n) < buffer.size()) return PathFromNative(std::string(buffer.data(), static_cast<std::size_t>(n)));
    if (buffer.size() >= (1u << 16)) return Text();
    buffer.resize(buffer.size() * 2);
  }
}

bool IsWritableProgramFolder(std::u16string_view folder) {
  if (folder.empty() || HasForbiddenPathChar(folder)) return false;
  const std::string native = WithSlash(NativePath(folder));
  // Even root should not drop files into the system's program folders.
  for (const char* system : {"/usr/", "/bin/", "/sbin/", "/lib/", "/lib64/", "/opt/"}) {
    if (native.compare(0, std::char_traits<char>::length(system), system) == 0) return false;
  }
  if (!NativeIsFolder(native)) return false;
  // The effective ids decide, as they do for the files we would create.
  return ::faccessat(AT_FDCWD, native.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

Text UserSettingsFolder() {
  std::string config = EnvNative("XDG_CONFIG_HOME");
  if (!IsAbsoluteNative(config)) {  // relative values are to be ignored
    std::string home = EnvNative("HOME");
    if (!IsAbsoluteNative(home)) {
      if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (!IsAbsoluteNative(home)) return Text();
    config = WithSlash(home) + ".config";
  }
  return PathFromNative(WithSlash(config) + "veltrano/");
}

Text UserWorkBase() {
  std::string base = EnvNative("XDG_RUNTIME_DIR");
  if (!IsAbsoluteNative(base) || !NativeIsFolder(base)) base = EnvNative("TMPDIR");
  if (!IsAbsoluteNative(base) || !NativeIsFolder(base)) base = "/tmp";
  return PathFromNative(WithSlash(base));
}

Text EnvironmentValue(const char* name) { return PathFromNative(EnvNative(name)); }

// ---------------------------------------------------------------- the terminal and the desktop

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void SetUpStandardStreams() {}

void ClearErrorLine() { std::cerr << "\r\033[K" << std::flush; }

bool SystemLanguageIsJapanese() { return false; }

// The desktop's opener (xdg-open) gets the path as one argument: no shell is involved, so
// no file name can run a command.
void ShellOpen(std::u16string_view path) {
  if (path.empty() || HasForbiddenPathChar(path)) return;
  std::string native = NativePath(path);
  // An absolute path can never be taken for an option of the opener.
  if (native[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return;
    native = std::string(cwd) + "/" + native;
  }
  char program[] = "xdg-open";
  char* const argv[] = {program, native.data(), nullptr};
  // Start the opener in a grandchild so that nobody has to wait for it.
  const pid_t child = ::fork();
  if (child < 0) return;
  if (child == 0) {
    ::setsid();
    if (::fork() == 0) {
      ::execvp(program, argv);
      ::_exit(127);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
}

std::vector<std::string> CommandLineUtf8(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

std::vector<Text> ExpandFileArgument(std::u16string_view argument) { return {Text(argument)}; }

// ---------------------------------------------------------------- memory

void AdviseLargeArray(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;
  if (data == nullptr || bytes < 2 * kHugePage) return;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace platform
}  // namespace veltrano
