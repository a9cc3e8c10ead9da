// The POSIX part of the test kit.
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace veltrano::testkit {

// Sets or clears an environment variable for one test and puts it back afterwards.
class TEnvVar {
 public:
  TEnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~TEnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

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

// While it lives, no file of this process grows past `bytes`: the write that would pass the
// limit stores what still fits and the next one fails (EFBIG), much as on a full disk. It
// holds for every thread and every file written, through the real system calls.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(std::uint64_t bytes) {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &oldAction_);  // a failed write, not a killed process
    ::getrlimit(RLIMIT_FSIZE, &old_);
    struct rlimit limit = old_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    active_ = (old_.rlim_max == RLIM_INFINITY || bytes <= old_.rlim_max) && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::sigaction(SIGXFSZ, &oldAction_, nullptr);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
  bool Active() const { return active_; }

 private:
  struct rlimit old_{};
  struct sigaction oldAction_{};
  bool active_ = false;
};

}  // namespace veltrano::testkit
