// Little-endian binary input and output for the drawing formats.
//
// TBinaryReader knows how many bytes are left, so a reader can check an announced
// count against them before it allocates anything. Reads report how many bytes they
// obtained; a short read fills what it obtained and leaves the rest of the
// destination as it was. TBinaryWriter mirrors the reader and writes through a
// large buffer into a sink that throws EInOutError on failure.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "util/DocumentError.h"
#include "util/Platform.h"
#include "util/TextUtils.h"

namespace veltrano {

// A fixed byte buffer whose bytes start undefined: the reader and writer fill it before
// they use it, and zeroing it first would cost as much as reading a small file.
class TRawBuffer {
 public:
  TRawBuffer() = default;
  explicit TRawBuffer(std::size_t n) : data_(new std::uint8_t[n]), size_(n) {}
  std::uint8_t* data() { return data_.get(); }
  const std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }

 private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
};

// Asks the system to back a large array that is about to be filled from a file with huge
// pages, which spares most of the page faults of filling it. Only a hint: it does nothing
// for small arrays or where the system has no such pages.
inline void AdviseLargeArray(void* data, std::size_t bytes) { platform::AdviseLargeArray(data, bytes); }

// ---------------------------------------------------------------- reading

class TByteSource {
 public:
  virtual ~TByteSource() = default;
  // Reads up to n bytes at the current position; returns the count obtained (0 at the end).
  virtual std::size_t ReadSome(std::uint8_t* dst, std::size_t n) = 0;
  // Total size in bytes as known when the source was opened.
  virtual std::uint64_t Size() const = 0;
};

// A regular file opened for reading, shared with other readers only. Anything else (missing,
// a folder, a pipe, a device) is refused without waiting on a pipe that has no writer:
// the constructor throws EInOutError("File I/O Error").
class TFileSource final : public TByteSource {
 public:
  explicit TFileSource(std::u16string_view path);
  // The file `name` of a folder held open.
  TFileSource(const platform::TFolderHandle& folder, std::u16string_view name);
  ~TFileSource() override;
  TFileSource(const TFileSource&) = delete;
  TFileSource& operator=(const TFileSource&) = delete;
  std::size_t ReadSome(std::uint8_t* dst, std::size_t n) override;
  std::uint64_t Size() const override { return size_; }
  // Moves the read position forward by n bytes without reading them.
  bool Seek(std::int64_t n);
  // Moves the read position back to the first byte.
  bool Rewind();
  // The file's times as taken when it was opened.
  const platform::TFileTimes& Times() const { return times_; }

 private:
  std::intptr_t handle_ = -1;
  std::uint64_t size_ = 0;
  platform::TFileTimes times_;
};

