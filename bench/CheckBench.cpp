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

#include "BenchSupport.h"
#include "SyntheticDrawings.h"
#include "app/FileListing.h"
#include "app/NameCheck.h"
#include "util/FileUtils.h"

using namespace veltrano;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string data = "bench-data", results;
  int files = 10000, rounds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--data") data = argv[i + 1];
    else if (a == "--files") files = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--results") results = argv[i + 1];
  }
  // Appends rather than "x" + string: GCC 12 warns falsely of overlapping copies otherwise.
  std::string folderName = "check-";
  folderName += std::to_string(files);
  const Text folder = JoinPath(FromUtf8(data), FromUtf8(folderName));
  MakeFolder(FromUtf8(data));
  if (!IsFolder(folder)) {
    MakeFolder(folder);
    const Text scratch = bench::MakeScratchFolder();
    const Text jww = JoinPath(folder, u"proto.jww"), jwc = JoinPath(folder, u"proto.jwc");
    bench::TJwwSpec spec;
    spec.Mix = bench::TJwwMix::Plan;
    spec.TargetBytes = 256 << 10;
    if (const std::string e = bench::WriteSyntheticJww(spec, jww, scratch); !e.empty()) return std::fprintf(stderr, "%s\n", e.c_str()), 1;
    bench::TJwcSpec jspec;
    jspec.TargetBytes = 64 << 10;
    if (const std::string e = bench::WriteSyntheticJwc(jspec, jwc); !e.empty()) return std::fprintf(stderr, "%s\n", e.c_str()), 1;
    for (int i = 0; i < files; ++i) {
      const bool isJwc = i % 10 == 9;
      std::string name = "d";
      name += std::to_string(100000 + i);
      name += isJwc ? ".jwc" : ".jww";
      CopyFileKeepTimes(isJwc ? jwc : jww, JoinPath(folder, FromUtf8(name)));
    }
    RemoveFile(jww);
    RemoveFile(jwc);
  }

  TConvertSettings settings;
  settings.LayerNames[0].assign(1, u'\u58C1');  // 壁; assign, as = on a literal draws a false GCC 12 warning
  TNamePlan plan;
  plan.KeepEmpty = true;
  plan.Rules = {{TRuleScope::All, u"D-*", u"C-*"}};
  const TExpectedNames expected(settings, plan);
  std::vector<double> list, check, byPath;
  std::vector<double> listCpu, checkCpu;  // processor time, less open to other work on the machine
  auto cpuMs = [] { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; };
  std::size_t listed = 0, differ = 0, differByPath = 0;
  TFileProbe probe;
  TJwDocuments docs;
  const bench::TOneProcessor oneProcessor;  // the check and the listing timed on one processor
  for (int r = 0; r < rounds; ++r) {
    double c = cpuMs();
    Clock::time_point t = Clock::now();
    const auto rows = ListFileRows(folder, 0, probe);
    list.push_back(Ms(Clock::now() - t));
    listCpu.push_back(cpuMs() - c);
    listed = rows ? rows->size() : 0;

    // The folder checked as the file list would check it: each file opened once, as it is listed.
    c = cpuMs();
    t = Clock::now();
    differ = 0;
    VisitFolderFiles(folder, u"*", [](const Text&) { return true; }, [&](TFileField&, TFileSource* file) {
      if (file != nullptr && !CheckDrawing(docs, *file, expected).Conforms()) ++differ;
      return true;
    });
    check.push_back(Ms(Clock::now() - t));
    checkCpu.push_back(cpuMs() - c);

    // And as the command line checks the files it is given: by name, each one looked up first.
    std::vector<Text> paths;
    for (const TFileField& f : ListFolder(folder, u"*")) paths.push_back(JoinPath(folder, f.name));
    t = Clock::now();
    differByPath = 0;
    for (const Text& path : paths)
      if (IsFolder(path) || !CheckDrawing(docs, path, expected).Conforms()) ++differByPath;
    byPath.push_back(Ms(Clock::now() - t));
  }
  const double ratio = Median(check) / Median(list);
  char line[512];
  std::snprintf(line, sizeof line,
                "| %d drawings | list best %.0f ms, median %.0f ms | check best %.0f ms, median %.0f ms | check/list %.2f "
                "| by name: median %.0f ms, %.2f |",
                files, *std::min_element(list.begin(), list.end()), Median(list),
                *std::min_element(check.begin(), check.end()), Median(check), ratio, Median(byPath),
                Median(byPath) / Median(list));
  std::printf("%s\n(processor time: list median %.0f ms, check median %.0f ms, %.2f)\n", line, Median(listCpu),
              Median(checkCpu), Median(checkCpu) / Median(listCpu));
  std::printf("(listed %zu rows, %zu drawings differ, %zu by name)\n", listed, differ, differByPath);
  if (!results.empty()) {
    const std::time_t now = std::time(nullptr);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    std::string load;
    std::getline(std::ifstream("/proc/loadavg") >> std::ws, load);
    std::ofstream out(results);
    out << "# Checking names against listing\n\n"
        << "`make bench` (bench/CheckBench.cpp), " << when << ", load average " << load.substr(0, 14) << "; Release build.\n"
        << files << " drawings in one folder (nine in ten JWW of about 160 KB, one in ten JWC), files in the page\n"
        << "cache; " << rounds << " rounds, each listing the folder as the file list does (`ListFileRows`), then\n"
        << "checking it with one set name, keep-empty and one rule: as the file list's column would\n"
        << "(each file opened once while the folder is read), and as `veltrano-cli check` does with the\n"
        << "files it is given (each looked up by name), all on one processor. Medians; the check may take at\n"
        << "most twice the listing.\n\n"
        << "| folder | listing | check | check / listing | check by name, ratio |\n|---|---|---|---|---|\n"
        << line << "\n\nProcessor time (user and system), medians: listing " << static_cast<int>(Median(listCpu))
        << " ms, check " << static_cast<int>(Median(checkCpu)) << " ms.\n";
  }
  // The target (at most twice the listing) shows in the figures; a miss does not fail the run.
  if (ratio > 2.0) std::fprintf(stderr, "the check took more than twice the listing (%.2f)\n", ratio);
  return 0;
}
