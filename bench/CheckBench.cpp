// The names check against the listing of the same folder: a folder of N drawings (JWW of a
// few sizes, about a tenth JWC) is listed as the main window lists it and checked as
// 'veltrano-cli check' checks it, in alternating rounds. Reported: the best and the median of
// each, and the check's time as a multiple of the listing's. Both read headers only, so the
// check should cost at most twice the listing.
//
//   veltrano-bench-check --data DIR [--files N] [--rounds R] [--results FILE]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <istream>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "BenchSupport.h"
#include "SyntheticDrawings.h"
#include "app/FileListing.h"
#include "app/NameCheck.h"
#include "util/FileUtils.h"

using namespace veltrano;
using Clock = std::chrono::steady_clock;

using bench::Median;
using bench::Ms;

namespace {

double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

struct TOptions {
  std::string Data = "bench-data", Results;
  int Files = 10000, Rounds = 5;
};

TOptions ParseOptions(int argc, char** argv) {
  TOptions o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--data") o.Data = argv[i + 1];
    else if (a == "--files") o.Files = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--rounds") o.Rounds = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--results") o.Results = argv[i + 1];
  }
  return o;
}

// The folder of `files` drawings, made once: copies of one JWW plan and, one in ten, of one
// JWC drawing. An error's text, or empty.
std::string MakeCheckFolder(const Text& folder, int files) {
  if (IsFolder(folder)) return {};
  MakeFolder(folder);
  const Text scratch = bench::MakeScratchFolder();
  const Text jww = JoinPath(folder, u"proto.jww"), jwc = JoinPath(folder, u"proto.jwc");
  bench::TJwwSpec spec;
  spec.Mix = bench::TJwwMix::Plan;
  spec.TargetBytes = 256 << 10;
  if (std::string e = bench::WriteSyntheticJww(spec, jww, scratch); !e.empty()) return e;
  bench::TJwcSpec jspec;
  jspec.TargetBytes = 64 << 10;
  if (std::string e = bench::WriteSyntheticJwc(jspec, jwc); !e.empty()) return e;
  for (int i = 0; i < files; ++i) {
    const bool isJwc = i % 10 == 9;
    std::string name = "d";
    name += std::to_string(100000 + i);
    name += isJwc ? ".jwc" : ".jww";
    CopyFileKeepTimes(isJwc ? jwc : jww, JoinPath(folder, FromUtf8(name)));
  }
  RemoveFile(jww);
  RemoveFile(jwc);
  return {};
}

// The times of the rounds, in milliseconds, and what the last round found.
struct TRounds {
  std::vector<double> List, Check, ByPath;
  std::vector<double> ListCpu, CheckCpu;  // processor time, less open to other work on the machine
  std::size_t Listed = 0, Differ = 0, DifferByPath = 0;
};

double CpuMs() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The listing, the check as the file list makes it and the check by name, in turn, `rounds` times.
TRounds MeasureRounds(const Text& folder, int rounds) {
  TConvertSettings settings;
  settings.LayerNames[0].assign(1, u'\u58C1');  // 壁; assign, as = on a literal draws a false GCC 12 warning
  TNamePlan plan;
  plan.KeepEmpty = true;
  plan.Rules = {{TRuleScope::All, u"D-*", u"C-*"}};
  const TExpectedNames expected(settings, plan);
  TRounds m;
  TFileProbe probe;
  TJwDocuments docs;
  const bench::TOneProcessor oneProcessor;  // the check and the listing timed on one processor
  for (int r = 0; r < rounds; ++r) {
    double c = CpuMs();
    Clock::time_point t = Clock::now();
    const auto rows = ListFileRows(folder, 0, probe);
    m.List.push_back(Ms(Clock::now() - t));
    m.ListCpu.push_back(CpuMs() - c);
    m.Listed = rows ? rows->size() : 0;

    // The folder checked as the file list would check it: each file opened once, as it is listed.
    c = CpuMs();
    t = Clock::now();
    m.Differ = 0;
    VisitFolderFiles(folder, u"*", [](const Text&) { return true; }, [&](TFileField&, TFileSource* file) {
      if (file != nullptr && !CheckDrawing(docs, *file, expected).Conforms()) ++m.Differ;
      return true;
    });
    m.Check.push_back(Ms(Clock::now() - t));
    m.CheckCpu.push_back(CpuMs() - c);

    // And as the command line checks the files it is given: by name, each one looked up first.
    std::vector<Text> paths;
    for (const TFileField& f : ListFolder(folder, u"*")) paths.push_back(JoinPath(folder, f.name));
    t = Clock::now();
    m.DifferByPath = 0;
    for (const Text& path : paths)
      if (IsFolder(path) || !CheckDrawing(docs, path, expected).Conforms()) ++m.DifferByPath;
    m.ByPath.push_back(Ms(Clock::now() - t));
  }
  return m;
}

