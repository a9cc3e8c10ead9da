// The POSIX part of the test kit.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

namespace veltrano::testkit {

// Runs `attempt` as a user to whom file modes apply: root ignores them, so as root the
// attempt runs in a child process that has dropped to the unprivileged "nobody" (the
// folders it uses must be open to it). Returns what `attempt` returned, or nullopt when
// that could not be arranged.
template <class F>
std::optional<bool> AsUnprivilegedUser(F attempt) {
  if (::geteuid() != 0) return attempt();
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    ::_exit(attempt() ? 1 : 0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return std::nullopt;
  return WEXITSTATUS(status) == 1;
}

}  // namespace veltrano::testkit
