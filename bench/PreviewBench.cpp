// The preview pane of the Qt program, measured on the window's thread: the pane (offscreen,
// the size of the main window's) is moved between a synthetic plan of about 5 MB, a small
// drawing and a figure file, a layer and a group of the plan are highlighted, the pane is
// resized, and the focus is moved on before a picture is finished. Every event the window's
// thread delivers (posted results, paints, resizes) and every call into the pane is timed;
// reported are the longest (wall and the thread's CPU time, which a busy machine disturbs
// less) and the time from a focus to the plan's finished picture.
//
//   veltrano-bench-preview --data DIR [--megabytes N] [--rounds N] [--results FILE]
#include <time.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SyntheticDrawings.h"
#include "gui/TPreviewPane.h"

using namespace veltrano;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(std::chrono::nanoseconds d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::chrono::nanoseconds ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The longest stretch the window's thread spends on one thing.
struct TLongest {
  std::chrono::nanoseconds Wall{}, Cpu{};
  std::string What;
  std::size_t Count = 0;
  template <class F>
  void Time(const std::string& what, F&& f) {
    const auto start = Clock::now();
    const auto cpuStart = ThreadCpu();
    f();
    const auto cpu = ThreadCpu() - cpuStart;
    const auto wall = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
    ++Count;
    if (wall > Wall) {
      Wall = wall;
      What = what;
    }
    Cpu = std::max(Cpu, cpu);
    auto& [w, c] = ByKind[what];
    w = std::max(w, wall);
    c = std::max(c, cpu);
  }
  std::map<std::string, std::pair<std::chrono::nanoseconds, std::chrono::nanoseconds>> ByKind;
};

TLongest longest;

std::string EventName(QEvent::Type type) {
  switch (type) {
    case QEvent::UpdateRequest: return "painting";
    case QEvent::Paint: return "paint";
    case QEvent::Resize: return "resize";
    case QEvent::MetaCall: return "posted result";
    case QEvent::Timer: return "timer";
    case QEvent::Expose: return "expose";
    case QEvent::LayoutRequest: return "layout";
    default: return "event " + std::to_string(static_cast<int>(type));
  }
}

class TTimedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    if (depth_ > 0) return QApplication::notify(receiver, event);  // inside a timed delivery
    bool result = false;
    ++depth_;
    longest.Time(EventName(event->type()),
                 [&] { result = QApplication::notify(receiver, event); });
    --depth_;
    return result;
  }

 private:
  int depth_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TTimedApplication app(argc, argv);
  std::string data, results;
  int megabytes = 5, rounds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--data") data = value;
    else if (key == "--results") results = value;
    else if (key == "--megabytes") megabytes = std::stoi(value);
    else if (key == "--rounds") rounds = std::stoi(value);
  }
  if (data.empty()) {
    std::fprintf(stderr, "usage: veltrano-bench-preview --data DIR [--megabytes N] [--rounds N] [--results FILE]\n");
    return 2;
  }
  std::filesystem::create_directories(data);
  const std::string plan = data + "/preview-plan.jww", small = data + "/preview-small.jww", figure = data + "/部品.jws";
  bench::TJwwSpec spec;
  spec.Mix = bench::TJwwMix::Plan;
  spec.TargetBytes = static_cast<std::uint64_t>(megabytes) << 20;
  std::string error = bench::WriteSyntheticJww(spec, FromUtf8(plan), FromUtf8(data + "/"));
  spec.TargetBytes = 64 << 10;
  if (error.empty()) error = bench::WriteSyntheticJww(spec, FromUtf8(small), FromUtf8(data + "/"));
  if (!error.empty()) {
    std::fprintf(stderr, "could not write the drawings: %s\n", error.c_str());
    return 1;
  }
  std::ofstream(figure) << "not a drawing";
  const auto bytes = std::filesystem::file_size(plan);

  std::string loadBefore;
  {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    loadBefore = a + " " + b + " " + c;
  }
  gui::TPreviewPane pane;
  pane.resize(360, 640);
  pane.show();
  if (!QTest::qWaitForWindowExposed(&pane)) return 1;
  const TConvertSettings settings;
  auto focus = [&](const std::string& path) {
    longest.Time("Focus", [&] { pane.Model().Focus(FromUtf8(path), settings); });
  };
  auto waitImage = [&] { return QTest::qWaitFor([&] { return pane.ImageReady(); }, 60000); };
  std::vector<double> toPicture;
  bool ok = true;
  for (int r = 0; r < rounds && ok; ++r) {
    const auto start = Clock::now();
    focus(plan);
    ok &= waitImage();
    toPicture.push_back(Ms(Clock::now() - start));
    longest.Time("ClickLayer", [&] { pane.Model().ClickLayer(0x21); });
    ok &= waitImage();
    longest.Time("ClickGroup", [&] { pane.Model().ClickGroup(1); });
    ok &= waitImage();
    pane.resize(r % 2 ? 360 : 480, 640);
    ok &= waitImage();
    // Moved on before the plan's picture is there: abandoned.
    focus(small);
    focus(plan);
    focus(figure);
    ok &= QTest::qWaitFor([&] { return pane.Model().State() == TPreviewState::NoPreview; }, 60000);
    focus(small);
    ok &= waitImage();
    QTest::qWait(50);
  }
  if (!ok) {
    std::fprintf(stderr, "a picture did not come\n");
    return 1;
  }
  std::string kinds = "\n| step or event | longest (wall) | longest (CPU) |\n|---|---|---|\n";
  for (const auto& [what, times] : longest.ByKind) {
    if (times.first < std::chrono::milliseconds(1)) continue;
    char row[128];
    std::snprintf(row, sizeof row, "| %s | %.1f ms | %.1f ms |\n", what.c_str(), Ms(times.first), Ms(times.second));
    kinds += row;
  }
  char report[1024];
  std::snprintf(report, sizeof report,
                "| drawing | rounds | calls and events timed | longest on the window's thread (wall) | its CPU time (longest) | the longest was | focus to finished picture (median) |\n"
                "|---|---|---|---|---|---|---|\n"
                "| synthetic plan, %.1f MB | %d | %zu | %.1f ms | %.1f ms | %s | %.0f ms |\n",
                static_cast<double>(bytes) / (1 << 20), rounds, longest.Count, Ms(longest.Wall), Ms(longest.Cpu),
                longest.What.c_str(), Median(toPicture));
  std::printf("%s%s", report, kinds.c_str());
  if (!results.empty()) {
    // A section of its own at the end of the file, replaced on each run.
    const std::string heading = "## The preview pane of the Qt program";
    std::string text;
    {
      std::ifstream in(results);
      std::stringstream all;
      all << in.rdbuf();
      text = all.str();
    }
    const std::size_t at = text.find("\n" + heading);
    if (at != std::string::npos) text.erase(at);
    if (!text.empty() && text.back() != '\n') text += '\n';
    const std::time_t now = std::time(nullptr);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    std::ofstream out(results);
    out << text << "\n" << heading << "\n\n"
        << "`make bench-preview` (bench/PreviewBench.cpp), " << when << "; Release build, offscreen, a pane of\n"
        << "360 x 640 and 480 x 640 pixels. Each round: the plan focused, a layer and a group highlighted, the pane\n"
        << "resized, the focus moved on twice before the plan's picture was finished, a figure file and a small\n"
        << "drawing. Timed: each call into the pane and each event the window's thread delivers, painting\n"
        << "included. The window's thread must never be busy for more than 50 ms. The wall times include what\n"
        << "other processes took from this one (the machine's load average is given); the CPU times do not.\n"
        << "Load average before the run: " << loadBefore << ".\n\n"
        << report << kinds;
  }
  for (const std::string& f : {plan, small, figure}) std::filesystem::remove(f);
  if (longest.Wall > std::chrono::milliseconds(50))
    std::fprintf(stderr, "the window's thread was busy for more than 50 ms (%.1f ms)\n", Ms(longest.Wall));
  return 0;
}