// Bytes already in memory, read as a source; they must outlive it.
class TMemorySource final : public TByteSource {
 public:
  TMemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit TMemorySource(const TBytes& bytes) : TMemorySource(bytes.data(), bytes.size()) {}
  std::size_t ReadSome(std::uint8_t* dst, std::size_t n) override {
    const std::size_t take = n < size_ - pos_ ? n : size_ - pos_;
    if (take) std::memcpy(dst, data_ + pos_, take);
    pos_ += take;
    return take;
  }
  std::uint64_t Size() const override { return size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

class TBinaryReader {
 public:
  // Reads from memory; the bytes must outlive the reader.
  TBinaryReader(const std::uint8_t* data, std::size_t size);
  explicit TBinaryReader(const TBytes& bytes) : TBinaryReader(bytes.data(), bytes.size()) {}
  // Reads from a source through a buffer of bufferSize bytes.
  explicit TBinaryReader(TByteSource& source, std::size_t bufferSize = 1 << 18);
  // Reads from a source through the caller's buffer (at least 64 bytes), which must outlive
  // the reader; for callers that read many small files one after the other.
  TBinaryReader(TByteSource& source, std::uint8_t* buffer, std::size_t bufferSize);

  std::uint64_t Position() const { return consumedBefore_ + (cur_ - begin_); }
  std::uint64_t Size() const { return size_; }
  std::uint64_t BytesLeft() const { const auto p = Position(); return p < size_ ? size_ - p : 0; }
  bool AtEnd() { return cur_ == end_ && !Refill(); }

  // Copies up to n bytes; returns the count obtained.
  std::size_t Read(void* dst, std::size_t n) {
    if (static_cast<std::size_t>(end_ - cur_) >= n) {
      if (n) std::memcpy(dst, cur_, n);
      cur_ += n;
      return n;
    }
    return ReadSlow(static_cast<std::uint8_t*>(dst), n);
  }
  // Reads a plain value (number or packed record) in place. True when all of it was obtained.
  template <class T>
  bool ReadValue(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return Read(&value, sizeof(T)) == sizeof(T);
  }
  bool ReadU8(std::uint8_t& v) { return ReadValue(v); }
  bool ReadU16(std::uint16_t& v) { return ReadValue(v); }
  bool ReadI32(std::int32_t& v) { return ReadValue(v); }
  bool ReadU32(std::uint32_t& v) { return ReadValue(v); }
  // Reads n bytes into a new array; a short read gives the bytes obtained.
  // The length is bounded by the bytes left before anything is allocated.
  TBytes ReadBytes(std::size_t n);
  // The bytes already in memory from the read position on, not yet read.
  std::span<const std::uint8_t> BufferedBytes() const {
    return {cur_, static_cast<std::size_t>(end_ - cur_)};
  }
  // Skips up to n bytes; returns the count skipped.
  std::uint64_t Skip(std::uint64_t n) {
    if (static_cast<std::uint64_t>(end_ - cur_) >= n) {
      cur_ += n;
      return n;
    }
    return SkipSlow(n);
  }

 private:
  std::size_t ReadSlow(std::uint8_t* dst, std::size_t n);
  std::uint64_t SkipSlow(std::uint64_t n);
  bool Refill();

  TByteSource* source_ = nullptr;
  TRawBuffer ownBuffer_;
  std::uint8_t* buffer_ = nullptr;
  std::size_t bufferSize_ = 0;
  const std::uint8_t* begin_ = nullptr;
  const std::uint8_t* cur_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  std::uint64_t consumedBefore_ = 0;  // bytes of the source before begin_
  std::uint64_t size_ = 0;
};

// Reads whose result is deliberately not checked where they happen, as some sections of
// the formats are read: a short read fills what it obtained and leaves the rest of its
// destination as it was. The cursor remembers where the first read fell short, so that an
// unchecked read is a visible choice and the failure is still there to ask about.
class TUncheckedReads {
 public:
  explicit TUncheckedReads(TBinaryReader& in) : in_(in) {}
  void Read(void* dst, std::size_t n) {
    if (in_.Read(dst, n) != n) NoteShort();
  }
  template <class T>
  void ReadValue(T& value) {
    if (!in_.ReadValue(value)) NoteShort();
  }
  void Skip(std::uint64_t n) {
    if (in_.Skip(n) != n) NoteShort();
  }
  bool FellShort() const { return fellShort_; }
  // The position at which the first short read ended.
  std::uint64_t FirstShortAt() const { return firstShortAt_; }

 private:
  void NoteShort() {
    if (fellShort_) return;
    fellShort_ = true;
    firstShortAt_ = in_.Position();
  }

  TBinaryReader& in_;
  bool fellShort_ = false;
  std::uint64_t firstShortAt_ = 0;
};

// ---------------------------------------------------------------- writing

class TByteSink {
 public:
  virtual ~TByteSink() = default;
  // Writes all n bytes or throws EInOutError.
  virtual void WriteAll(const std::uint8_t* data, std::size_t n) = 0;
};

class TMemorySink final : public TByteSink {
 public:
  void WriteAll(const std::uint8_t* data, std::size_t n) override { bytes.insert(bytes.end(), data, data + n); }
  TBytes bytes;
};

// Writes a file under a temporary name in the destination's folder and renames it
// into place on Commit(). Until then the real name is untouched; destroying an
// uncommitted file removes the temporary file, so a failed save leaves nothing.
class TAtomicFileSink final : public TByteSink {
 public:
  explicit TAtomicFileSink(std::u16string_view destination);  // throws EInOutError("File I/O Error")
  ~TAtomicFileSink() override;
  TAtomicFileSink(const TAtomicFileSink&) = delete;
  TAtomicFileSink& operator=(const TAtomicFileSink&) = delete;
  void WriteAll(const std::uint8_t* data, std::size_t n) override;
  // Flushes to disk and renames into place, then has the rename itself reach the disk (on
  // POSIX by syncing the folder). Throws EInOutError on failure (temporary removed); a
  // failure of that last step is not one: the file is in place.
  void Commit();
  void Discard();
  // Sets the times the file will have in place (those the system can set).
  void SetTimes(const platform::TFileTimes& times);

  // For tests: write under a temporary name from the start, as on a file system that has
  // no unnamed files.
  inline static thread_local bool NamedTemporaryForTesting = false;
  // For tests: make the file's flush or the rename's sync fail, as a lost disk would, and
  // count the commits whose rename was made to reach the disk. Defined in BinaryStream.cpp:
  // MinGW does not merge inline thread-local variables across the files that use them.
  static thread_local bool FailFileSyncForTesting;
  static thread_local bool FailFolderSyncForTesting;
  static thread_local unsigned FolderSyncsForTesting;

 private:
  struct TImpl;  // the system's handle and names
  std::unique_ptr<TImpl> impl_;
};

// Removes from `folder` the temporary files that a TAtomicFileSink left there when its process
// was killed (".~NAME.PID.N.tmp"), those of processes that no longer run; answers how many
// went. The name holds no computer: call it where the folder is held for this process (the
// destination lock of a batch), so that no other computer is writing there.
int RemoveAbandonedTemporaries(std::u16string_view folder);

// A document operation's input or output: the caller's source or sink or, where it is null,
// the file `path`, opened here (EInOutError when it cannot be) and closed with this object,
// so that a file's failure to open is the operation's.
class TSourceOrFile {
 public:
  TSourceOrFile(TByteSource* source, std::u16string_view path)
      : source_(source != nullptr ? *source : file_.emplace(path)) {}
  TSourceOrFile(const TSourceOrFile&) = delete;
  TSourceOrFile& operator=(const TSourceOrFile&) = delete;
  TByteSource& Source() { return source_; }

 private:
  std::optional<TFileSource> file_;  // before source_, which may refer to it
  TByteSource& source_;
};

// The file is written under a temporary name and takes its name on Commit(); the caller's
// sink is left to the caller.
class TSinkOrFile {
 public:
  TSinkOrFile(TByteSink* sink, std::u16string_view path) : sink_(sink != nullptr ? *sink : file_.emplace(path)) {}
  TSinkOrFile(const TSinkOrFile&) = delete;
  TSinkOrFile& operator=(const TSinkOrFile&) = delete;
  TByteSink& Sink() { return sink_; }
  void Commit() {
    if (file_) file_->Commit();
  }

 private:
  std::optional<TAtomicFileSink> file_;
  TByteSink& sink_;
};

class TBinaryWriter {
 public:
  explicit TBinaryWriter(TByteSink& sink, std::size_t bufferSize = 1 << 18);
  ~TBinaryWriter();  // does not flush: an unflushed writer is a failed write
  TBinaryWriter(const TBinaryWriter&) = delete;
  TBinaryWriter& operator=(const TBinaryWriter&) = delete;

  std::uint64_t Position() const { return flushed_ + used_; }
  void Write(const void* data, std::size_t n) {
    if (buffer_.size() - used_ >= n) {
      if (n) std::memcpy(buffer_.data() + used_, data, n);
      used_ += n;
      return;
    }
    WriteSlow(static_cast<const std::uint8_t*>(data), n);
  }
  template <class T>
  void WriteValue(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    Write(&value, sizeof(T));
  }
  void WriteU8(std::uint8_t v) { WriteValue(v); }
  void WriteU16(std::uint16_t v) { WriteValue(v); }
  void WriteI32(std::int32_t v) { WriteValue(v); }
  void WriteU32(std::uint32_t v) { WriteValue(v); }
  void WriteDouble(double v) { WriteValue(v); }
  void WriteBytes(const TBytes& bytes) { Write(bytes.data(), bytes.size()); }
  // Room for n bytes (no more than kMaxRoom) in the buffer, to be filled in place and taken
  // with Advance: for records put together where they are written.
  static constexpr std::size_t kMaxRoom = 128;
  std::uint8_t* Room(std::size_t n) {
    if (buffer_.size() - used_ < n) Flush();
    return buffer_.data() + used_;
  }
  void Advance(std::size_t n) { used_ += n; }
  void WriteFill(std::uint8_t value, std::size_t n);
  void Flush();

 private:
  void WriteSlow(const std::uint8_t* data, std::size_t n);

  TByteSink& sink_;
  TRawBuffer buffer_;
  std::size_t used_ = 0;
  std::uint64_t flushed_ = 0;
};

}  // namespace veltrano
