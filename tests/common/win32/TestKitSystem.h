// The Windows part of the test kit.
#pragma once

#include <cstdint>
#include <optional>

namespace veltrano::testkit {

// Windows has no root that ignores file permissions in the POSIX way: the attempt runs as
// the current user.
template <class F>
std::optional<bool> AsUnprivilegedUser(F attempt) {
  return attempt();
}

// Windows cannot limit the size of the files a process writes: never active, and the
// tests that need a full disk on a real file say they were skipped.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(std::uint64_t) {}
  bool Active() const { return false; }
};

}  // namespace veltrano::testkit
