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

#include "BenchFigures.h"
#include "BenchSupport.h"
#include "DrawingKit.h"
#include "desktop/Form1Model.h"
#include "jww/JwwUnit.h"
#include "util/FileUtils.h"

using namespace veltrano;
using Clock = std::chrono::steady_clock;
using bench::Median;
using bench::Ms;
using bench::ThreadCpu;

namespace {

// Opens each file, reads its first 16 KB and closes it: the least a listing could do.
double ReadHeadsMs(const std::vector<std::string>& files) {
  static std::uint8_t buffer[16 << 10];
  const auto start = Clock::now();
  for (const std::string& f : files) bench::ReadHead(f.c_str(), buffer, sizeof buffer);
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

constexpr int kRounds = 15;

// The folder of `files` copies of one small drawing, made once; their paths, or none when
// the drawing could not be written.
std::vector<std::string> MakeListingFolder(const Text& folder, int files) {
  MakeFolder(folder);
  const Text first = JoinPath(folder, u"d00000.jww");
  if (!IsFile(first)) {
    TJwwData jww;
    drawkit::StartJww(jww, 700, u"一覧の速さを測る図面");
    drawkit::SetCounts(jww);
    if (!jww.FileOut(first, 700)) {
      std::fprintf(stderr, "could not write %s\n", NativePath(first).c_str());
      return {};
    }
  }
  std::vector<std::string> paths;
  for (int i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "d%05d.jww", i);
    const Text path = JoinPath(folder, FromUtf8(name));
    if (i > 0 && !IsFile(path) && !CopyFileKeepTimes(first, path)) return {};
    paths.push_back(NativePath(path));
  }
  return paths;
}

// The best of the rounds (first rows, last row, longest call, its CPU time, all calls' CPU
// time) and the pairs of listing and reading.
struct TRounds {
  double Best[5] = {1e99, 1e99, 1e99, 1e99, 1e99};
  std::vector<double> Ratios, Listed, Heads;
  std::size_t Rows = 0, Calls = 0;
  std::string LoadBefore, LoadAfter;
};

// One listing through the model, its posted calls run on this thread as the window's.
void ListOnce(const Text& folder, int processor, TRounds& m) {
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
  m.Best[0] = std::min(m.Best[0], Ms(view.firstRows - start));
  m.Best[1] = std::min(m.Best[1], Ms(view.lastRow - start));
  m.Best[2] = std::min(m.Best[2], Ms(view.longest));
  m.Best[3] = std::min(m.Best[3], Ms(view.longestCpu));
  m.Best[4] = std::min(m.Best[4], Ms(view.totalCpu));
  m.Listed.push_back(Ms(view.lastRow - start));
  m.Rows = view.rows;
  m.Calls = view.calls;
}

TRounds MeasureRounds(const Text& folder, const std::vector<std::string>& paths) {
  TRounds m;
  m.LoadBefore = bench::LoadAverage();
  // The listing's worker runs on the processor the reading runs on, as the processors need
  // not be equally fast; the window's thread stays where the system puts it, as in the program.
  const int processor = bench::TOneProcessor().Processor();
  for (int round = 0; round < kRounds; ++round) {
    auto readHeads = [&] {
      const bench::TOneProcessor reading(processor);
      m.Heads.push_back(ReadHeadsMs(paths));
    };
    if (round % 2 == 1) readHeads();
    ListOnce(folder, processor, m);
    if (round % 2 == 0) readHeads();
    m.Ratios.push_back(m.Listed.back() / m.Heads.back());
  }
  m.LoadAfter = bench::LoadAverage();
  return m;
}

std::string Report(const TRounds& m, int files, long long bytes) {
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
                bench::UtcNow().c_str(), files, bytes, kRounds, m.Best[0], m.Best[2], m.Best[3], m.Best[4], m.Rows,
                m.Best[1], m.Calls, kRounds, m.LoadBefore.c_str(), m.LoadAfter.c_str(), Median(m.Listed),
                Median(m.Heads), Median(m.Ratios), *std::min_element(m.Ratios.begin(), m.Ratios.end()),
                *std::max_element(m.Ratios.begin(), m.Ratios.end()));
  return text;
}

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
  // One small drawing written once, its bytes copied under 10,000 names.
  const std::vector<std::string> paths = MakeListingFolder(folder, files);
  if (paths.empty()) return 1;
  std::ifstream sized(paths.front(), std::ios::binary | std::ios::ate);
  const long long bytes = static_cast<long long>(sized.tellg());

  const TRounds m = MeasureRounds(folder, paths);
  const std::string text = Report(m, files, bytes);
  std::fputs(text.c_str(), stdout);
  if (!results.empty()) std::ofstream(results) << text;
  return m.Rows == static_cast<std::size_t>(files) ? 0 : 1;
}
