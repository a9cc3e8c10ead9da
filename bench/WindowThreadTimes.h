// What the preview benchmarks of both desktop programs share: the longest stretch the window's
// thread spends on one thing, its report, and the report's own section of a results file.
// Header only: the Win32 benchmark is built by the Windows build without the benchmark kit.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BenchFigures.h"
#include "SyntheticDrawings.h"

namespace veltrano::bench {

// The longest wall and processor time of each thing the window's thread does; `ThreadCpu`
// gives the calling thread's processor time (each platform measures it its own way).
template <std::chrono::nanoseconds (*ThreadCpu)()>
struct TLongest {
  std::chrono::nanoseconds Wall{}, Cpu{};
  std::string What;
  std::size_t Count = 0;
  std::map<std::string, std::pair<std::chrono::nanoseconds, std::chrono::nanoseconds>> ByKind;

  template <class F>
  void Time(const std::string& what, F&& f) {
    const auto start = std::chrono::steady_clock::now();
    const auto cpuStart = ThreadCpu();
    f();
    const auto cpu = ThreadCpu() - cpuStart;
    const auto wall = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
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

  // The summary row of the plan's rounds, then each kind that took a millisecond or more.
  // `timed` names what was timed ("calls and events"), `kind` one of them ("step or event").
  std::string Report(const std::string& timed, const std::string& kind, std::uint64_t bytes, int rounds,
                     double toPictureMs) const {
    char summary[1024];
    std::snprintf(summary, sizeof summary,
                  "| drawing | rounds | %s timed | longest on the window's thread (wall) | its CPU time (longest) | "
                  "the longest was | focus to finished picture (median) |\n"
                  "|---|---|---|---|---|---|---|\n"
                  "| synthetic plan, %.1f MB | %d | %zu | %.1f ms | %.1f ms | %s | %.0f ms |\n",
                  timed.c_str(), static_cast<double>(bytes) / (1 << 20), rounds, Count, Ms(Wall), Ms(Cpu),
                  What.c_str(), toPictureMs);
    std::string out = summary;
    out += "\n| " + kind + " | longest (wall) | longest (CPU) |\n|---|---|---|\n";
    for (const auto& [what, times] : ByKind) {
      if (times.first < std::chrono::milliseconds(1)) continue;
      char row[160];
      std::snprintf(row, sizeof row, "| %s | %.1f ms | %.1f ms |\n", what.c_str(), Ms(times.first), Ms(times.second));
      out += row;
    }
    return out;
  }

  // The target: the window's thread is never busy for more than 50 ms. A miss shows in the
  // figures and on the error output; the run goes on.
  void WarnIfOverTarget() const {
    if (Wall > std::chrono::milliseconds(50))
      std::fprintf(stderr, "the window's thread was busy for more than 50 ms (%.1f ms)\n", Ms(Wall));
  }
};

// The options of both preview benchmarks: --data DIR [--megabytes N] [--rounds N]
// [--results FILE] [--load TEXT]. False without a data folder.
struct TPreviewOptions {
  std::string Data, Results, Load = "not given";
  int Megabytes = 5, Rounds = 5;
};

inline bool ParsePreviewOptions(int argc, char** argv, TPreviewOptions& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--data") o.Data = value;
    else if (key == "--results") o.Results = value;
    else if (key == "--megabytes") o.Megabytes = std::stoi(value);
    else if (key == "--rounds") o.Rounds = std::stoi(value);
    else if (key == "--load") o.Load = value;
  }
  return !o.Data.empty();
}

// The drawings the pane is moved between: a synthetic plan of `megabytes` and a small one.
// An error's text, or empty.
inline std::string WritePreviewDrawings(const Text& plan, const Text& small, const Text& scratch, int megabytes) {
  TJwwSpec spec;
  spec.Mix = TJwwMix::Plan;
  spec.TargetBytes = static_cast<std::uint64_t>(megabytes) << 20;
  std::string error = WriteSyntheticJww(spec, plan, scratch);
  spec.TargetBytes = 64 << 10;
  if (error.empty()) error = WriteSyntheticJww(spec, small, scratch);
  return error;
}

// Puts `section` (its first line the heading "## ...") into the results file in place of the
// section of that heading from an earlier run: before the section headed `before` where the
// file has one, else at its end.
inline void ReplaceSection(const std::string& results, const std::string& section, const std::string& before = {}) {
  std::string text;
  {
    std::ifstream in(results, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  const std::string heading = section.substr(0, section.find('\n'));
  std::size_t at = text.find("\n" + heading);
  if (at != std::string::npos) {
    const std::size_t end = text.find("\n## ", at + 1);
    text.erase(at, end == std::string::npos ? std::string::npos : end - at);
  }
  at = before.empty() ? std::string::npos : text.find("\n" + before);
  if (at == std::string::npos) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    text += "\n\n" + section;
  } else {
    text.insert(at + 1, section + "\n");
  }
  std::ofstream out(results, std::ios::binary);
  out << text;
}

}  // namespace veltrano::bench
