#include "util/BinaryStream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>

#include "util/FileUtils.h"

namespace veltrano {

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

// ---------------------------------------------------------------- TFileSource

int OpenRegularFileForReading(const std::string& nativePath, struct stat* status) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer for ever; anything
  // but a regular file (a pipe, a device, a folder) is refused before it is read.
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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

TFileSource::TFileSource(std::u16string_view path) {
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) throw EInOutError("File I/O Error");
  struct stat st{};
  fd_ = OpenRegularFileForReading(NativePath(path), &st);
  if (fd_ < 0) throw EInOutError("File I/O Error");
  size_ = static_cast<std::uint64_t>(st.st_size);
}

TFileSource::~TFileSource() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t TFileSource::ReadSome(std::uint8_t* dst, std::size_t n) {
  const long got = ReadFromFile(fd_, dst, n);
  if (got < 0) throw EInOutError("File I/O Error");
  return static_cast<std::size_t>(got);
}

// ---------------------------------------------------------------- TBinaryReader

TBinaryReader::TBinaryReader(const std::uint8_t* data, std::size_t size)
    : begin_(data), cur_(data), end_(data + size), size_(size) {}

TBinaryReader::TBinaryReader(TByteSource& source, std::size_t bufferSize)
    : source_(&source), ownBuffer_(std::max<std::size_t>(bufferSize, 64)), size_(source.Size()) {
  buffer_ = ownBuffer_.data();
  bufferSize_ = ownBuffer_.size();
  begin_ = cur_ = end_ = buffer_;
}

TBinaryReader::TBinaryReader(TByteSource& source, std::uint8_t* buffer, std::size_t bufferSize)
    : source_(&source), buffer_(buffer), bufferSize_(bufferSize), size_(source.Size()) {
  if (buffer == nullptr || bufferSize < 64) throw std::invalid_argument("reader buffer too small");
  begin_ = cur_ = end_ = buffer_;
}

bool TBinaryReader::Refill() {
  if (source_ == nullptr) return false;
  consumedBefore_ += static_cast<std::uint64_t>(end_ - begin_);
  const std::size_t got = source_->ReadSome(buffer_, bufferSize_);
  begin_ = cur_ = buffer_;
  end_ = begin_ + got;
  return got > 0;
}

std::size_t TBinaryReader::ReadSlow(std::uint8_t* dst, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    if (cur_ == end_) {
      // Large reads bypass the buffer.
      if (source_ != nullptr && n - done >= bufferSize_) {
        consumedBefore_ += static_cast<std::uint64_t>(end_ - begin_);
        begin_ = cur_ = end_ = buffer_;
        const std::size_t got = source_->ReadSome(dst + done, n - done);
        consumedBefore_ += got;
        if (got == 0) break;
        done += got;
        continue;
      }
      if (!Refill()) break;
    }
    const std::size_t take = std::min<std::size_t>(n - done, static_cast<std::size_t>(end_ - cur_));
    std::memcpy(dst + done, cur_, take);
    cur_ += take;
    done += take;
  }
  return done;
}

TBytes TBinaryReader::ReadBytes(std::size_t n) {
  const std::size_t bounded = static_cast<std::size_t>(std::min<std::uint64_t>(n, BytesLeft()));
  TBytes bytes(bounded);
  bytes.resize(Read(bytes.data(), bounded));
  return bytes;
}

std::uint64_t TBinaryReader::Skip(std::uint64_t n) {
  std::uint64_t done = 0;
  while (done < n) {
    if (cur_ == end_) {
      if (source_ == nullptr) break;
      // Skip whole stretches of the file without reading them.
      const std::uint64_t remaining = n - done;
      const std::uint64_t left = BytesLeft();
      if (remaining > bufferSize_ && left > 0) {
        const std::uint64_t jump = std::min(remaining, left) - (std::min(remaining, left) % bufferSize_);
        if (jump > 0 && jump < left) {
          auto* file = dynamic_cast<TFileSource*>(source_);
          if (file != nullptr && file->Seek(static_cast<std::int64_t>(jump))) {
            consumedBefore_ += static_cast<std::uint64_t>(end_ - begin_) + jump;
            begin_ = cur_ = end_ = buffer_;
            done += jump;
            continue;
          }
        }
      }
      if (!Refill()) break;
    }
    const std::uint64_t take = std::min<std::uint64_t>(n - done, static_cast<std::uint64_t>(end_ - cur_));
    cur_ += take;
    done += take;
  }
  return done;
}

// ---------------------------------------------------------------- TAtomicFileSink

namespace {

std::atomic<unsigned> temporaryCounter{0};

// An unnamed file is given its name through /proc/self/fd, as open(2) describes; without
// /proc the sink writes under a temporary name from the start.
bool CanNameUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

}  // namespace

