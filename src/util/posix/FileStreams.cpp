// The file source and the atomic file sink on POSIX.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>

#include "util/BinaryStream.h"
#include "util/FileUtils.h"
#include "util/posix/PosixCommon.h"

namespace veltrano {

// ---------------------------------------------------------------- TFileSource

namespace {

int OpenOrThrow(int folderFd, const std::string& nativePath, struct stat& st) {
  const int fd = posix::OpenRegularFileForReading(nativePath, &st, folderFd);
  if (fd < 0) throw EInOutError("File I/O Error");
  return fd;
}

}  // namespace

TFileSource::TFileSource(std::u16string_view path) {
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) throw EInOutError("File I/O Error");
  struct stat st{};
  handle_ = OpenOrThrow(AT_FDCWD, NativePath(path), st);
  size_ = static_cast<std::uint64_t>(st.st_size);
  times_ = posix::TimesOf(st);
}

TFileSource::TFileSource(const platform::TFolderHandle& folder, std::u16string_view name) {
  if (name.empty() || name.find(u'\0') != std::u16string_view::npos || name.find(u'/') != std::u16string_view::npos)
    throw EInOutError("File I/O Error");
  struct stat st{};
  if (folder.Native() >= 0) {
    handle_ = OpenOrThrow(static_cast<int>(folder.Native()), NativePath(name), st);
  } else {
    const Text path = JoinPath(folder.Path(), name);
    if (path.find(u'\0') != Text::npos) throw EInOutError("File I/O Error");
    handle_ = OpenOrThrow(AT_FDCWD, NativePath(path), st);
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
  times_ = posix::TimesOf(st);
}

TFileSource::~TFileSource() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::size_t TFileSource::ReadSome(std::uint8_t* dst, std::size_t n) {
  const long got = posix::ReadFromFile(static_cast<int>(handle_), dst, n);
  if (got < 0) throw EInOutError("File I/O Error");
  return static_cast<std::size_t>(got);
}

bool TFileSource::Seek(std::int64_t n) { return ::lseek(static_cast<int>(handle_), n, SEEK_CUR) >= 0; }

bool TFileSource::Rewind() { return ::lseek(static_cast<int>(handle_), 0, SEEK_SET) == 0; }

// ---------------------------------------------------------------- TAtomicFileSink

namespace {

std::atomic<unsigned> temporaryCounter{0};

// An unnamed file is given its name through /proc/self/fd, as open(2) describes; without
// /proc the sink writes under a temporary name from the start.
bool CanNameUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

// A rename is an entry of the folder, and reaches the disk with the folder: without this a
// power loss soon after may bring back the old file, or none, for one reported written.
// The folders' own syncs also carry earlier renames in them, such as those of older backups.
bool SyncFolder(const std::string& folder) {
  if (TAtomicFileSink::FailFolderSyncForTesting) return false;
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace

struct TAtomicFileSink::TImpl {
  int fd = -1;
  std::string tempPath;  // empty while the file is unnamed
  std::string folder;    // the destination's folder, with its separator, or empty
  std::string name;
  std::string finalPath;

  // Sets `tempPath` to a new hidden name beside the destination (so that the rename stays
  // on one file system) and has `make` create it, trying further names while one exists.
  bool MakeTemporaryName(const std::function<bool(const char*)>& make) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      tempPath = folder + ".~" + name.substr(0, 160) + "." + std::to_string(::getpid()) + "." +
                 std::to_string(temporaryCounter.fetch_add(1)) + ".tmp";
      if (make(tempPath.c_str())) return true;
      if (errno != EEXIST) break;
    }
    tempPath.clear();
    return false;
  }

  // Creates the file under a hidden temporary name and returns its descriptor, or -1.
  int OpenTemporaryName() {
    int opened = -1;
    MakeTemporaryName([&](const char* path) {
      opened = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      return opened >= 0;
    });
    return opened;
  }

  // Gives the unnamed file a hidden temporary name, from which it is renamed into place.
  bool LinkUnnamedFile() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return MakeTemporaryName(
        [&](const char* path) { return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0; });
  }
};

TAtomicFileSink::TAtomicFileSink(std::u16string_view destination) : impl_(std::make_unique<TImpl>()) {
  if (destination.empty() || destination.find(u'\0') != std::u16string_view::npos) throw EInOutError("File I/O Error");
  TImpl& f = *impl_;
  f.finalPath = NativePath(destination);
  const auto slash = f.finalPath.rfind('/');
  f.folder = slash == std::string::npos ? std::string() : f.finalPath.substr(0, slash + 1);
  f.name = slash == std::string::npos ? f.finalPath : f.finalPath.substr(slash + 1);
  if (f.name.empty()) throw EInOutError("File I/O Error");
  // Preferably an unnamed file in the destination's folder: it has no name to leave behind
  // when the program is killed, and flushing it to disk does not also flush the folder,
  // which lets several writers flush at once. File systems without such files (FAT,
  // network shares) get a hidden temporary name instead.
  if (CanNameUnnamedFiles() && !NamedTemporaryForTesting) {
    f.fd = ::open(f.folder.empty() ? "." : f.folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (f.fd >= 0) return;
  }
  f.fd = f.OpenTemporaryName();
  if (f.fd < 0) throw EInOutError("File I/O Error");
}

TAtomicFileSink::~TAtomicFileSink() { Discard(); }

void TAtomicFileSink::WriteAll(const std::uint8_t* data, std::size_t n) {
  const int fd = impl_->fd;
  if (fd < 0) throw EInOutError("File I/O Error");
  std::size_t done = 0;
  while (done < n) {
    const ssize_t put = ::write(fd, data + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) throw EInOutError("File I/O Error");
    done += static_cast<std::size_t>(put);
  }
}

// Linux keeps no settable creation time: only access and write times are set.
void TAtomicFileSink::SetTimes(const platform::TFileTimes& times) {
  if (impl_->fd < 0) return;
  const struct timespec spec[2] = {posix::ToTimespec(times.Access), posix::ToTimespec(times.Write)};
  ::futimens(impl_->fd, spec);
}

void TAtomicFileSink::Commit() {
  TImpl& f = *impl_;
  if (f.fd < 0) throw EInOutError("File I/O Error");
  const bool synced = !FailFileSyncForTesting && ::fsync(f.fd) == 0;
  const bool named = synced && (!f.tempPath.empty() || f.LinkUnnamedFile());
  const bool closed = ::close(f.fd) == 0;
  f.fd = -1;
  if (!named || !closed || ::rename(f.tempPath.c_str(), f.finalPath.c_str()) != 0) {
    ::unlink(f.tempPath.c_str());
    f.tempPath.clear();
    throw EInOutError("File I/O Error");
  }
  f.tempPath.clear();
  // The file is in place: a folder that cannot be synced (some network and FUSE file systems
  // refuse) does not make the write a failure.
  if (SyncFolder(f.folder)) ++FolderSyncsForTesting;
}

void TAtomicFileSink::Discard() {
  TImpl& f = *impl_;
  if (f.fd >= 0) {
    ::close(f.fd);
    f.fd = -1;
  }
  if (!f.tempPath.empty()) {
    ::unlink(f.tempPath.c_str());
    f.tempPath.clear();
  }
}

}  // namespace veltrano
