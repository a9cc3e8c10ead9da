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

#include "BenchSupport.h"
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

TLongest<bench::ThreadCpu> longest;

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

// Each round: the plan focused, a layer and a group highlighted, the pane resized, the focus
// moved on before the plan's picture is there, a figure file and the small drawing. The
// times from each focus on the plan to its finished picture go to `toPicture`.
bool RunRounds(gui::TPreviewPane& pane, const std::string& plan, const std::string& small, const std::string& figure,
               int rounds, std::vector<double>& toPicture) {
  const TConvertSettings settings;
  auto focus = [&](const std::string& path) {
    longest.Time("Focus", [&] { pane.Model().Focus(FromUtf8(path), settings); });
  };
  auto waitImage = [&] { return QTest::qWaitFor([&] { return pane.ImageReady(); }, 60000); };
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
  return ok;
}

// A section of its own at the end of the results file, replaced on each run.
void WriteSection(const std::string& results, const std::string& report, const std::string& loadBefore) {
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

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TTimedApplication app(argc, argv);
  bench::TPreviewOptions o;
  if (!bench::ParsePreviewOptions(argc, argv, o)) {
    std::fprintf(stderr, "usage: veltrano-bench-preview --data DIR [--megabytes N] [--rounds N] [--results FILE]\n");
    return 2;
  }
  std::filesystem::create_directories(o.Data);
  const std::string plan = o.Data + "/preview-plan.jww", small = o.Data + "/preview-small.jww",
                    figure = o.Data + "/部品.jws";
  const std::string error = bench::WritePreviewDrawings(FromUtf8(plan), FromUtf8(small), FromUtf8(o.Data + "/"), o.Megabytes);
  if (!error.empty()) {
    std::fprintf(stderr, "could not write the drawings: %s\n", error.c_str());
    return 1;
  }
  std::ofstream(figure) << "not a drawing";
  const auto bytes = std::filesystem::file_size(plan);

  const std::string loadBefore = bench::LoadAverage();
  gui::TPreviewPane pane;
  pane.resize(360, 640);
  pane.show();
  if (!QTest::qWaitForWindowExposed(&pane)) return 1;
  std::vector<double> toPicture;
  if (!RunRounds(pane, plan, small, figure, o.Rounds, toPicture)) {
    std::fprintf(stderr, "a picture did not come\n");
    return 1;
  }
  const std::string report = longest.Report("calls and events", "step or event", bytes, o.Rounds, Median(toPicture));
  std::printf("%s", report.c_str());
  if (!o.Results.empty()) WriteSection(o.Results, report, loadBefore);
  for (const std::string& f : {plan, small, figure}) std::filesystem::remove(f);
  longest.WarnIfOverTarget();
  return 0;
}