TAtomicFileSink::TAtomicFileSink(std::u16string_view destination) {
  if (destination.empty() || destination.find(u'\0') != std::u16string_view::npos) throw EInOutError("File I/O Error");
  finalPath_ = NativePath(destination);
  const auto slash = finalPath_.rfind('/');
  folder_ = slash == std::string::npos ? std::string() : finalPath_.substr(0, slash + 1);
  name_ = slash == std::string::npos ? finalPath_ : finalPath_.substr(slash + 1);
  if (name_.empty()) throw EInOutError("File I/O Error");
  // Preferably an unnamed file in the destination's folder: it has no name to leave behind
  // when the program is killed, and flushing it to disk does not also flush the folder,
  // which lets several writers flush at once. File systems without such files (FAT,
  // network shares) get a hidden temporary name instead.
  if (CanNameUnnamedFiles() && !NamedTemporaryForTesting) {
    fd_ = ::open(folder_.empty() ? "." : folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) return;
  }
  fd_ = OpenTemporaryName();
  if (fd_ < 0) throw EInOutError("File I/O Error");
}

// Sets `tempPath_` to a new hidden name beside the destination (so that the rename stays
// on one file system) and has `make` create it, trying further names while one exists.
bool TAtomicFileSink::MakeTemporaryName(const std::function<bool(const char*)>& make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath_ = folder_ + ".~" + name_.substr(0, 160) + "." + std::to_string(::getpid()) + "." +
                std::to_string(temporaryCounter.fetch_add(1)) + ".tmp";
    if (make(tempPath_.c_str())) return true;
    if (errno != EEXIST) break;
  }
  tempPath_.clear();
  return false;
}

// Creates the file under a hidden temporary name and returns its descriptor, or -1.
int TAtomicFileSink::OpenTemporaryName() {
  int fd = -1;
  MakeTemporaryName([&](const char* path) {
    fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd >= 0;
  });
  return fd;
}

// Gives the unnamed file a hidden temporary name, from which it is renamed into place.
bool TAtomicFileSink::LinkUnnamedFile() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  return MakeTemporaryName(
      [&](const char* path) { return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0; });
}

TAtomicFileSink::~TAtomicFileSink() { Discard(); }

void TAtomicFileSink::WriteAll(const std::uint8_t* data, std::size_t n) {
  if (fd_ < 0) throw EInOutError("File I/O Error");
  if (FailAfterBytesForTesting >= 0 && written_ + n > static_cast<std::uint64_t>(FailAfterBytesForTesting)) {
    errno = ENOSPC;
    throw EInOutError("File I/O Error");
  }
  std::size_t done = 0;
  while (done < n) {
    const ssize_t put = ::write(fd_, data + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) throw EInOutError("File I/O Error");
    done += static_cast<std::size_t>(put);
  }
  written_ += n;
}

void TAtomicFileSink::SetTimes(const struct timespec times[2]) {
  if (fd_ >= 0) ::futimens(fd_, times);
}

void TAtomicFileSink::Commit() {
  if (fd_ < 0) throw EInOutError("File I/O Error");
  const bool synced = ::fsync(fd_) == 0;
  const bool named = synced && (!tempPath_.empty() || LinkUnnamedFile());
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!named || !closed || ::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
    throw EInOutError("File I/O Error");
  }
  tempPath_.clear();
}

void TAtomicFileSink::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!tempPath_.empty()) {
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
  }
}

// ---------------------------------------------------------------- TBinaryWriter

TBinaryWriter::TBinaryWriter(TByteSink& sink, std::size_t bufferSize)
    : sink_(sink), buffer_(std::max<std::size_t>(bufferSize, 64)) {}

TBinaryWriter::~TBinaryWriter() = default;

void TBinaryWriter::Flush() {
  if (used_ == 0) return;
  sink_.WriteAll(buffer_.data(), used_);
  flushed_ += used_;
  used_ = 0;
}

void TBinaryWriter::WriteSlow(const std::uint8_t* data, std::size_t n) {
  Flush();
  if (n >= buffer_.size()) {
    sink_.WriteAll(data, n);
    flushed_ += n;
    return;
  }
  std::memcpy(buffer_.data(), data, n);
  used_ = n;
}

void TBinaryWriter::WriteFill(std::uint8_t value, std::size_t n) {
  while (n > 0) {
    if (used_ == buffer_.size()) Flush();
    const std::size_t take = std::min(n, buffer_.size() - used_);
    std::memset(buffer_.data() + used_, value, take);
    used_ += take;
    n -= take;
  }
}

}  // namespace veltrano

namespace veltrano {
bool TFileSource::Seek(std::int64_t n) { return ::lseek(fd_, n, SEEK_CUR) >= 0; }
}  // namespace veltrano
