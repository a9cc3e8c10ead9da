// The Windows part of the test kit.
#pragma once

#include <optional>

namespace veltrano::testkit {

// Windows has no root that ignores file permissions in the POSIX way: the attempt runs as
// the current user.
template <class F>
std::optional<bool> AsUnprivilegedUser(F attempt) {
  return attempt();
}

}  // namespace veltrano::testkit
