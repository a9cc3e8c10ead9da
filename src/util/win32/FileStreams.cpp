// The file source and the atomic file sink on Windows.
#include <algorithm>
#include <atomic>

#include "util/BinaryStream.h"
#include "util/FileUtils.h"
#include "util/win32/Win32Common.h"

namespace veltrano {

using win32::Wide;

// ---------------------------------------------------------------- TFileSource

TFileSource::TFileSource(std::u16string_view path) {
  if (path.empty() || platform::HasForbiddenPathChar(path)) throw EInOutError("File I/O Error");
  // Other readers may share the file; a writer may not.
  const HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw EInOutError("File I/O Error");
  BY_HANDLE_FILE_INFORMATION info;
  // Pipes, devices and folders are refused. The handle is closed by hand on this path, since a
  // constructor that throws does not run its destructor.
  if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(h);
    throw EInOutError("File I/O Error");
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  // The size comes in two 32-bit halves: high 1 and low 5 give 4294967301.
  size_ = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  times_.Creation = win32::Nanoseconds(info.ftCreationTime);
  times_.Access = win32::Nanoseconds(info.ftLastAccessTime);
  times_.Write = win32::Nanoseconds(info.ftLastWriteTime);
}

TFileSource::TFileSource(const platform::TFolderHandle& folder, std::u16string_view name)
    : TFileSource(JoinPath(folder.Path(), name)) {}

TFileSource::~TFileSource() {
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// May return fewer bytes than asked for, and 0 at the end of the file. A request is capped at 1
// GiB because ReadFile takes a 32-bit count.
std::size_t TFileSource::ReadSome(std::uint8_t* dst, std::size_t n) {
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
  if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), dst, want, &got, nullptr)) throw EInOutError("File I/O Error");
  return got;
}

// Moves relative to the current position, backwards for a negative `n`. Moving beyond the end
// succeeds; the next read then returns 0.
bool TFileSource::Seek(std::int64_t n) {
  LARGE_INTEGER distance;
  distance.QuadPart = n;
  return ::SetFilePointerEx(reinterpret_cast<HANDLE>(handle_), distance, nullptr, FILE_CURRENT) != 0;
}

bool TFileSource::Rewind() {
  LARGE_INTEGER start;
  start.QuadPart = 0;
  return ::SetFilePointerEx(reinterpret_cast<HANDLE>(handle_), start, nullptr, FILE_BEGIN) != 0;
}

// ---------------------------------------------------------------- TAtomicFileSink

namespace {
// Tells apart the temporary files of sinks in one process; the process id in the name tells apart
// those of different processes.
std::atomic<unsigned> temporaryCounter{0};

// ReplaceFileW has no write-through: flushing the file in its place has the file system put
// its log, the replacement with it, on the disk. Best effort: the file is in place already.
bool FlushInPlace(const std::wstring& path) {
  if (TAtomicFileSink::FailFolderSyncForTesting) return false;
  // FlushFileBuffers needs a handle with write access. The wide sharing lets the open succeed
  // beside programs that hold the new file open in a compatible way.
  const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool flushed = ::FlushFileBuffers(h) != 0;
  ::CloseHandle(h);
  return flushed;
}
}  // namespace

// `handle` is valid only while the file is being written, and `tempPath` is non-empty only while
// there may be a temporary file to delete. Discard() relies on both.
struct TAtomicFileSink::TImpl {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring tempPath;
  std::wstring finalPath;
  bool timesSet = false;
  FILETIME creation{}, access{}, write{};
};

// Windows has no unnamed files: the file is written under a temporary name beside the
// destination (so the rename stays on one volume) and takes its real name on Commit().
TAtomicFileSink::TAtomicFileSink(std::u16string_view destination) : impl_(std::make_unique<TImpl>()) {
  if (destination.empty() || platform::HasForbiddenPathChar(destination)) throw EInOutError("File I/O Error");
  const Text folder = FolderOf(destination);
  const Text name = FileNameOf(destination);
  if (name.empty()) throw EInOutError("File I/O Error");
  TImpl& f = *impl_;
  f.finalPath = Wide(destination);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // For "plan.jww", process 1234 and counter 0 the name is ".~plan.jww.1234.0.tmp". Cutting the
    // name at 160 units leaves room for the additions within the usual limit of 255.
    const Text temp = folder + u".~" + name.substr(0, 160) + u"." + IntToText(static_cast<std::int32_t>(::GetCurrentProcessId())) +
                      u"." + IntToText(static_cast<std::int32_t>(temporaryCounter.fetch_add(1))) + u".tmp";
    f.tempPath = Wide(temp);
    // CREATE_NEW fails on a name already taken, so a leftover file is not overwritten. Sharing 0
    // keeps others from opening the unfinished file.
    f.handle = ::CreateFileW(f.tempPath.c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f.handle != INVALID_HANDLE_VALUE) return;
    // Only a taken name is worth another number; another error, such as a missing folder, ends the
    // attempts.
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  f.tempPath.clear();
  throw EInOutError("File I/O Error");
}

