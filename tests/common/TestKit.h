// Helpers shared by the test programs: temporary folders, whole-file I/O, a byte
// builder for hand-made input, and the location of the real drawings.
#pragma once

#include <initializer_list>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "util/BinaryStream.h"
#include "util/TextUtils.h"

// The system's part of the kit, from tests/common/posix or win32: TFileSizeLimit on both (active
// on POSIX only), and on POSIX AsUnprivilegedUser(attempt) for the *PosixTest.cpp files.
#include "TestKitSystem.h"

namespace veltrano::testkit {

// A fresh folder under the system's temporary folder, removed with its contents.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::string& Native() const { return native_; }
  Text Path() const;                              // with a trailing "/"
  Text File(std::u16string_view name) const;      // folder + name
  std::string NativeFile(const std::string& name) const { return native_ + "/" + name; }
  std::vector<std::string> Entries() const;       // names in the folder, sorted

 private:
  std::string native_;
};

// Bytes written as numbers: B({0x82, 0xA0}).
inline TBytes B(std::initializer_list<int> values) {
  TBytes bytes;
  for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
  return bytes;
}

TBytes ReadFileBytes(const std::string& nativePath);
void WriteFileBytes(const std::string& nativePath, const TBytes& bytes);
bool NativeExists(const std::string& nativePath);
// Creates one folder whose parent exists; false when it cannot, or it is already there.
bool MakeFolderAt(const std::string& nativePath);

// The access and write times of a file, in whole seconds since 1970-01-01 UTC, read and
// set through the system's own calls (not the program's platform layer).
struct TFileSeconds {
  std::int64_t Access = 0;
  std::int64_t Write = 0;
};
TFileSeconds FileSecondsOf(const std::string& nativePath);  // zeros when they cannot be read
bool SetFileSeconds(const std::string& nativePath, const TFileSeconds& times);

// An environment variable for a child process: set to Value, or removed when it has none.
struct TEnvSetting {
  std::string Name;
  std::optional<std::string> Value;
};

struct TProcessRun {
  int Status = -1;  // the exit code; -1 when the program did not start or did not exit normally
  std::string Out;  // what it wrote on standard output and standard error, byte for byte
  std::string Err;
};

// Runs `program` (a path) with `args` (UTF-8), without a shell: each argument arrives as
// one, whatever it holds. Standard input is empty; the environment is this process's with
// `environment` applied. Waits for the end.
TProcessRun RunProcess(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<TEnvSetting>& environment = {});
// A run with standard error on a terminal of its own, as a user at a terminal sees it.
struct TTerminalRun {
  int Status = -1;     // as in TProcessRun
  std::string Out;     // standard output, when it went to a pipe
  std::string Screen;  // POSIX: the bytes the terminal received; Windows: the text the console
                       // shows at the end, UTF-8, one "\n" after each line up to the cursor's,
                       // trailing blanks removed
  unsigned CodePage = 0;  // Windows: the console's output code page after the run (932 before it)
};
// Runs `program` as RunProcess does, with standard error, and standard output too when
// `outputToo`, on a new pseudo-terminal (POSIX) or console (Windows).
TTerminalRun RunInTerminal(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<TEnvSetting>& environment, bool outputToo);
// The names in a folder, sorted; empty when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);

// A sink that takes `capacity` bytes and then fails as a full disk does: the write that
// would pass it stores what still fits and throws EInOutError("File I/O Error"), and so
// does every write after it.
class TFailingSink final : public TByteSink {
 public:
  explicit TFailingSink(std::size_t capacity) : capacity_(capacity) {}
  void WriteAll(const std::uint8_t* data, std::size_t n) override;
  TBytes bytes;  // what was taken before the failure
  int failures = 0;

 private:
  std::size_t capacity_;
};

// Little-endian byte builder for test input written from the layout tables.
class TByteBuilder {
 public:
  TByteBuilder& U8(std::uint8_t v) { bytes_.push_back(v); return *this; }
  TByteBuilder& U16(std::uint16_t v) { return Raw(&v, 2); }
  TByteBuilder& I32(std::int32_t v) { return Raw(&v, 4); }
  TByteBuilder& U32(std::uint32_t v) { return Raw(&v, 4); }
  TByteBuilder& F64(double v) { return Raw(&v, 8); }
  TByteBuilder& Fill(std::uint8_t v, std::size_t n) { bytes_.insert(bytes_.end(), n, v); return *this; }
  TByteBuilder& Bytes(const TBytes& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); return *this; }
  TByteBuilder& Ascii(const std::string& s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); return *this; }
  TByteBuilder& Raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
    return *this;
  }
  std::size_t Size() const { return bytes_.size(); }
  const TBytes& Get() const { return bytes_; }
  TBytes& Mutable() { return bytes_; }

 private:
  TBytes bytes_;
};

// Equal byte arrays; otherwise says where they first differ, which a plain EXPECT_EQ
// of two long arrays does not.
std::string FirstDifference(const TBytes& actual, const TBytes& expected);
#define EXPECT_SAME_BYTES(actual, expected) \
  EXPECT_EQ(::veltrano::testkit::FirstDifference((actual), (expected)), "")

// The folder of real drawings beside the repository, and whether it is there.
std::string CorpusDir();
bool CorpusAvailable();
std::string CorpusFile(const std::string& name);

}  // namespace veltrano::testkit

// Skips the current test with a clear message when the real drawings are absent.
#define VELTRANO_REQUIRE_CORPUS()                                                                     \
  do {                                                                                                \
    if (!::veltrano::testkit::CorpusAvailable())                                                      \
      GTEST_SKIP() << "real drawings not found at " << ::veltrano::testkit::CorpusDir()               \
                   << " (expected ../shared/corpus/real beside the repository)";                      \
  } while (0)
