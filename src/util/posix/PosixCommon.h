// Helpers shared by the POSIX implementation files; never included outside util/posix.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <string>

#include "util/Platform.h"

namespace veltrano::posix {

// Opens a regular file for reading; -1 for anything else (missing, a folder, a pipe, a
// device) and without waiting on a pipe that has no writer. `status`, when given, receives
// the file's status as taken on the open descriptor. The descriptor stays non-blocking:
// read it through ReadFromFile.
// `folderFd` (a folder's descriptor, or AT_FDCWD) is where a relative path starts.
int OpenRegularFileForReading(const std::string& nativePath, struct stat* status = nullptr, int folderFd = AT_FDCWD);

// One read(2) from such a descriptor: it retries after a signal, and waits where a file
// system makes a regular file answer "try again". The bytes read, or -1 on an error.
long ReadFromFile(int fd, void* dst, std::size_t n);

inline std::int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

inline struct timespec ToTimespec(std::int64_t ns) {
  struct timespec t{};
  t.tv_sec = static_cast<time_t>(ns / 1000000000);
  t.tv_nsec = static_cast<long>(ns % 1000000000);
  if (t.tv_nsec < 0) {
    t.tv_nsec += 1000000000;
    --t.tv_sec;
  }
  return t;
}

inline platform::TFileTimes TimesOf(const struct stat& st) {
  platform::TFileTimes times;
  times.Access = Nanoseconds(st.st_atim);
  times.Write = Nanoseconds(st.st_mtim);
  return times;
}

}  // namespace veltrano::posix