// Without a Commit() this removes the temporary file and leaves the destination untouched; after
// one there is nothing left to discard.
TAtomicFileSink::~TAtomicFileSink() { Discard(); }

void TAtomicFileSink::WriteAll(const std::uint8_t* data, std::size_t n) {
  const HANDLE h = impl_->handle;
  if (h == INVALID_HANDLE_VALUE) throw EInOutError("File I/O Error");
  std::size_t done = 0;
  while (done < n) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(n - done, 1u << 30));
    DWORD put = 0;
    // A successful call that wrote nothing counts as an error too, or the loop could run forever.
    if (!::WriteFile(h, data + done, chunk, &put, nullptr) || put == 0) throw EInOutError("File I/O Error");
    done += put;
  }
}

// A time of 0 is passed as null, which leaves that time of the file alone. The values are kept
// because Commit() may have to set them again on the file in its place.
void TAtomicFileSink::SetTimes(const platform::TFileTimes& times) {
  TImpl& f = *impl_;
  if (f.handle == INVALID_HANDLE_VALUE) return;
  f.creation = win32::ToFiletime(times.Creation);
  f.access = win32::ToFiletime(times.Access);
  f.write = win32::ToFiletime(times.Write);
  f.timesSet = true;
  ::SetFileTime(f.handle, times.Creation ? &f.creation : nullptr, times.Access ? &f.access : nullptr,
                times.Write ? &f.write : nullptr);
}

// The order matters. The data is flushed before the file takes its real name, so that the name
// does not come to stand for contents still in memory. The handle is closed before the rename,
// because it was opened without sharing and would block it.
void TAtomicFileSink::Commit() {
  TImpl& f = *impl_;
  if (f.handle == INVALID_HANDLE_VALUE) throw EInOutError("File I/O Error");
  const bool flushed = !FailFileSyncForTesting && ::FlushFileBuffers(f.handle) != 0;
  const bool closed = ::CloseHandle(f.handle) != 0;
  f.handle = INVALID_HANDLE_VALUE;
  bool placed = false, replaced = false;
  if (flushed && closed) {
    // An existing file is replaced with ReplaceFileW, which keeps its security and
    // attributes; it also keeps its creation time, so times asked for are set again.
    const DWORD existing = ::GetFileAttributesW(f.finalPath.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && !(existing & FILE_ATTRIBUTE_DIRECTORY))
      placed = replaced = ::ReplaceFileW(f.finalPath.c_str(), f.tempPath.c_str(), nullptr,
                                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    // Places a new file, and is also the second try when ReplaceFileW fails. A moved file keeps
    // its own security, not that of the file it replaces.
    if (!placed)
      placed = ::MoveFileExW(f.tempPath.c_str(), f.finalPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (!placed) {
    ::DeleteFileW(f.tempPath.c_str());
    f.tempPath.clear();
    throw EInOutError("File I/O Error");
  }
  // The temporary name is no longer ours: with it still set, Discard() would delete whatever file
  // had taken that name since.
  f.tempPath.clear();
  // From here on the new file is in place, so failures to set times or to flush do not throw.
  if (f.timesSet) {
    const HANDLE h = ::CreateFileW(f.finalPath.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      ::SetFileTime(h, f.creation.dwHighDateTime || f.creation.dwLowDateTime ? &f.creation : nullptr, &f.access, &f.write);
      ::CloseHandle(h);
    }
  }
  // A move with MOVEFILE_WRITE_THROUGH returned once on the disk.
  if (!replaced || FlushInPlace(f.finalPath)) ++FolderSyncsForTesting;
}

// Can be called repeatedly, as each field is reset once dealt with. The handle goes first: a file
// opened without delete sharing cannot be deleted while it is open.
void TAtomicFileSink::Discard() {
  TImpl& f = *impl_;
  if (f.handle != INVALID_HANDLE_VALUE) {
    ::CloseHandle(f.handle);
    f.handle = INVALID_HANDLE_VALUE;
  }
  if (!f.tempPath.empty()) {
    ::DeleteFileW(f.tempPath.c_str());
    f.tempPath.clear();
  }
}

}  // namespace veltrano
