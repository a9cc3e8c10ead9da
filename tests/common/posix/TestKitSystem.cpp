// The POSIX part of the test kit: file times and child processes.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "TestKit.h"

extern char** environ;

namespace veltrano::testkit {

// Nanoseconds are dropped, so a time set by SetFileSeconds, which writes zero nanoseconds, reads
// back equal. stat follows a symbolic link, so the times are those of its target.
TFileSeconds FileSecondsOf(const std::string& nativePath) {
  struct stat st{};
  if (::stat(nativePath.c_str(), &st) != 0) return {};
  return {static_cast<std::int64_t>(st.st_atim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_sec)};
}

bool SetFileSeconds(const std::string& nativePath, const TFileSeconds& times) {
  // utimensat takes the access time first and the modification time second; swapped entries would
  // still compile and exchange the two.
  const struct timespec both[2] = {{static_cast<time_t>(times.Access), 0}, {static_cast<time_t>(times.Write), 0}};
  return ::utimensat(AT_FDCWD, nativePath.c_str(), both, 0) == 0;
}

namespace {

// Entries named in `changes` are left out of the copy and those with a value are added at the end,
// so a setting without one removes the variable. With A=1 and B=2 here, clearing A and setting B
// to 3 gives B=3 alone.
std::vector<std::string> ChildEnvironment(const std::vector<TEnvSetting>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (std::none_of(changes.begin(), changes.end(), [&](const TEnvSetting& c) { return c.Name == name; }))
      env.push_back(entry);
  }
  for (const TEnvSetting& c : changes)
    if (c.Value) env.push_back(c.Name + "=" + *c.Value);
  return env;
}

// The array points into `strings`, which must outlive it and stay unchanged until the spawn. The
// closing null marks the end of argv and envp for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// Reads two descriptors as the program fills them, so that neither blocks it, until both end
// (a pipe at its end, a terminal with an error once the program has closed its side).
void ReadBoth(int first, int second, std::string& intoFirst, std::string& intoSecond) {
  struct pollfd fds[2] = {{first, POLLIN, 0}, {second, POLLIN, 0}};
  std::string* sinks[2] = {&intoFirst, &intoSecond};
  int open = 2;
  char buffer[1 << 14];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < 2; ++k) {
      // poll skips a negative descriptor, which is how an ended side is retired. Any event leads
      // to a read, since a hangup may come without POLLIN.
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[k]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // The end is 0 bytes from a pipe but on Linux an EIO error from a terminal, so either
        // retires this side. An interrupted read leaves it open for the next round.
        fds[k].fd = -1;
        --open;
      }
    }
  }
}

// The exit code of a finished child; -1 when a signal ended it.
int ExitStatusOf(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TProcessRun RunProcess(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<TEnvSetting>& environment) {
  TProcessRun run;
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = ChildEnvironment(environment);
  std::vector<char*> argvp = Pointers(argv), envp = Pointers(env);

  int out[2], err[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child; the copies that dup2 makes as
  // 1 and 2 lack the flag and survive.
  if (::pipe2(out, O_CLOEXEC) != 0) return run;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return run;
  }
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  ::posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t child = -1;
  const int started = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argvp.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);

  // The write ends are closed first, or the reads would never reach an end. Reading comes before
  // waiting, since a child stuck on a full pipe would not exit.
  if (started == 0) ReadBoth(out[0], err[0], run.Out, run.Err);
  ::close(out[0]);
  ::close(err[0]);
  if (started != 0) return run;
  run.Status = ExitStatusOf(child);
  return run;
}

TTerminalRun RunInTerminal(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<TEnvSetting>& environment, bool outputToo) {
  TTerminalRun run;
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = ChildEnvironment(environment);
  std::vector<char*> argvp = Pointers(argv), envp = Pointers(env);
  int terminal = -1, screen = -1, out[2];
  if (::openpty(&terminal, &screen, nullptr, nullptr, nullptr) != 0) return run;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(terminal);
    ::close(screen);
    return run;
  }
  // openpty sets no close-on-exec flag, so the child's copy of `terminal` needs a close action of
  // its own.
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, outputToo ? screen : out[1], 1);
  ::posix_spawn_file_actions_adddup2(&actions, screen, 2);
  ::posix_spawn_file_actions_addclose(&actions, terminal);
  pid_t child = -1;
  const int started = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argvp.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(screen);
  ::close(out[1]);
  // With `outputToo` the program has no writer on the pipe, so that side ends early and run.Out
  // stays empty. `screen` must be closed here by now, as the terminal reports its end only when
  // nobody holds that side open.
  if (started == 0) ReadBoth(out[0], terminal, run.Out, run.Screen);
  ::close(out[0]);
  ::close(terminal);
  if (started != 0) return run;
  run.Status = ExitStatusOf(child);
  return run;
}

}  // namespace veltrano::testkit
