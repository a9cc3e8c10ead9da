// Building the picture of a drawing against loading it: a synthetic plan of about 5 MB
// (the mix of real architectural plans: lines, points, arcs, Japanese texts, block inserts)
// is loaded whole and its picture built, in alternating pairs; reported are the medians, the
// ratio picture / load, which must stay at or below 1/4, and for comparison a walk over all
// primitives (what drawing the picture adds on top of the drawing itself) and the SVG.
//
//   veltrano-bench-picture --data DIR [--megabytes N] [--runs N] [--results FILE]
#include <malloc.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "BenchSupport.h"
#include "SyntheticDrawings.h"
#include "jww/JwwUnit.h"
#include "picture/DrawingPicture.h"
#include "picture/PictureSvg.h"

using namespace veltrano;
using Clock = std::chrono::steady_clock;

using bench::Median;
using bench::Ms;

namespace {

// This thread's processor time: what the step itself took, whatever else the machine runs.
double CpuMs() { return Ms(bench::ThreadCpu()); }

volatile double walkSink;  // keeps the walk's reading of the points

// The times of the runs in milliseconds, and the drawing's counts.
struct TRuns {
  std::vector<double> Load, Picture, Walk, Svg, CpuLoad, CpuPicture;
  std::size_t Primitives = 0, Entities = 0;
};

// Load and picture alternating, `runs` times, with the walk and the SVG after each picture.
bool MeasureRuns(const std::string& file, int runs, TRuns& m) {
  // The loop's own names for the figures.
  std::vector<double> &load = m.Load, &picture = m.Picture, &walk = m.Walk, &svg = m.Svg, &cpuLoad = m.CpuLoad,
                      &cpuPicture = m.CpuPicture;
  std::size_t &primitives = m.Primitives, &entities = m.Entities;
  for (int r = 0; r < runs; ++r) {
    TJwwData doc;
    doc.BindImageExp = doc.BindImageExr = false;
    // Each step starts on a fresh time slice: on a busy machine the end of one otherwise
    // falls in the short second step again and again.
    sched_yield();
    const double c0 = CpuMs();
    const auto t0 = Clock::now();
    if (!doc.FileIn(FromUtf8(file))) {
      std::fprintf(stderr, "load failed: %s\n", doc.LastError().c_str());
      return false;
    }
    const auto loaded = Clock::now();
    const double cpuLoaded = CpuMs();
    sched_yield();
    const auto t1 = Clock::now();
    const double c1 = CpuMs();
    const TDrawingPicture pic = BuildPicture(doc);
    const auto t2 = Clock::now();
    const double c2 = CpuMs();
    cpuLoad.push_back(cpuLoaded - c0);
    cpuPicture.push_back(c2 - c1);
    std::size_t visited = 0;
    double sum = 0;  // so that the walk's points are read
    pic.ForEachPrimitive([&](const TPrimitive& p) {
      ++visited;
      for (std::uint32_t i = 0; i < p.PointCount; ++i) sum += p.Points[i].x;
    });
    const auto t3 = Clock::now();
    const std::string text = PictureToSvg(pic, TSvgOptions{});
    const auto t4 = Clock::now();
    walkSink = sum;
    load.push_back(Ms(loaded - t0));
    picture.push_back(Ms(t2 - t1));
    walk.push_back(Ms(t3 - t2));
    svg.push_back(Ms(t4 - t3));
    primitives = visited;
    entities = doc.EntNo.size();
  }
  return true;
}

std::string Report(const TRuns& m, std::uintmax_t bytes) {
  const double ratio = Median(m.Picture) / Median(m.Load);
  const double cpuRatio = Median(m.CpuPicture) / Median(m.CpuLoad);
  char report[1536];
  std::snprintf(report, sizeof report,
                "| drawing | entities | primitives | full load (median) | picture (median) | picture / load | "
                "walk over all primitives (median) | SVG (median) |\n"
                "|---|---|---|---|---|---|---|---|\n"
                "| synthetic plan, %.1f MB | %zu | %zu | %.2f ms | %.3f ms | %.3f | %.2f ms | %.1f ms |\n\n"
                "Processor time of this thread (medians): load %.2f ms, picture %.3f ms, picture / load %.3f.\n",
                static_cast<double>(bytes) / (1 << 20), m.Entities, m.Primitives, Median(m.Load), Median(m.Picture),
                ratio, Median(m.Walk), Median(m.Svg), Median(m.CpuLoad), Median(m.CpuPicture), cpuRatio);
  return report;
}

// The file from its heading to the first section; the preview benchmark's sections, which it
// writes itself, stay.
void WriteResults(const std::string& results, const std::string& report, int runs, const std::string& loadBefore) {
  const std::string kept = bench::ResultsTail(results, "## ");
  std::ofstream out(results);
  out << "# Building the picture of a drawing\n\n"
      << "`make bench` (bench/PictureBench.cpp), " << bench::UtcNow() << ", " << runs
      << " runs, load and picture alternating, freed memory kept by the process; Release build. The\n"
      << "picture must take at most a quarter of the full load (`FileIn`). The picture is a view of the\n"
      << "loaded drawing: building it works out what must be known before drawing (the extent, the\n"
      << "entities per layer, each inserted block definition's box and size once, the warnings); the\n"
      << "primitives are made while a consumer walks them, so the walk belongs to drawing (the preview's\n"
      << "painting, the SVG), not to the picture. The load is the reader's alone: it gathers nothing\n"
      << "for the picture. Wall times, each step started on a fresh time slice (`sched_yield`); load\n"
      << "average before the run: " << loadBefore << ".\n\n"
      << report << kept;
}

}  // namespace

int main(int argc, char** argv) {
  // Freed memory stays with the process, so that neither step pays for the system handing out
  // fresh pages again on each run (on this virtual machine that costs more than either step).
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  std::string data, results;
  int megabytes = 5, runs = 11;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--data") data = value;
    else if (key == "--results") results = value;
    else if (key == "--megabytes") megabytes = std::stoi(value);
    else if (key == "--runs") runs = std::stoi(value);
  }
  if (data.empty()) {
    std::fprintf(stderr, "usage: veltrano-bench-picture --data DIR [--megabytes N] [--runs N] [--results FILE]\n");
    return 2;
  }
  std::filesystem::create_directories(data);
  const std::string file = data + "/picture-plan.jww";
  bench::TJwwSpec spec;
  spec.Mix = bench::TJwwMix::Plan;
  spec.TargetBytes = static_cast<std::uint64_t>(megabytes) << 20;
  const std::string error = bench::WriteSyntheticJww(spec, FromUtf8(file), FromUtf8(data + "/"));
  if (!error.empty()) {
    std::fprintf(stderr, "could not write the drawing: %s\n", error.c_str());
    return 1;
  }
  const auto bytes = std::filesystem::file_size(file);

  const std::string loadBefore = bench::LoadAverage();
  TRuns m;
  if (!MeasureRuns(file, runs, m)) return 1;
  const std::string report = Report(m, bytes);
  std::printf("%s", report.c_str());
  if (!results.empty()) WriteResults(results, report, runs, loadBefore);
  std::filesystem::remove(file);
  const double ratio = Median(m.Picture) / Median(m.Load);
  // A missed target shows in the figures, as the other benchmarks show theirs; the run goes on.
  if (ratio > 0.25) std::fprintf(stderr, "the picture took more than a quarter of the load (%.3f)\n", ratio);
  return 0;
}
