// Building the picture of a drawing against loading it: a synthetic plan of about 5 MB
// (the mix of real architectural plans: lines, points, arcs, Japanese texts, block inserts)
// is loaded whole and its picture built, in alternating pairs; reported are the medians, the
// ratio picture / load, which must stay at or below 1/4, and the SVG's time for comparison.
//
//   veltrano-bench-picture --data DIR [--megabytes N] [--runs N] [--results FILE]
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SyntheticDrawings.h"
#include "jww/JwwUnit.h"
#include "picture/DrawingPicture.h"
#include "picture/PictureSvg.h"

using namespace veltrano;
using Clock = std::chrono::steady_clock;

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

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

  std::vector<double> load, picture, svg;
  std::size_t primitives = 0, entities = 0;
  for (int r = 0; r < runs; ++r) {
    TJwwData doc;
    doc.BindImageExp = doc.BindImageExr = false;
    const auto t0 = Clock::now();
    if (!doc.FileIn(FromUtf8(file))) {
      std::fprintf(stderr, "load failed: %s\n", doc.LastError().c_str());
      return 1;
    }
    const auto t1 = Clock::now();
    const TDrawingPicture pic = BuildPicture(doc);
    const auto t2 = Clock::now();
    const std::string text = PictureToSvg(pic, TSvgOptions{});
    const auto t3 = Clock::now();
    load.push_back(Ms(t1 - t0));
    picture.push_back(Ms(t2 - t1));
    svg.push_back(Ms(t3 - t2));
    primitives = pic.Primitives.size();
    entities = doc.EntNo.size();
  }
  const double ratio = Median(picture) / Median(load);
  char report[1024];
  std::snprintf(report, sizeof report,
                "| drawing | entities | primitives | full load (median) | picture (median) | picture / load | SVG (median) |\n"
                "|---|---|---|---|---|---|---|\n"
                "| synthetic plan, %.1f MB | %zu | %zu | %.1f ms | %.1f ms | %.3f | %.1f ms |\n",
                static_cast<double>(bytes) / (1 << 20), entities, primitives, Median(load), Median(picture), ratio,
                Median(svg));
  std::printf("%s", report);
  if (!results.empty()) {
    const std::time_t now = std::time(nullptr);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    std::ofstream out(results);
    out << "# Building the picture of a drawing\n\n"
        << "`make bench` (bench/PictureBench.cpp), " << when << ", " << runs
        << " runs, load and picture alternating, freed memory kept by the process; Release build. The\n"
        << "picture must take at most a quarter of the full load (`FileIn`).\n\n"
        << report;
  }
  std::filesystem::remove(file);
  // A missed target shows in the figures, as the other benchmarks show theirs; the run goes on.
  if (ratio > 0.25) std::fprintf(stderr, "the picture took more than a quarter of the load (%.3f)\n", ratio);
  return 0;
}
