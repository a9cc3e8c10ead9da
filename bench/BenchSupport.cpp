/*
 * Turns byte counts to and from text, and gives timing programs their scratch folder, machine
 * load, thread CPU time and file reads. The free functions keep no state between calls. The
 * processor binding does: its constructor saves the calling thread's affinity mask and its
 * destructor puts it back, so both must run on the same thread.
 */
#include "BenchSupport.h"

#include <fcntl.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace veltrano::bench {

bool ParseBytes(const std::string& text, std::uint64_t& bytes) {
  if (text.empty()) return false;
  std::size_t used = 0;
  unsigned long long n = 0;
  try {
    // For "16K" `used` becomes 2, leaving the suffix "K" and giving 16 * 1024 = 16384; "16KB" is
    // refused. `bytes` is left untouched on every refusal.
    n = std::stoull(text, &used);
  } catch (const std::exception&) {
    return false;
  }
  const std::string suffix = text.substr(used);
  std::uint64_t scale = 1;
  if (suffix == "K" || suffix == "k") scale = 1ull << 10;
  else if (suffix == "M" || suffix == "m") scale = 1ull << 20;
  else if (suffix == "G" || suffix == "g") scale = 1ull << 30;
  else if (!suffix.empty()) return false;
  bytes = n * scale;
  return true;
}

std::string FormatBytes(std::uint64_t bytes) {
  char text[32];
  // The unit is chosen before rounding, so 1048575 prints as "1024.0 KB", not "1.0 MB".
  if (bytes >= (1ull << 30)) std::snprintf(text, sizeof text, "%.2f GB", bytes / double(1ull << 30));
  else if (bytes >= (1ull << 20)) std::snprintf(text, sizeof text, "%.1f MB", bytes / double(1ull << 20));
  else if (bytes >= (1ull << 10)) std::snprintf(text, sizeof text, "%.1f KB", bytes / double(1ull << 10));
  else std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
  return text;
}

Text MakeScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "veltrano-bench-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
  return FromUtf8(pattern + "/");
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a.empty() ? "unknown" : a + " " + b + " " + c;
}

std::chrono::nanoseconds ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

long ReadHead(const char* path, std::uint8_t* buffer, std::size_t size) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, buffer + done, size - done);
    // A file shorter than `size` ends here, and the count so far is returned.
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return static_cast<long>(done);
}

std::string ResultsTail(const std::string& results, const std::string& heading) {
  std::ifstream in(results);
  const std::string previous((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The leading newline matches the heading only at a line's start, never on the file's first
  // line, and stays in the returned text.
  const auto at = previous.find("\n" + heading);
  return at == std::string::npos ? std::string() : previous.substr(at);
}

TOneProcessor::TOneProcessor() : TOneProcessor(::sched_getcpu()) {}

TOneProcessor::TOneProcessor(int processor) {
  static_assert(sizeof(cpu_set_t) <= sizeof saved_);
  cpu_set_t before;
  CPU_ZERO(&before);
  if (::sched_getaffinity(0, sizeof before, &before) != 0) return;
  std::memcpy(saved_, &before, sizeof before);
  // Also catches the -1 that sched_getcpu returns on failure.
  if (processor < 0 || processor >= CPU_SETSIZE) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(processor, &one);
  if (::sched_setaffinity(0, sizeof one, &one) != 0) return;
  processor_ = processor;
  // Set only once the binding holds, so after any early return the destructor leaves the affinity
  // alone.
  restore_ = true;
}

TOneProcessor::~TOneProcessor() {
  if (!restore_) return;
  cpu_set_t before;
  std::memcpy(&before, saved_, sizeof before);
  ::sched_setaffinity(0, sizeof before, &before);
}

}  // namespace veltrano::bench
