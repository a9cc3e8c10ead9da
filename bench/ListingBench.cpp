// The file list of the main window, measured through its model: a folder of 10,000
// drawings is listed while a stand-in for the window's thread runs what the listing posts
// to it. Reported: the time from the request to the first rows on the window's thread, the
// time to the last row, and the longest the window's thread is kept busy by one call; the
// same call's CPU time and the CPU time of all of them, which a busy machine disturbs less;
// and the whole listing against opening, reading the first 16 KB of and closing each file,
// in alternating pairs.
//
//   veltrano-bench-listing --data DIR [--files N] [--results FILE]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <time.h>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DrawingKit.h"
#include "desktop/Form1Model.h"
#include "jww/JwwUnit.h"
#include "util/FileUtils.h"

using namespace veltrano;
using Clock = std::chrono::steady_clock;

namespace {

std::string Today() {
  const std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  return text;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time of the calling thread: what a call costs, without the time other processes took.
std::chrono::nanoseconds ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

// Opens each file, reads its first 16 KB and closes it: the least a listing could do.
double ReadHeadsMs(const std::vector<std::string>& files) {
  static std::uint8_t buffer[16 << 10];
  const auto start = Clock::now();
  for (const std::string& f : files) {
    const int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    for (std::size_t done = 0; done < sizeof buffer;) {
      const ssize_t got = ::read(fd, buffer + done, sizeof buffer - done);
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    ::close(fd);
  }
  return Ms(Clock::now() - start);
}

// The window's thread: posted calls run here one by one, each timed.
class TTimedView : public IForm1View {
 public:
  void ShowMessage(const Text&) override {}
  void ShowErrorBeep(const Text&) override {}
  void SetStatusText(const Text&) override {}
  void SetReferenceLabel(const Text&) override {}
  void OpenFile(const Text&) override {}
  void FocusDestinationButton() override {}
  void RowsReset() override {}
  bool AskYesNo(const Text&) override { return false; }
  void RowsAboutToBeAppended(std::size_t count) override { pending = count; }
  void RowsAppended() override {
    if (rows == 0) firstRows = Clock::now();
    rows += pending;
    pending = 0;
  }
  void RowsMoved(const std::vector<std::size_t>&) override {}
  void ListingFinished() override {
    finished = true;
    lastRow = Clock::now();
  }
  void SetBatchControls(const TBatchControls&) override {}
  void CloseWindow() override {}
  void BatchStarted(int) override {}
  void BatchProgress(int, int) override {}
  void BatchFinished(const TBatchReport&) override {}
  void ShowBatchReport(const TBatchReport&) override {}
  void PostToWindowThread(std::function<void()> call) override {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(call));
    }
    cv_.notify_one();
  }
  // Runs posted calls until the listing has finished.
  void Run() {
    while (!finished) {
      std::function<void()> call;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return !queue_.empty(); });
        call = std::move(queue_.front());
        queue_.pop_front();
      }
      const auto start = Clock::now();
      const auto cpuStart = ThreadCpu();
      call();
      const auto cpu = ThreadCpu() - cpuStart;
      longest = std::max(longest, Clock::now() - start);
      longestCpu = std::max(longestCpu, cpu);
      totalCpu += cpu;
      ++calls;
    }
  }

  std::size_t rows = 0, pending = 0, calls = 0;
  bool finished = false;
  Clock::time_point firstRows, lastRow;
  Clock::duration longest{};
  std::chrono::nanoseconds longestCpu{}, totalCpu{};

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string data, results;
  int files = 10000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--data") data = argv[i + 1];
    else if (arg == "--files") files = std::stoi(argv[i + 1]);
    else if (arg == "--results") results = argv[i + 1];
  }
  if (data.empty() || files <= 0) {
    std::fprintf(stderr, "Usage: veltrano-bench-listing --data DIR [--files N] [--results FILE]\n");
    return 2;
  }
  const Text folder = JoinPath(PathFromNative(data), u"listing");
  MakeFolder(folder);
  // One small drawing written once, its bytes copied under 10,000 names.
  const Text first = JoinPath(folder, u"d00000.jww");
  if (!IsFile(first)) {
    TJwwData jww;
    drawkit::StartJww(jww, 700, u"一覧の速さを測る図面");
    drawkit::SetCounts(jww);
    if (!jww.FileOut(first, 700)) {
      std::fprintf(stderr, "could not write %s\n", NativePath(first).c_str());
      return 1;
    }
  }
  for (int i = 1; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "d%05d.jww", i);
    const Text path = JoinPath(folder, FromUtf8(name));
    if (!IsFile(path) && !CopyFileKeepTimes(first, path)) return 1;
  }

  std::ifstream sized(NativePath(first), std::ios::binary | std::ios::ate);
  const long long bytes = static_cast<long long>(sized.tellg());
  std::vector<std::string> paths;
  for (int i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "d%05d.jww", i);
    paths.push_back(NativePath(JoinPath(folder, FromUtf8(name))));
  }
  const std::string loadBefore = LoadAverage();
  // The listing's worker runs on the processor the reading runs on, as the processors need
  // not be equally fast; the window's thread stays where the system puts it, as in the program.
  const int processor = bench::TOneProcessor().Processor();
  double best[5] = {1e99, 1e99, 1e99, 1e99, 1e99};
  std::vector<double> ratios, listed, heads;
  std::size_t rows = 0, calls = 0;
  constexpr int kRounds = 15;
  for (int round = 0; round < kRounds; ++round) {
    auto readHeads = [&] {
      const bench::TOneProcessor reading(processor);
      heads.push_back(ReadHeadsMs(paths));
    };
    if (round % 2 == 1) readHeads();
    TTimedView view;
    TJwDocuments probe, convert;
    std::optional<bench::TOneProcessor> workers(std::in_place, processor);  // taken on by the model's threads
    TForm1Model model(view, probe, convert, Text());
    workers.reset();
    const auto start = Clock::now();
    const auto cpuStart = ThreadCpu();
    model.ListFolder(folder);
    view.longest = Clock::now() - start;  // the request itself runs on the window's thread too
    view.longestCpu = view.totalCpu = ThreadCpu() - cpuStart;
    view.Run();
    best[0] = std::min(best[0], Ms(view.firstRows - start));
    best[1] = std::min(best[1], Ms(view.lastRow - start));
    best[2] = std::min(best[2], Ms(view.longest));
    best[3] = std::min(best[3], Ms(view.longestCpu));
    best[4] = std::min(best[4], Ms(view.totalCpu));
    listed.push_back(Ms(view.lastRow - start));
    rows = view.rows;
    calls = view.calls;
    if (round % 2 == 0) readHeads();
    ratios.push_back(listed.back() / heads.back());
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const std::string loadAfter = LoadAverage();
  char text[4096];
  std::snprintf(text, sizeof text,
                "# Listing benchmark\n\n"
                "Written by bench/ListingBench.cpp (`make bench` runs it; %s build, %s): %d JWW 7.00 drawings of %lld bytes listed through the\n"
                "main window's model; the headers are probed off the window's thread and the rows posted to it.\n"
                "Best of %d rounds, files in the page cache.\n\n"
                "| figure | time | target |\n|---|---:|---:|\n"
                "| first rows on the window's thread | %.1f ms | 100 ms |\n"
                "| longest single call on the window's thread | %.2f ms | 50 ms |\n"
                "| longest single call on the window's thread, CPU time | %.2f ms | |\n"
                "| all calls on the window's thread, CPU time | %.2f ms | |\n"
                "| all %zu rows listed | %.1f ms | |\n\n"
                "The window's thread ran %zu posted calls in the last round.\n\n"
                "All rows listed against opening, reading the first 16 KB of and closing each file, in %d\n"
                "alternating pairs (load average %s before, %s after): listing %.1f ms, reading %.1f ms\n"
                "(medians), ratio %.2f (median of the pairs; %.2f to %.2f). The listing's worker and the reading\n"
                "ran on one processor, as this machine's processors are not always equally fast; the window's\n"
                "thread ran where the system put it, as in the program.\n",
#ifdef NDEBUG
                "an optimised",
#else
                "a debug",
#endif
                Today().c_str(), files, bytes, kRounds, best[0], best[2], best[3], best[4], rows, best[1], calls, kRounds,
                loadBefore.c_str(), loadAfter.c_str(), median(listed), median(heads), median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
  std::fputs(text, stdout);
  if (!results.empty()) std::ofstream(results) << text;
  return rows == static_cast<std::size_t>(files) ? 0 : 1;
}
