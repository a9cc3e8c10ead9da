/*
 * Gives fuzz runs a temporary folder and a ceiling on live heap bytes, and aborts when a check or
 * the ceiling fails. The path helpers go through PrivateFolder, so the first call makes the folder
 * and registers its removal at exit. TMemoryBound resets counters shared by the whole process and
 * switches measuring on; the hooks update them until its destructor switches it off. Because the
 * counters are shared, two bounds must not be alive at once.
 */
#include "FuzzKit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace veltrano::fuzzkit {
namespace {

// Uses lstat, so a symbolic link is unlinked itself and its target is left alone. keepTop spares
// just the folder first named: the recursion passes false.
void RemoveTree(const std::string& path, bool keepTop) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    ::chmod(path.c_str(), 0700);
    if (DIR* dir = ::opendir(path.c_str())) {
      while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") RemoveTree(path + "/" + name, false);
      }
      ::closedir(dir);
    }
    if (!keepTop) ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

// Null until the folder is made. The string is not deleted, so the exit handler can still read it.
std::string* folder = nullptr;

void RemoveFolderAtExit() {
  if (folder) RemoveTree(*folder, false);
}

// Live bytes and their peak while a TMemoryBound is active. The hooks run on every
// allocation of the process; they only add and compare.
std::atomic<bool> measuring{false};
std::atomic<std::int64_t> liveBytes{0};
std::atomic<std::int64_t> peakBytes{0};
std::atomic<bool> hooksInstalled{false};
std::atomic<std::int64_t> limitBytes{0};

void MallocHook(const volatile void*, std::size_t size) {
  if (!measuring.load(std::memory_order_relaxed)) return;
  // fetch_add returns the total before this block, so the size is added once more.
  const std::int64_t now = liveBytes.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed) +
                           static_cast<std::int64_t>(size);
  std::int64_t peak = peakBytes.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, so the loop ends once another thread has stored a higher one.
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  if (now > limitBytes.load(std::memory_order_relaxed)) {
    // Stop here, where the stack shows who asked for the memory.
    measuring = false;
    // Measuring is off by now, so allocations made while printing cannot enter this branch again.
    std::fprintf(stderr, "\n==FUZZ MEMORY BOUND== %lld bytes live (this block %zu) above the limit of %lld bytes\n",
                 static_cast<long long>(now), size, static_cast<long long>(limitBytes.load()));
    __sanitizer_print_stack_trace();
    std::abort();
  }
}

void FreeHook(const volatile void* p) {
  if (!measuring.load(std::memory_order_relaxed) || p == nullptr) return;
  // Blocks allocated before the measure began also count here: live bytes may go
  // below zero, which only makes the peak relative to the start.
  liveBytes.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(p))),
                      std::memory_order_relaxed);
}

}  // namespace

const std::string& PrivateFolder() {
  if (!folder) {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp then fills in the X's in place.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/veltrano-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    folder = new std::string(pattern);
    std::atexit(RemoveFolderAtExit);
  }
  return *folder;
}

std::string NativeFile(const std::string& name) { return PrivateFolder() + "/" + name; }

Text FileText(const std::string& name) { return FromUtf8(NativeFile(name)); }

Text WriteInputFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = NativeFile(name);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) Fail("cannot create the input file", __FILE__, __LINE__);
  std::size_t done = 0;
  // write may take fewer bytes than asked, hence the loop; empty input leaves an empty file.
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) Fail("cannot write the input file", __FILE__, __LINE__);
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return FromUtf8(path);
}

void ClearPrivateFolder() { RemoveTree(PrivateFolder(), true); }

void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "\n==FUZZ CHECK FAILED== %s (%s:%d)\n", what, file, line);
  std::abort();
}

// A 1000-byte input with factor 64 and 8 MiB of slack may hold 64000 + 8388608 = 8452608 bytes.
TMemoryBound::TMemoryBound(std::size_t inputSize, std::size_t factor, std::size_t slack)
    : limit_(inputSize * factor + slack) {
  if (!hooksInstalled.exchange(true)) __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook);
  liveBytes = 0;
  peakBytes = 0;
  limitBytes = static_cast<std::int64_t>(limit_);
  // Switched on last, so the hooks start from the reset counters and the new limit.
  measuring = true;
}

TMemoryBound::~TMemoryBound() { measuring = false; }

}  // namespace veltrano::fuzzkit