void WriteResults(const TOptions& o, const TRounds& m, const std::string& line) {
  std::ofstream out(o.Results);
  out << "# Checking names against listing\n\n"
      << "`make bench` (bench/CheckBench.cpp), " << bench::UtcNow() << ", load average " << bench::LoadAverage()
      << "; Release build.\n"
      << o.Files << " drawings in one folder (nine in ten JWW of about 160 KB, one in ten JWC), files in the page\n"
      << "cache; " << o.Rounds << " rounds, each listing the folder as the file list does (`ListFileRows`), then\n"
      << "checking it with one set name, keep-empty and one rule: as the file list's column would\n"
      << "(each file opened once while the folder is read), and as `veltrano-cli check` does with the\n"
      << "files it is given (each looked up by name), all on one processor. Medians; the check may take at\n"
      << "most twice the listing.\n\n"
      << "| folder | listing | check | check / listing | check by name, ratio |\n|---|---|---|---|---|\n"
      << line << "\n\nProcessor time (user and system), medians: listing " << static_cast<int>(Median(m.ListCpu))
      << " ms, check " << static_cast<int>(Median(m.CheckCpu)) << " ms.\n";
}

}  // namespace

int main(int argc, char** argv) {
  const TOptions o = ParseOptions(argc, argv);
  // Appends rather than "x" + string: GCC 12 warns falsely of overlapping copies otherwise.
  std::string folderName = "check-";
  folderName += std::to_string(o.Files);
  const Text folder = JoinPath(FromUtf8(o.Data), FromUtf8(folderName));
  MakeFolder(FromUtf8(o.Data));
  if (const std::string e = MakeCheckFolder(folder, o.Files); !e.empty()) return std::fprintf(stderr, "%s\n", e.c_str()), 1;

  const TRounds m = MeasureRounds(folder, o.Rounds);
  const double ratio = Median(m.Check) / Median(m.List);
  char line[512];
  std::snprintf(line, sizeof line,
                "| %d drawings | list best %.0f ms, median %.0f ms | check best %.0f ms, median %.0f ms | check/list %.2f "
                "| by name: median %.0f ms, %.2f |",
                o.Files, Best(m.List), Median(m.List), Best(m.Check), Median(m.Check), ratio, Median(m.ByPath),
                Median(m.ByPath) / Median(m.List));
  std::printf("%s\n(processor time: list median %.0f ms, check median %.0f ms, %.2f)\n", line, Median(m.ListCpu),
              Median(m.CheckCpu), Median(m.CheckCpu) / Median(m.ListCpu));
  std::printf("(listed %zu rows, %zu drawings differ, %zu by name)\n", m.Listed, m.Differ, m.DifferByPath);
  if (!o.Results.empty()) WriteResults(o, m, line);
  // The target (at most twice the listing) shows in the figures; a miss does not fail the run.
  if (ratio > 2.0) std::fprintf(stderr, "the check took more than twice the listing (%.2f)\n", ratio);
  return 0;
}
