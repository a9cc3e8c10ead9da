/*
 * Buffers binary input and output, and clears temporary files left in a folder by processes that
 * no longer run. A reader works over a memory block or a byte source; when its window between cur_
 * and end_ runs dry, the slow paths refill it, and consumedBefore_ counts the bytes of earlier
 * windows. The writer gathers bytes and passes them to its sink when the buffer fills or Flush is
 * called, so a caller must flush before letting it go.
 */
#include "util/BinaryStream.h"

#include <algorithm>

#include "util/FileUtils.h"

namespace veltrano {

// Being thread_local, these test hooks act only on the thread that sets them.
thread_local bool TAtomicFileSink::FailFileSyncForTesting = false;
thread_local bool TAtomicFileSink::FailFolderSyncForTesting = false;
thread_local unsigned TAtomicFileSink::FolderSyncsForTesting = 0;

// ---------------------------------------------------------------- TBinaryReader

TBinaryReader::TBinaryReader(const std::uint8_t* data, std::size_t size)
    : begin_(data), cur_(data), end_(data + size), size_(size) {}

TBinaryReader::TBinaryReader(TByteSource& source, std::size_t bufferSize)
    : source_(&source), ownBuffer_(std::max<std::size_t>(bufferSize, 64)), size_(source.Size()) {
  buffer_ = ownBuffer_.data();
  bufferSize_ = ownBuffer_.size();
  // An empty window makes the first read go through Refill.
  begin_ = cur_ = end_ = buffer_;
}

// The buffer stays the caller's and must outlive the reader; one that is too small is refused, not
// enlarged as in the constructor above.
TBinaryReader::TBinaryReader(TByteSource& source, std::uint8_t* buffer, std::size_t bufferSize)
    : source_(&source), buffer_(buffer), bufferSize_(bufferSize), size_(source.Size()) {
  if (buffer == nullptr || bufferSize < 64) throw std::invalid_argument("reader buffer too small");
  begin_ = cur_ = end_ = buffer_;
}

bool TBinaryReader::Refill() {
  if (source_ == nullptr) return false;
  // The old window must be counted before begin_ and end_ move.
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
        // The source has ended; the caller sees a count below n.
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
  // Bounding by what is left keeps a damaged length from forcing a huge allocation: 1,000,000
  // asked with 20 left allocates 20.
  const std::size_t bounded = static_cast<std::size_t>(std::min<std::uint64_t>(n, BytesLeft()));
  TBytes bytes(bounded);
  bytes.resize(Read(bytes.data(), bounded));
  return bytes;
}

std::uint64_t TBinaryReader::SkipSlow(std::uint64_t n) {
  std::uint64_t done = 0;
  while (done < n) {
    if (cur_ == end_) {
      if (source_ == nullptr) break;
      // Skip whole stretches of the file without reading them.
      const std::uint64_t remaining = n - done;
      const std::uint64_t left = BytesLeft();
      if (remaining > bufferSize_ && left > 0) {
        // Whole buffers only: with a 64-byte buffer, 1000 to skip and 5000 left, the jump is 960
        // and the last 40 go through Refill.
        const std::uint64_t jump = std::min(remaining, left) - (std::min(remaining, left) % bufferSize_);
        // Stopping short of the end leaves the final bytes to be really read.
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

// ---------------------------------------------------------------- TBinaryWriter

TBinaryWriter::TBinaryWriter(TByteSink& sink, std::size_t bufferSize)
    : sink_(sink), buffer_(std::max<std::size_t>(bufferSize, kMaxRoom)) {}

// Does not flush: bytes still in the buffer are dropped.
TBinaryWriter::~TBinaryWriter() = default;

void TBinaryWriter::Flush() {
  if (used_ == 0) return;
  sink_.WriteAll(buffer_.data(), used_);
  flushed_ += used_;
  used_ = 0;
}

void TBinaryWriter::WriteSlow(const std::uint8_t* data, std::size_t n) {
  // Earlier bytes must reach the sink first to keep the order; this also empties the buffer for
  // the copy below.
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

namespace {

// The digits of `text` as a number; -1 when it is empty, too long or not all digits.
std::int64_t DigitsValue(std::u16string_view text) {
  // Eighteen digits always fit in 64 bits, so the sum cannot overflow.
  if (text.empty() || text.size() > 18) return -1;
  std::int64_t value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

}  // namespace

int RemoveAbandonedTemporaries(std::u16string_view folder) {
  int removed = 0;
  const std::int64_t self = platform::CurrentProcessId();
  for (const TFileField& file : ListFolder(folder, u"*")) {
    // .~NAME.PID.N.tmp, taken apart from the end: NAME may hold dots.
    std::u16string_view name = file.name;
    if (file.dirf || name.size() < 10 || name.substr(0, 2) != u".~" || name.substr(name.size() - 4) != u".tmp") continue;
    // ".~plan.v2.jww.4120.3.tmp" becomes "plan.v2.jww.4120.3": counter 3, process 4120, name
    // "plan.v2.jww".
    name = name.substr(2, name.size() - 6);
    const std::size_t counterDot = name.rfind(u'.');
    // A dot at 0 must stop here, since counterDot - 1 would otherwise wrap around below.
    if (counterDot == std::u16string_view::npos || counterDot == 0 || DigitsValue(name.substr(counterDot + 1)) < 0) continue;
    const std::size_t pidDot = name.rfind(u'.', counterDot - 1);
    if (pidDot == std::u16string_view::npos || pidDot == 0) continue;
    const std::int64_t pid = DigitsValue(name.substr(pidDot + 1, counterDot - pidDot - 1));
    // A file of this process or of another running one may still be in use, so it stays.
    if (pid < 0 || pid == self || platform::ProcessIsRunning(pid)) continue;
    if (RemoveFile(JoinPath(folder, file.name))) ++removed;
  }
  return removed;
}

}  // namespace veltrano
