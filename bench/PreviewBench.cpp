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
#include "WindowThreadTimes.h"
#include "gui/TPreviewPane.h"

using namespace veltrano;
using Clock = std::chrono::steady_clock;
using veltrano::bench::Median;
using veltrano::bench::Ms;
using veltrano::bench::ReplaceSection;
using veltrano::bench::TLongest;
using veltrano::bench::UtcNow;

namespace {


std::chrono::nanoseconds ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

TLongest<ThreadCpu> longest;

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
  const std::string report = longest.Report("calls and events", "step or event", bytes, rounds, Median(toPicture));
  std::printf("%s", report.c_str());
  if (!results.empty()) {
    // A section of its own at the end of the file, replaced on each run.
    std::ostringstream section;
    section << "## The preview pane of the Qt program\n\n"
        << "`make bench-preview` (bench/PreviewBench.cpp), " << UtcNow() << "; Release build, offscreen, a pane of\n"
        << "360 x 640 and 480 x 640 pixels. Each round: the plan focused, a layer and a group highlighted, the pane\n"
        << "resized, the focus moved on twice before the plan's picture was finished, a figure file and a small\n"
        << "drawing. Timed: each call into the pane and each event the window's thread delivers, painting\n"
        << "included. The window's thread must never be busy for more than 50 ms. The wall times include what\n"
        << "other processes took from this one (the machine's load average is given); the CPU times do not.\n"
        << "Load average before the run: " << loadBefore << ".\n\n"
        << report;
    ReplaceSection(results, section.str());
  }
  for (const std::string& f : {plan, small, figure}) std::filesystem::remove(f);
  if (longest.Wall > std::chrono::milliseconds(50))
    std::fprintf(stderr, "the window's thread was busy for more than 50 ms (%.1f ms)\n", Ms(longest.Wall));
  return 0;
}
