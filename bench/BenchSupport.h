// Small helpers shared by the benchmark programs and the drawing generator.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "util/TextUtils.h"

namespace veltrano::bench {

// "200M", "1G", "16K" or a plain number of bytes (powers of 1024).
bool ParseBytes(const std::string& text, std::uint64_t& bytes);
// "200.0 MB" and the like, in powers of 1024.
std::string FormatBytes(std::uint64_t bytes);
// A new empty folder under the system's temporary folder, ending with a separator.
Text MakeScratchFolder();

// The machine's load average over 1, 5 and 15 minutes ("0.52 0.48 0.40"), or "unknown".
std::string LoadAverage();
// The processor time of the calling thread: what a step cost, without what other processes took.
std::chrono::nanoseconds ThreadCpu();
// Opens a file, reads up to `size` bytes of its start into `buffer` and closes it: the least a
// listing could do with each file. The bytes read, or -1 when the file does not open.
long ReadHead(const char* path, std::uint8_t* buffer, std::size_t size);
// What a results file holds from the first "\n" + `heading` on, which a program that rewrites
// the file keeps at its end (notes by hand, another program's section); empty without one.
std::string ResultsTail(const std::string& results, const std::string& heading);

// Binds this thread, and the threads it starts, to the processor it runs on, for as long as
// the object lives. The halves of an alternating pair are then timed on one processor: the
// machine's processors need not be equally fast, and a thread may move between them.
class TOneProcessor {
 public:
  TOneProcessor();
  explicit TOneProcessor(int processor);  // bound to that one instead
  ~TOneProcessor();
  TOneProcessor(const TOneProcessor&) = delete;
  TOneProcessor& operator=(const TOneProcessor&) = delete;
  int Processor() const { return processor_; }  // -1 where the binding failed

 private:
  int processor_ = -1;
  bool restore_ = false;
  unsigned char saved_[128] = {};  // the affinity mask before (a cpu_set_t)
};

}  // namespace veltrano::bench
