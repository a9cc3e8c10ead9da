// Shared by the fuzz targets: a private folder for the files an input goes through,
// a check that stops the run with a message, and a bound on the memory one input may
// take, measured through the sanitizer's allocation hooks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "util/TextUtils.h"

namespace veltrano::fuzzkit {

// The process's own folder under $TMPDIR (or /tmp), made on first use and removed
// with its contents when the process exits.
const std::string& PrivateFolder();

// The path of `name` in the private folder, as a native path and as a Text.
std::string NativeFile(const std::string& name);
Text FileText(const std::string& name);

// Writes the bytes to `name` in the private folder (replacing it) and returns its path.
Text WriteInputFile(const std::string& name, const std::uint8_t* data, std::size_t size);
// Removes every entry of the private folder (not the folder itself).
void ClearPrivateFolder();

// Stops the run with the message: the input that got here is a finding.
[[noreturn]] void Fail(const char* what, const char* file, int line);

// While it lives, counts the memory allocated and not yet freed, and stops the run (with
// the stack of the allocation) when it passes `factor` times the input size plus `slack`
// bytes: an announced count or length must be bounded by the bytes that are really there.
class TMemoryBound {
 public:
  TMemoryBound(std::size_t inputSize, std::size_t factor, std::size_t slack);
  ~TMemoryBound();
  TMemoryBound(const TMemoryBound&) = delete;
  TMemoryBound& operator=(const TMemoryBound&) = delete;

 private:
  std::size_t limit_;
};

}  // namespace veltrano::fuzzkit

#define FUZZ_CHECK(cond)                                                 \
  do {                                                                   \
    if (!(cond)) ::veltrano::fuzzkit::Fail(#cond, __FILE__, __LINE__);   \
  } while (0)
