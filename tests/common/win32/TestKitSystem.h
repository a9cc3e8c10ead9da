// The Windows part of the test kit.
#pragma once

#include <cstdint>

namespace veltrano::testkit {

// Windows cannot limit the size of the files a process writes: never active. The tests that
// need a full disk on a real file are *PosixTest.cpp files; the few that try one on the way
// leave that part out here.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(std::uint64_t) {}
  bool Active() const { return false; }
};

}  // namespace veltrano::testkit
