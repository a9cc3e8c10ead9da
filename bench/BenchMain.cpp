// veltrano-bench: what a conversion costs against the plain copy of the same bytes.
//
//   veltrano-bench --data DIR [--results FILE] [--cli PATH] [--big 200M] [--plan 130M] [--jwc 50M]
//                  [--image 1G] [--list 10000] [--batch 2000] [--pairs 9] [--no-memory] [--prepare-only]
//                  [benchmark flags]
//
// It makes (once) a set of synthetic drawings in DIR, then measures in one run, on the same
// files: FileIn + FileOut of each drawing against copying it, as the fastest of repetitions
// and, for the large drawings, as alternating pairs with the processor time of each; the
// listing of a folder of drawings against reading their first 16 KB, also in alternating
// pairs; a batch conversion with one and two workers against `cp -r` of the folder; and the
// peak memory of single conversions (each in a fresh process) against the file's size. The
// figures go to the console and, as a table, to FILE.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "SyntheticDrawings.h"
#include "app/BatchConvert.h"
#include "app/FileListing.h"
#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "settings/ConvertSettings.h"
#include "util/BinaryStream.h"
#include "util/FileUtils.h"

// posix_spawn takes the environment as an explicit argument, so Run hands this on and the child
// programs see the same variables as the benchmark itself.
extern char** environ;

namespace fs = std::filesystem;
using namespace veltrano;

namespace {

constexpr std::size_t kIoBuffer = 1 << 18;  // the buffer size of the drawing reader and writer
// Both reference readers, the list/read16K benchmark and the paired listing, stop at this many
// bytes per file. The table's text says 16 KB in words, so a change here has to be made there too.
constexpr std::size_t kHeadBytes = 16 << 10;

// The sizes and the two counts decide what PrepareData makes, and Signature records them. The
// pairs and the two switches affect only the measuring, so changing them keeps the drawings
// already made. Sizes are in bytes: 200ull << 20 is 200 MB.
struct TOptions {
  fs::path Data;
  fs::path Results;
  std::string Cli;
  std::uint64_t Big = 200ull << 20;
  std::uint64_t Plan = 130ull << 20;  // the mix of real plans, mostly short lines
  std::uint64_t Small = 2ull << 20;
  std::uint64_t Medium = 20ull << 20;
  std::uint64_t Jwc = 50ull << 20;
  std::uint64_t Image = 1ull << 30;
  int ListCount = 10000;
  int BatchCount = 2000;
  int Pairs = 9;  // alternating pairs of conversion and copy, and of listing and reading
  bool Memory = true;  // measure the peak memory of single conversions
  bool PrepareOnly = false;  // make the drawings, measure nothing
};

// One entry serves both the making and the measuring. Jwc selects which of the two specs is used;
// the other keeps its defaults.
struct TDrawing {
  std::string Name;   // file name in the data folder
  std::string Label;  // what the table calls it
  bool Jwc = false;
  bench::TJwwSpec Jww;
  bench::TJwcSpec JwcSpec;
  bool Timed = true;  // measured for time (else for memory only)
};

// Describes every single drawing from the options, so PrepareData and main derive the same list
// independently and agree on the file names. The order of the calls is the order in which the
// drawings are made and the rows appear. main picks some drawings by exact Name and some memory
// figures by Label, so a renamed entry has to be renamed there as well.
std::vector<TDrawing> DrawingsOf(const TOptions& o) {
  std::vector<TDrawing> list;
  auto jww = [&](std::string name, std::string label, std::int32_t version, std::uint64_t size, std::uint64_t image,
                 bool unicode = false, bool timed = true, bench::TJwwMix mix = bench::TJwwMix::Varied) {
    TDrawing d;
    d.Name = std::move(name);
    d.Label = std::move(label);
    d.Jww.Version = version;
    d.Jww.TargetBytes = size;
    d.Jww.ImageBytes = image;
    d.Jww.Unicode = unicode;
    d.Jww.Mix = mix;
    d.Timed = timed;
    list.push_back(d);
  };
  auto jwc = [&](std::string name, std::string label, std::uint64_t size) {
    TDrawing d;
    d.Name = std::move(name);
    d.Label = std::move(label);
    d.Jwc = true;
    d.JwcSpec.TargetBytes = size;
    list.push_back(d);
  };
  jww("jww700-small.jww", "JWW 7.00 (small)", 700, o.Small, 64 << 10);
  jww("jww700-big.jww", "JWW 7.00 (large)", 700, o.Big, 64 << 10);
  jww("jww700-plan.jww", "JWW 7.00, plan mix (large)", 700, o.Plan, 0, false, true, bench::TJwwMix::Plan);
  jww("jww351-medium.jww", "JWW 3.51", 351, o.Medium, 0);
  jww("jww420-medium.jww", "JWW 4.20", 420, o.Medium, 0);
  jww("jww600-medium.jww", "JWW 6.00", 600, o.Medium, 0);
  jww("jww700u-medium.jww", "JWW 7.00, Unicode texts", 700, o.Medium, 0, true);
  jwc("jwc-small.jwc", "JWC (small)", o.Small);
  jwc("jwc-big.jwc", "JWC (large)", o.Jwc);
  // These two differ only in the size of the image: 2 MB in all with a 1 MB image, against 2 MB
  // plus Image. Comparing their peaks shows whether memory grows with the image. They are not
  // timed, which the second-to-last false and last false of the call do: no Unicode, no timing.
  jww("jww700-image-small.jww", "JWW 7.00, 1 MB bound image", 700, 2ull << 20, 1ull << 20, false, false);
  jww("jww700-image-big.jww", "JWW 7.00, large bound image", 700, (2ull << 20) + o.Image, o.Image, false, false);
  return list;
}

// A fingerprint of everything in the options that shapes the data. Two runs with the same text can
// share the drawings; any other size or count gives another text and forces them to be made again.
// The leading v3 has to change when the generator or the list of drawings changes, since the
// options alone would not reveal that.
std::string Signature(const TOptions& o) {
  std::ostringstream s;
  s << "v3 " << o.Big << ' ' << o.Plan << ' ' << o.Small << ' ' << o.Medium << ' ' << o.Jwc << ' ' << o.Image << ' ' << o.ListCount << ' '
    << o.BatchCount;
  return s.str();
}

// An empty text means success for the writers; anything else becomes an exception that carries the
// name of the drawing. Nothing here catches it, so a failed drawing ends the run before the marker
// is written.
void Check(const std::string& error, const std::string& what) {
  if (!error.empty()) throw std::runtime_error(what + ": " + error);
}

// The bytes of the path are taken as UTF-8 on their way into the library's own string type.
Text T(const fs::path& p) { return FromUtf8(p.string()); }

// Fills a folder with `count` small drawings: copies of a few templates of each version;
// `withPlans` adds two of the size of a real plan (160 KB, mostly short lines).
void MakeFolderOfDrawings(const fs::path& folder, int count, bool withJwc, bool withPlans, const Text& scratch) {
  fs::create_directories(folder);
  const fs::path templates = folder / ".templates";
  fs::create_directories(templates);
  std::vector<fs::path> sources;
  const std::int32_t versions[] = {351, 420, 600, 700};
  // k % 4 walks twice through the versions while the size grows from 24 KB at k = 0 to 80 KB at k
  // = 7, so each version occurs in two sizes. For example k = 5 gives version 420 with 64 KB.
  for (int k = 0; k < 8; ++k) {
    bench::TJwwSpec spec;
    spec.Version = versions[k % 4];
    spec.TargetBytes = (24 + 8 * k) << 10;
    // Only the last template carries an image, of 4 KB: k = 7 gives versions[3] = 700, while k = 3
    // has the same version but no image.
    spec.ImageBytes = spec.Version >= 700 && k == 7 ? 4 << 10 : 0;
    spec.Memo = u"図面 " + IntToText(k) + u" (" + IntToText(spec.Version) + u")";
    const fs::path p = templates / (std::to_string(k) + "t.jww");
    Check(bench::WriteSyntheticJww(spec, T(p), scratch), p.string());
    sources.push_back(p);
  }
  // withPlans stands in the loop condition, so without it the body never runs. With it the two
  // plans bring the templates to ten.
  for (int k = 0; withPlans && k < 2; ++k) {
    bench::TJwwSpec spec;
    spec.Version = k == 0 ? 600 : 700;
    spec.Mix = bench::TJwwMix::Plan;
    spec.TargetBytes = 160 << 10;
    spec.Memo = u"平面図 " + IntToText(k + 1) + u"階";
    const fs::path p = templates / (std::to_string(k) + "p.jww");
    Check(bench::WriteSyntheticJww(spec, T(p), scratch), p.string());
    sources.push_back(p);
  }
  if (withJwc) {
    for (int k = 0; k < 2; ++k) {
      bench::TJwcSpec spec;
      // The two templates get 30 KB and 50 KB.
      spec.TargetBytes = (30 + 20 * k) << 10;
      const fs::path p = templates / (std::to_string(k) + "t.jwc");
      Check(bench::WriteSyntheticJwc(spec, T(p)), p.string());
      sources.push_back(p);
    }
  }
  // The templates are dealt out in turn. With ten of them d00000, d00010 and d00020 are copies of
  // the same one, and of 2,000 batch files 400 are JWC. Copying is also far less work than
  // generating each file.
  for (int i = 0; i < count; ++i) {
    const fs::path& from = sources[i % sources.size()];
    char name[32];
    // The zero padding makes the sorted order of the names equal to their numeric order, up to
    // 99999.
    std::snprintf(name, sizeof name, "d%05d", i);
    fs::copy_file(from, folder / (name + from.extension().string()), fs::copy_options::overwrite_existing);
  }
  // The templates lie inside the folder being filled, so they must go before it is used: `cp -r`
  // would copy them too, while the batch conversion would not see them.
  fs::remove_all(templates);
}

// Makes the drawings only when the marker is absent or holds another signature. The marker is
// written as the very last step, so a making that was interrupted leaves none and the next run
// starts over instead of measuring half a set.
void PrepareData(const TOptions& o) {
  const fs::path marker = o.Data / ".complete";
  {
    // The inner block closes the marker before the folder that holds it is removed.
    std::ifstream in(marker);
    std::string line;
    if (in && std::getline(in, line) && line == Signature(o)) return;
  }
  std::fprintf(stderr, "Making the drawings in %s ...\n", o.Data.c_str());
  // The whole data folder is emptied, not just the files listed here, so it has to belong to the
  // benchmark alone. Leftovers of another signature would otherwise be counted in list/ and
  // batch/.
  fs::remove_all(o.Data);
  fs::create_directories(o.Data);
  const Text scratch = bench::MakeScratchFolder();
  for (const TDrawing& d : DrawingsOf(o)) {
    const fs::path p = o.Data / d.Name;
    std::fprintf(stderr, "  %s\n", d.Name.c_str());
    if (d.Jwc)
      Check(bench::WriteSyntheticJwc(d.JwcSpec, T(p)), d.Name);
    else
      Check(bench::WriteSyntheticJww(d.Jww, T(p), scratch), d.Name);
  }
  std::fprintf(stderr, "  list/ (%d drawings)\n", o.ListCount);
  // list/ holds plan drawings but no JWC, because the listing benchmark reads every file through
  // TJwwData. batch/ holds JWC but no plans.
  MakeFolderOfDrawings(o.Data / "list", o.ListCount, false, true, scratch);
  std::fprintf(stderr, "  batch/ (%d drawings)\n", o.BatchCount);
  MakeFolderOfDrawings(o.Data / "batch", o.BatchCount, true, false, scratch);
  fs::remove_all(NativePath(scratch));
  std::ofstream(marker) << Signature(o) << "\n";
}

// ---------------------------------------------------------------- the measured operations

// One conversion as the batch does it: load (bound images copied out into the work folder),
// save under the destination name, free (images deleted).
bool ConvertOne(const fs::path& source, const fs::path& dest, const fs::path& work) {
  // The comparison is case-sensitive, which fits the lower-case names that the making gives.
  if (source.extension() == ".jwc") {
    auto jwc = std::make_unique<TJwcData>();
    // The && skips the save when the load failed, and DataFree runs in either case. The result is
    // kept in ok because the data has to be freed before returning.
    const bool ok = jwc->FileIn(T(source)) && jwc->FileOut(T(dest));
    jwc->DataFree();
    return ok;
  }
  auto jww = std::make_unique<TJwwData>();
  // The work folder has to exist and be set before FileIn, since loading is what copies the images
  // out to it.
  jww->BindImageFolder = IncludeTrailingSeparator(T(work));
  jww->BindImageExp = jww->BindImageExr = true;
  // Saving in the version read from the header keeps the drawing in its own format, so the output
  // is comparable with a copy of the input.
  const bool ok = jww->FileIn(T(source)) && jww->FileOut(T(dest), jww->Enthd.jwVer);
  TFileConverter::JwwDataFree(*jww);
  return ok;
}

// The copy with the save's own discipline: the same buffer size, a temporary name, flushed
// to disk and renamed into place.
void CopyDurable(const fs::path& source, const fs::path& dest) {
  TFileSource in(T(source));
  TAtomicFileSink out(T(dest));
  std::vector<std::uint8_t> buffer(kIoBuffer);
  // ReadSome may deliver less than a full buffer, so exactly `got` bytes are passed on each time;
  // zero ends the loop.
  for (std::size_t got; (got = in.ReadSome(buffer.data(), buffer.size())) > 0;) out.WriteAll(buffer.data(), got);
  // Flushing and renaming happen here, so this call has to stay inside the measured function:
  // without it the copy would lack the cost that the save also pays.
  out.Commit();
}

// A plain copy: read fully and write fully with the same buffer size, no flush to disk.
void CopyPlain(const fs::path& source, const fs::path& dest) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) throw std::runtime_error("copy: cannot open");
  std::vector<std::uint8_t> buffer(kIoBuffer);
  for (ssize_t got; (got = ::read(in, buffer.data(), buffer.size())) > 0;) {
    // write may accept fewer bytes than offered, so the rest is offered again. With got = 262144
    // and a first put of 100000, the next call starts at offset 100000 with 162144 bytes left.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put <= 0) throw std::runtime_error("copy: cannot write");
      done += put;
    }
  }
  ::close(in);
  ::close(out);
}

// Lists the regular files of one level, without subfolders. A directory is read in no defined
// order; sorting gives each operation and each run the same sequence of files.
std::vector<fs::path> FilesOf(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Runs a program and waits for it; its peak resident memory in KB goes to maxRssKb.
int Run(const std::vector<std::string>& args, long* maxRssKb = nullptr, bool quiet = true) {
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which outlive the spawn. The const_cast only
  // satisfies the signature of posix_spawn, and the array must end with a null pointer.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's output and error streams go to /dev/null, so its messages neither mix with the
  // table on the console nor cost terminal time in a measured run.
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  struct rusage usage {};
  // wait4 rather than waitpid, because it also delivers the resource usage of exactly this child.
  if (::wait4(pid, &status, 0, &usage) < 0) return -1;
  if (maxRssKb) *maxRssKb = usage.ru_maxrss;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The link leads to the running executable whatever argv[0] said, so the child is the same build
// as the parent.
fs::path SelfPath() { return fs::read_symlink("/proc/self/exe"); }

// Converts one drawing in a fresh process; returns its peak resident memory in KB.
long PeakOfConversion(const fs::path& source, const fs::path& dest, const fs::path& work, bool& ok) {
  // The report lies beside the work folder, not in it, so that it stays apart from the images
  // copied out there.
  const fs::path report = work.parent_path() / "peak.txt";
  ok = Run({SelfPath().string(), "--convert-one", source.string(), dest.string(), work.string(), report.string()}) == 0;
  // Stays 0 when the child left no report. The file is removed afterwards so that the next call
  // cannot read an old figure.
  long kb = 0;
  std::ifstream(report) >> kb;
  fs::remove(report);
  return kb;
}

// Once per run of the program, before the batches: waits until the files that the
// drawings' making and the earlier benchmarks deleted or replaced have aged. Without a
// journal, ext4 skips the inodes freed within the write-back expiry (doubled while their
// table block is dirty) when it allocates new ones, and it finds them by walking past
// each of them: thousands of fresh deletions make every file creation of a batch slower.
void SettleFileSystem() {
  // The flag is set before the waiting, so later calls return at once and the wait is paid once,
  // by whichever batch benchmark runs first.
  static bool settled = false;
  if (settled) return;
  settled = true;
  // The value used when the setting cannot be opened. The unit is hundredths of a second.
  long expireCentis = 3000;
  std::ifstream("/proc/sys/vm/dirty_expire_centisecs") >> expireCentis;
  // Twice the expiry plus five seconds, held between 5 and 120. With 3000 this is 2 * 3000 / 100 +
  // 5 = 65 s; a setting of 10000 would give 205 and is cut to 120.
  const long seconds = std::clamp(2 * expireCentis / 100 + 5, 5L, 120L);
  std::fprintf(stderr, "Letting the file system settle for %ld s before the batches ...\n", seconds);
  ::sync();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

void FreshFolder(const fs::path& p) {
  fs::remove_all(p);
  fs::create_directories(p);
}

// ---------------------------------------------------------------- alternating pairs

// Wall-clock time and processor time (user and system apart, of this thread) of one call.
struct TCost {
  double Wall = 0, User = 0, System = 0;
};

double SecondsOf(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// The usage is read outside the two clock readings, so reading it adds nothing to the wall time.
// Because it is the usage of the calling thread, work that `run` gives to other threads or
// processes shows in Wall but not in User or System.
TCost Measure(const std::function<void()>& run) {
  struct rusage before {}, after {};
  ::getrusage(RUSAGE_THREAD, &before);
  const auto t0 = std::chrono::steady_clock::now();
  run();
  const auto t1 = std::chrono::steady_clock::now();
  ::getrusage(RUSAGE_THREAD, &after);
  return {std::chrono::duration<double>(t1 - t0).count(), SecondsOf(after.ru_utime) - SecondsOf(before.ru_utime),
          SecondsOf(after.ru_stime) - SecondsOf(before.ru_stime)};
}

// Takes its vector by value because it sorts it. An odd count gives the middle value, an even
// count the mean of the two middle ones: 1, 2, 3, 4 gives 2.5. An empty input gives -1, which no
// real time or ratio can be, so callers can test for > 0.
double Median(std::vector<double> v) {
  if (v.empty()) return -1.0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// `a` against `b` in pairs, the first of each pair taking turns, so that a change in the
// machine's load during the run falls on both alike. `prepare` runs, untimed, before each.
struct TPairs {
  std::vector<TCost> A, B;
  std::vector<double> Ratios;  // wall-clock of a over b, pair by pair
  std::string LoadBefore, LoadAfter;

  template <class F>
  double MedianOf(const std::vector<TCost>& costs, F field) const {
    std::vector<double> v;
    for (const TCost& c : costs) v.push_back(field(c));
    return Median(v);
  }
  // The median of the ratios, not the ratio of the medians. With a = 2, 4 and b = 1, 4 the ratios
  // are 2 and 1 and the result is 1.5, while the medians 3 and 2.5 would give 1.2. Pairing first
  // cancels load that hit both halves of a pair.
  double Ratio() const { return Median(Ratios); }
  double Lowest() const { return Ratios.empty() ? -1 : *std::min_element(Ratios.begin(), Ratios.end()); }
  double Highest() const { return Ratios.empty() ? -1 : *std::max_element(Ratios.begin(), Ratios.end()); }
};

using bench::LoadAverage;

// Runs a and b once each for warming up and then `pairs` times each under Measure. An exception
// from any of the functions passes straight through, so a failed operation yields no figures at
// all.
TPairs AlternatingPairs(int pairs, const std::function<void()>& prepare, const std::function<void()>& a,
                        const std::function<void()>& b) {
  TPairs result;
  result.LoadBefore = LoadAverage();
  prepare();
  a();  // once each untimed: the files in the page cache, the allocator warmed up
  prepare();
  b();
  for (int i = 0; i < pairs; ++i) {
    TCost ca, cb;
    // Even pairs start with a, odd ones with b; nine pairs give five starts to a and four to b.
    // The results go to ca and cb by operation, not by order, so the code after the branch need
    // not know which came first.
    if (i % 2 == 0) {
      prepare();
      ca = Measure(a);
      prepare();
      cb = Measure(b);
    } else {
      prepare();
      cb = Measure(b);
      prepare();
      ca = Measure(a);
    }
    result.A.push_back(ca);
    result.B.push_back(cb);
    result.Ratios.push_back(ca.Wall / cb.Wall);
  }
  result.LoadAfter = LoadAverage();
  return result;
}

// ---------------------------------------------------------------- collecting the figures

class TCollector : public benchmark::ConsoleReporter {
 public:
  // Called by the library as results come in. Keeps the lowest figures and then passes the runs
  // on, so the usual console output still appears. Inside this class Run means the library's
  // result type, not the function above.
  void ReportRuns(const std::vector<Run>& runs) override {
    // The fastest of the repetitions: on a shared machine the others measure its other work.
    for (const Run& r : runs) {
      // The library also reports mean, median and deviation as runs of their own; those and failed
      // runs must not compete for the fastest time.
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      // The plain name as registered, without the suffixes that the library adds for iterations or
      // repetitions. main looks the figures up under names such as convert/jww700-big.jww.
      const std::string& name = r.run_name.function_name;
      // The adjusted times are per iteration in the benchmark's display unit; dividing by the
      // units per second gives seconds: 1500 ms / 1000 = 1.5.
      const double unit = benchmark::GetTimeUnitMultiplier(r.time_unit);
      Keep(Seconds, name, r.GetAdjustedRealTime() / unit);
      Keep(CpuSeconds, name, r.GetAdjustedCPUTime() / unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> Seconds;
  std::map<std::string, double> CpuSeconds;  // of the benchmark's own thread

 private:
  // Wall and processor time are minimised separately, so the two figures of one benchmark may come
  // from different repetitions.
  static void Keep(std::map<std::string, double>& figures, const std::string& name, double value) {
    const auto it = figures.find(name);
    if (it == figures.end() || value < it->second) figures[name] = value;
  }
};

std::string Fixed(double v, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

// Picks the unit by size: 0.00025 gives 250 µs, 0.0125 gives 12.5 ms and 3.456 gives 3.46 s.
std::string FormatSeconds(double s) {
  if (s < 1e-3) return Fixed(s * 1e6, 0) + " µs";
  if (s < 1.0) return Fixed(s * 1e3, 1) + " ms";
  return Fixed(s, 2) + " s";
}

// Without a key the first line is returned, with one the first line that begins with it. A file
// that cannot be opened or holds no such line gives an empty string. rfind with position 0 tests
// only the start of the line.
std::string ReadFirstLine(const char* path, const char* key = nullptr) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (key == nullptr || line.rfind(key, 0) == 0) return line;
  return {};
}

std::string Now() {
  const std::time_t t = std::time(nullptr);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M %Z", std::localtime(&t));
  return text;
}

std::string Mark(bool ok) { return ok ? "yes" : "**no**"; }

// ---------------------------------------------------------------- the run

struct TConversionPairs {
  const TDrawing* Drawing;
  std::uint64_t Size;
  TPairs Pairs;
};

struct TMemory {
  std::string Label;
  std::uint64_t Size = 0;
  long PeakKb = 0;
  bool Ok = false;
};

// What the measured sections share: the drawings and folders, and the figures as they come.
// The registered benchmarks refer to it until they have run.
struct TRun {
  TOptions O;
  fs::path Out, Work;
  std::vector<TDrawing> Drawings;
  std::string LoadBefore, LoadAfter;
  std::vector<fs::path> ListFiles;
  fs::path Batch;
  std::vector<fs::path> BatchFiles;
  // Every batch run writes into a folder of its own below BatchOutAll (see RegisterBatches).
  fs::path BatchOutAll, BatchOut;
  int BatchRun = 0;
  TCollector Collector;
  std::vector<TConversionPairs> ConversionPairs;
  TPairs ListingPairs;
  std::size_t ListedRows = 0;
  std::vector<TMemory> Memory;
  long IdleKb = 0;

  double Sec(const std::string& name) const { return Find(Collector.Seconds, name); }
  double Cpu(const std::string& name) const { return Find(Collector.CpuSeconds, name); }

 private:
  static double Find(const std::map<std::string, double>& figures, const std::string& name) {
    const auto it = figures.find(name);
    return it == figures.end() ? -1.0 : it->second;
  }
};

// Child mode: one conversion in a fresh process, so that its peak memory is its own.
// It reports the peak of its own memory map (VmHWM), which, unlike the rusage of a
// spawned child, never includes the parent's memory at the time of the spawn.
int ConvertOneChild(int argc, char** argv) {
  const bool ok = ConvertOne(argv[2], argv[3], argv[4]);
  if (argc == 6) {
    const std::string peak = ReadFirstLine("/proc/self/status", "VmHWM:");
    std::ofstream(argv[5]) << (peak.empty() ? 0 : std::atol(peak.c_str() + 6)) << "\n";
  }
  return ok ? 0 : 1;
}

// The program's own options into `o`; the rest, for Google Benchmark, into `rest`.
void ParseOptions(int argc, char** argv, TOptions& o, std::vector<char*>& rest) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    auto bytes = [&](std::uint64_t& field) {
      if (!bench::ParseBytes(value(), field)) throw std::runtime_error("bad size for " + arg);
    };
    if (arg == "--data") o.Data = value();
    else if (arg == "--results") o.Results = value();
    else if (arg == "--cli") o.Cli = value();
    else if (arg == "--big") bytes(o.Big);
    else if (arg == "--small") bytes(o.Small);
    else if (arg == "--medium") bytes(o.Medium);
    else if (arg == "--jwc") bytes(o.Jwc);
    else if (arg == "--image") bytes(o.Image);
    else if (arg == "--list") o.ListCount = std::atoi(value().c_str());
    else if (arg == "--batch") o.BatchCount = std::atoi(value().c_str());
    else if (arg == "--plan") bytes(o.Plan);
    else if (arg == "--pairs") o.Pairs = std::max(1, std::atoi(value().c_str()));
    else if (arg == "--no-memory") o.Memory = false;
    else if (arg == "--prepare-only") o.PrepareOnly = true;
    else rest.push_back(argv[i]);
  }
}

// ---- load + save against copy, per drawing
void RegisterConversions(const TRun& run) {
  const fs::path work = run.Work;
  for (const TDrawing& d : run.Drawings) {
    if (!d.Timed) continue;
    const fs::path src = run.O.Data / d.Name;
    const fs::path dst = run.Out / d.Name;
    const bool big = fs::file_size(src) > (64ull << 20);
    auto limit = [&](benchmark::internal::Benchmark* b) {
      b->Unit(benchmark::kMillisecond)->UseRealTime();
      if (big) b->Iterations(1)->Repetitions(5); else b->MinTime(0.5)->Repetitions(3);
    };
    limit(benchmark::RegisterBenchmark(("convert/" + d.Name).c_str(), [=](benchmark::State& st) {
      for (auto _ : st)
        if (!ConvertOne(src, dst, work)) st.SkipWithError("conversion failed");
    }));
    limit(benchmark::RegisterBenchmark(("copy/" + d.Name).c_str(), [=](benchmark::State& st) {
      for (auto _ : st) CopyDurable(src, dst);
    }));
    limit(benchmark::RegisterBenchmark(("copyplain/" + d.Name).c_str(), [=](benchmark::State& st) {
      for (auto _ : st) CopyPlain(src, dst);
    }));
  }
}

// The first 16 KB of each file, opened and closed: the least a listing could do. False when
// a file did not open.
bool ReadHeads(const std::vector<fs::path>& files, std::size_t& total) {
  std::vector<std::uint8_t> buffer(kHeadBytes);
  bool opened = true;
  total = 0;
  for (const auto& f : files) {
    const long got = bench::ReadHead(f.c_str(), buffer.data(), buffer.size());
    if (got < 0) opened = false;
    else total += static_cast<std::size_t>(got);
  }
  return opened;
}

// ---- listing a folder: header and memo against the first 16 KB
void RegisterListing(TRun& run) {
  run.ListFiles = FilesOf(run.O.Data / "list");
  const std::vector<fs::path>& listFiles = run.ListFiles;
  benchmark::RegisterBenchmark("list/FileHeaderIn", [&](benchmark::State& st) {
    auto jww = std::make_unique<TJwwData>();
    for (auto _ : st) {
      std::size_t memo = 0;
      for (const auto& f : listFiles) {
        if (!jww->FileHeaderIn(T(f))) st.SkipWithError("header not read");
        memo += jww->Enthd.strMemo.size() + static_cast<std::size_t>(jww->Enthd.jwVer);
      }
      benchmark::DoNotOptimize(memo);
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
  benchmark::RegisterBenchmark("list/read16K", [&](benchmark::State& st) {
    for (auto _ : st) {
      std::size_t total = 0;
      if (!ReadHeads(listFiles, total)) st.SkipWithError("cannot open");
      benchmark::DoNotOptimize(total);
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
}

// One run of a batch, timed by hand: `prepare` before it is not part of the figure.
void TimedRun(benchmark::State& st, const std::function<bool()>& prepare, const std::function<bool()>& run) {
  for (auto _ : st) {
    if (!prepare()) st.SkipWithError("prepare failed");
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = run();
    const auto t1 = std::chrono::steady_clock::now();
    if (!ok) st.SkipWithError("run failed");
    st.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}

// The batch of `files` with `jobs` workers, through the command-line program when there is
// one, else through the library.
bool ConvertBatchOnce(const TRun& run, int jobs) {
  if (!run.O.Cli.empty()) {
    std::vector<std::string> args{run.O.Cli, "convert", "-d", run.BatchOut.string(), "-j", std::to_string(jobs)};
    for (const auto& f : run.BatchFiles) args.push_back(f.string());
    return Run(args) == 0;
  }
  struct TQuiet : IConvertWindow {
    void ShowMessage(const Text&) override {}
    void SetStatusText(const Text&) override {}
    void FocusDestinationButton() override {}
  } window;
  TConvertSettings settings;
  std::vector<TBatchItem> items;
  for (const auto& f : run.BatchFiles) items.push_back({T(f), T(f.filename())});
  TBatchOptions options;
  options.Jobs = jobs;
  const auto report = ConvertBatch(window, settings, T(run.Work), {T(run.Batch)}, T(run.BatchOut), items, options);
  return report.FailedCount() == 0 && report.Converted == static_cast<int>(items.size());
}

// ---- a batch of small drawings with one and two workers, against cp of the folder
void RegisterBatches(TRun& run) {
  run.Batch = run.O.Data / "batch";
  run.BatchFiles = FilesOf(run.Batch);
  // Every run writes into a folder of its own, and the folders go only after the last run:
  // ext4 passes over the inodes freed in the last half minute when it allocates new ones,
  // so deleting the previous run's 2,000 files just before a run would slow down the
  // creation of its files, and more so the more files it had already made.
  run.BatchOutAll = run.O.Data / "batch-out";
  // Each run starts with the disk at rest: what earlier runs (and the large drawings before
  // them) left to write back would otherwise slow down the flushes of this one. The copy
  // makes its folder itself.
  auto nextOut = [&run](bool make) {
    SettleFileSystem();
    run.BatchOut = run.BatchOutAll / std::to_string(++run.BatchRun);
    fs::create_directories(make ? run.BatchOut : run.BatchOutAll);
    ::sync();
    return true;
  };
  for (int jobs : {1, 2}) {
    benchmark::RegisterBenchmark(("batch/j" + std::to_string(jobs)).c_str(), [&run, nextOut, jobs](benchmark::State& st) {
      TimedRun(st, [&] { return nextOut(true); }, [&] { return ConvertBatchOnce(run, jobs); });
    })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
  }
  benchmark::RegisterBenchmark("batch/cp", [&run, nextOut](benchmark::State& st) {
    TimedRun(st, [&] { return nextOut(false); },
             [&] { return Run({"/bin/cp", "-r", run.Batch.string(), run.BatchOut.string()}) == 0; });
  })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
}

// ---- the large drawings in alternating pairs: conversion against the durable copy
void MeasureConversionPairs(TRun& run) {
  for (const TDrawing& d : run.Drawings) {
    if (d.Name != "jww700-plan.jww" && d.Name != "jww700-big.jww" && d.Name != "jwc-big.jwc") continue;
    const fs::path src = run.O.Data / d.Name;
    const fs::path dst = run.Out / d.Name;
    std::fprintf(stderr, "Alternating pairs: %s ...\n", d.Name.c_str());
    run.ConversionPairs.push_back({&d, fs::file_size(src),
                                   AlternatingPairs(
                                       run.O.Pairs, [&] { fs::remove(dst); },
                                       [&] {
                                         if (!ConvertOne(src, dst, run.Work)) throw std::runtime_error("conversion failed");
                                       },
                                       [&] { CopyDurable(src, dst); })});
    fs::remove(dst);
  }
}

// ---- the listing of the folder in alternating pairs: as `veltrano-cli list` makes it,
// against opening each file, reading its first 16 KB and closing it
void MeasureListingPairs(TRun& run) {
  std::fprintf(stderr, "Alternating pairs: listing ...\n");
  const Text listFolder = T(run.O.Data / "list");
  const bench::TOneProcessor oneProcessor;
  run.ListingPairs = AlternatingPairs(
      std::max(run.O.Pairs, 7), [] {},
      [&] {
        const auto rows = ListFileRows(listFolder, 0);
        if (!rows) throw std::runtime_error("listing: no folder");
        run.ListedRows = rows->size();
        std::size_t versions = 0;
        for (const auto& row : *rows) versions += row.Version.empty() ? 0 : 1;
        if (versions != run.ListFiles.size()) throw std::runtime_error("listing: a drawing without its version");
      },
      [&] {
        std::size_t total = 0;
        if (!ReadHeads(run.ListFiles, total)) throw std::runtime_error("cannot open a file of the listing");
        benchmark::DoNotOptimize(total);
      });
}

// ---- peak memory of single conversions, each in a fresh process
void MeasurePeakMemory(TRun& run) {
  for (const TDrawing& d : run.Drawings) {
    if (!run.O.Memory) break;
    if (d.Name != "jww700-big.jww" && d.Name != "jww700-plan.jww" && d.Name != "jwc-big.jwc" &&
        d.Name.find("image") == std::string::npos)
      continue;
    TMemory m;
    m.Label = d.Label;
    const fs::path src = run.O.Data / d.Name;
    m.Size = fs::file_size(src);
    m.PeakKb = PeakOfConversion(src, run.Out / d.Name, run.Work, m.Ok);
    run.Memory.push_back(m);
    fs::remove(run.Out / d.Name);
  }
  bool none = false;
  run.IdleKb = PeakOfConversion("/nonexistent.jww", run.Out / "none.jww", run.Work, none);
}

// ---------------------------------------------------------------- the table

// The figures the targets are judged by, gathered as the sections are written.
struct TTargetFigures {
  std::map<std::string, double> Ratio;  // load + save over the durable copy, by drawing
  double PerMbDiff = 0, CpuPerMbDiff = 0, CopyPerMbDiff = 0;  // small against large JWW, in %
  double PlanRatio = -1;
  double List = 0, Head = 0;
  double J1 = 0, J2 = 0;
  double BigJwwMem = 0, PlanMem = 0, ImageSmallKb = 0, ImageBigKb = 0;
};

double Wall(const TCost& c) { return c.Wall; }
double User(const TCost& c) { return c.User; }
double System(const TCost& c) { return c.System; }

void WriteMachine(std::ostringstream& md, const TRun& run) {
  md << "# Benchmark results\n\n";
  md << "Written by `make bench` (bench/BenchMain.cpp). Release build; drawings made by the synthetic generator\n"
        "(bench/SyntheticDrawings.cpp) through the program's own writers; files in the page cache. Each figure\n"
        "is the fastest of several repetitions (3 for the drawings of 20 MB and less, 5 otherwise), taken\n"
        "the same way for the conversion and for its reference.\n\n";
  const std::string cpuModel = ReadFirstLine("/proc/cpuinfo", "model name");
  md << "- Date: " << Now() << "\n";
  md << "- Machine: " << std::thread::hardware_concurrency() << " cores"
     << (cpuModel.empty() ? "" : " (" + cpuModel.substr(cpuModel.find(':') + 2) + ")") << ", "
     << bench::FormatBytes(std::strtoull(ReadFirstLine("/proc/meminfo", "MemTotal").substr(9).c_str(), nullptr, 10) << 10)
     << " memory\n";
  md << "- Load average (1, 5, 15 min): " << run.LoadBefore << " before, " << run.LoadAfter
     << " after (the machine is shared; figures above 2 mean other work ran alongside)\n";
  md << "- Data folder: " << run.O.Data.string() << "\n\n";
}

void WriteLoadSave(std::ostringstream& md, const TRun& run, TTargetFigures& t) {
  md << "## Load + save against copying the same file\n\n";
  md << "`FileIn` + `FileOut` (with the bound images copied out into the work folder and back, then\n"
        "freed) against two copies of the same file with the same 256 KB buffer: *durable* writes a\n"
        "temporary file, flushes it to disk and renames it, as the save does; *plain* only reads and\n"
        "writes. The save's flush to disk is part of both the conversion and the durable copy.\n"
        "Times are wall-clock. The last two columns give the cost per MB of the load + save in wall-clock\n"
        "time and in processor time (user + system of the converting thread; waits for the disk and for\n"
        "other work on the machine are not in it).\n\n";
  md << "| drawing | size | load + save | durable copy | ratio | plain copy | ratio | per MB | processor time per MB |\n";
  md << "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  std::map<std::string, double> perMb, cpuPerMb, copyPerMb;
  for (const TDrawing& d : run.Drawings) {
    if (!d.Timed) continue;
    const std::uint64_t size = fs::file_size(run.O.Data / d.Name);
    const double c = run.Sec("convert/" + d.Name), k = run.Sec("copy/" + d.Name), p = run.Sec("copyplain/" + d.Name);
    const double mb = static_cast<double>(size) / (1 << 20);
    perMb[d.Name] = c / mb;
    cpuPerMb[d.Name] = run.Cpu("convert/" + d.Name) / mb;
    copyPerMb[d.Name] = k / mb;
    t.Ratio[d.Name] = c / k;
    md << "| " << d.Label << " | " << bench::FormatBytes(size) << " | " << FormatSeconds(c) << " | " << FormatSeconds(k)
       << " | " << Fixed(c / k, 2) << " | " << FormatSeconds(p) << " | " << Fixed(c / p, 2) << " | "
       << FormatSeconds(c / mb) << " | " << FormatSeconds(cpuPerMb[d.Name]) << " |\n";
  }
  auto difference = [](double a, double b) { return std::abs(a / b - 1.0) * 100.0; };
  t.PerMbDiff = difference(perMb["jww700-big.jww"], perMb["jww700-small.jww"]);
  t.CpuPerMbDiff = difference(cpuPerMb["jww700-big.jww"], cpuPerMb["jww700-small.jww"]);
  t.CopyPerMbDiff = difference(copyPerMb["jww700-big.jww"], copyPerMb["jww700-small.jww"]);
}

void WriteConversionPairs(std::ostringstream& md, const TRun& run, TTargetFigures& t) {
  md << "\n## Conversion against the durable copy, in alternating pairs\n\n";
  md << "The same two operations as above, run " << run.O.Pairs
     << " times each, one after the other, the first of each pair taking turns; before\n"
        "each run the destination is removed. The ratio is the median of the pairs' ratios (lowest and highest\n"
        "beside it); times are medians. Processor time is that of the converting thread, user and system apart,\n"
        "per MB of the file.\n\n";
  md << "| drawing | size | load + save | durable copy | ratio | range | user / MB | system / MB | copy: user / MB | "
        "system / MB | load average before, after |\n";
  md << "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n";
  for (const auto& c : run.ConversionPairs) {
    const double mb = static_cast<double>(c.Size) / (1 << 20);
    const TPairs& p = c.Pairs;
    md << "| " << c.Drawing->Label << " | " << bench::FormatBytes(c.Size) << " | " << FormatSeconds(p.MedianOf(p.A, Wall))
       << " | " << FormatSeconds(p.MedianOf(p.B, Wall)) << " | " << Fixed(p.Ratio(), 2) << " | " << Fixed(p.Lowest(), 2)
       << "–" << Fixed(p.Highest(), 2) << " | " << FormatSeconds(p.MedianOf(p.A, User) / mb) << " | "
       << FormatSeconds(p.MedianOf(p.A, System) / mb) << " | " << FormatSeconds(p.MedianOf(p.B, User) / mb) << " | "
       << FormatSeconds(p.MedianOf(p.B, System) / mb) << " | " << p.LoadBefore << "; " << p.LoadAfter << " |\n";
    if (c.Drawing->Name == "jww700-plan.jww") t.PlanRatio = p.Ratio();
  }
  for (const auto& c : run.ConversionPairs) {
    if (c.Drawing->Name != "jww700-plan.jww") continue;
    md << "\nThe plan drawing's pairs (load + save / durable copy, wall-clock):";
    for (std::size_t i = 0; i < c.Pairs.A.size(); ++i)
      md << (i ? "," : "") << " " << FormatSeconds(c.Pairs.A[i].Wall) << " / " << FormatSeconds(c.Pairs.B[i].Wall);
    md << ".\n";
  }
}

void WriteListing(std::ostringstream& md, const TRun& run, TTargetFigures& t) {
  const std::size_t files = run.ListFiles.size();
  md << "\n## Listing a folder\n\n";
  t.List = run.Sec("list/FileHeaderIn");
  t.Head = run.Sec("list/read16K");
  md << "| what | " << files << " drawings | per drawing |\n|---|---:|---:|\n";
  md << "| `FileHeaderIn` (memo and version) | " << FormatSeconds(t.List) << " | " << FormatSeconds(t.List / files)
     << " |\n";
  md << "| open, read the first 16 KB, close | " << FormatSeconds(t.Head) << " | " << FormatSeconds(t.Head / files)
     << " |\n";
  md << "| ratio | " << Fixed(t.List / t.Head, 2) << " | |\n";
  md << "| ratio of processor time | " << Fixed(run.Cpu("list/FileHeaderIn") / run.Cpu("list/read16K"), 2) << " | |\n";
  const TPairs& p = run.ListingPairs;
  const double n = static_cast<double>(files);
  md << "\nThe whole listing as `veltrano-cli list` makes it (`ListFileRows`: the folder read, each file's\n"
        "type, memo, date, size and version) against opening, reading the first 16 KB of and closing each\n"
        "file, in " << p.Ratios.size() << " alternating pairs; medians (" << run.ListedRows << " rows listed; load average "
     << p.LoadBefore << " before, " << p.LoadAfter << " after). Both halves of every pair ran on one processor:\n"
        "this machine's processors are not always equally fast, and a pair split over two measured that.\n\n";
  md << "| what | " << files << " drawings | per drawing | user | system |\n|---|---:|---:|---:|---:|\n";
  md << "| `ListFileRows` | " << FormatSeconds(p.MedianOf(p.A, Wall)) << " | " << FormatSeconds(p.MedianOf(p.A, Wall) / n)
     << " | " << FormatSeconds(p.MedianOf(p.A, User)) << " | " << FormatSeconds(p.MedianOf(p.A, System)) << " |\n";
  md << "| open, read the first 16 KB, close | " << FormatSeconds(p.MedianOf(p.B, Wall)) << " | "
     << FormatSeconds(p.MedianOf(p.B, Wall) / n) << " | " << FormatSeconds(p.MedianOf(p.B, User)) << " | "
     << FormatSeconds(p.MedianOf(p.B, System)) << " |\n";
  md << "| ratio (median of the pairs; lowest–highest) | " << Fixed(p.Ratio(), 2) << " | " << Fixed(p.Lowest(), 2) << "–"
     << Fixed(p.Highest(), 2) << " | | |\n";
}

void WriteBatches(std::ostringstream& md, const TRun& run, TTargetFigures& t) {
  const std::size_t files = run.BatchFiles.size();
  md << "\n## Batch conversion of " << files << " small drawings\n\n";
  md << "Through " << (run.O.Cli.empty() ? "`ConvertBatch` of the library (the command-line program was not built)"
                                         : "`veltrano-cli convert -d DEST -j N`")
     << ";\neach file is flushed to disk as it is written. `cp -r` copies the folder. Every run writes into\n"
        "a new folder, after the data written so far has been flushed; before the first one the\n"
        "benchmark waits until the files deleted earlier have aged (see `SettleFileSystem`).\n\n";
  t.J1 = run.Sec("batch/j1");
  t.J2 = run.Sec("batch/j2");
  const double cp = run.Sec("batch/cp");
  md << "| what | time | per drawing |\n|---|---:|---:|\n";
  md << "| `-j 1` | " << FormatSeconds(t.J1) << " | " << FormatSeconds(t.J1 / files) << " |\n";
  md << "| `-j 2` | " << FormatSeconds(t.J2) << " | " << FormatSeconds(t.J2 / files) << " |\n";
  md << "| `cp -r` | " << FormatSeconds(cp) << " | " << FormatSeconds(cp / files) << " |\n";
  md << "| speed-up of `-j 2` over `-j 1` | " << Fixed(t.J1 / t.J2, 2) << " | |\n";
  md << "| `-j 1` against `cp -r` | " << Fixed(t.J1 / cp, 1) << " | |\n";
}

void WriteMemory(std::ostringstream& md, const TRun& run, TTargetFigures& t) {
  md << "\n## Peak memory of one conversion\n\n";
  md << "Maximum resident set of a fresh process that loads and saves one drawing (VmHWM); a process\n"
        "that fails at once peaks at " << bench::FormatBytes(static_cast<std::uint64_t>(run.IdleKb) << 10) << ".\n\n";
  md << "| drawing | size | peak memory | peak / size |\n|---|---:|---:|---:|\n";
  for (const auto& m : run.Memory) {
    const double r = static_cast<double>(m.PeakKb) * 1024.0 / static_cast<double>(m.Size);
    md << "| " << m.Label << (m.Ok ? "" : " (failed)") << " | " << bench::FormatBytes(m.Size) << " | "
       << bench::FormatBytes(static_cast<std::uint64_t>(m.PeakKb) << 10) << " | " << Fixed(r, 2) << " |\n";
    if (m.Label == "JWW 7.00 (large)") t.BigJwwMem = r;
    if (m.Label == "JWW 7.00, plan mix (large)") t.PlanMem = r;
    if (m.Label.find("1 MB bound image") != std::string::npos) t.ImageSmallKb = static_cast<double>(m.PeakKb);
    if (m.Label.find("large bound image") != std::string::npos) t.ImageBigKb = static_cast<double>(m.PeakKb);
  }
}

void WriteTargets(std::ostringstream& md, const TRun& run, TTargetFigures& t) {
  md << "\n## Targets\n\n| target | figure | met |\n|---|---:|---|\n";
  md << "| load + save of the large JWW at most 3 × the durable copy | " << Fixed(t.Ratio["jww700-big.jww"], 2) << " | "
     << Mark(t.Ratio["jww700-big.jww"] <= 3.0) << " |\n";
  md << "| load + save of the large JWC at most 3 × the durable copy | " << Fixed(t.Ratio["jwc-big.jwc"], 2) << " | "
     << Mark(t.Ratio["jwc-big.jwc"] <= 3.0) << " |\n";
  md << "| cost per MB of the small and the large JWW differs by less than 30 % (wall-clock; in processor time "
     << Fixed(t.CpuPerMbDiff, 1) << " %; the durable copy's own differs by " << Fixed(t.CopyPerMbDiff, 1) << " %) | "
     << Fixed(t.PerMbDiff, 1) << " % | " << Mark(t.PerMbDiff < 30.0) << " |\n";
  md << "| peak memory of the large JWW below 2.5 × its size | " << Fixed(t.BigJwwMem, 2) << " | "
     << Mark(t.BigJwwMem > 0 && t.BigJwwMem < 2.5) << " |\n";
  md << "| memory independent of the bound image's size (large against 1 MB image) | "
     << Fixed(t.ImageBigKb / std::max(1.0, t.ImageSmallKb), 2) << " × | "
     << Mark(t.ImageBigKb > 0 && t.ImageBigKb < t.ImageSmallKb * 1.2 + 4096) << " |\n";
  md << "| load + save of the plan drawing at most 2 × the durable copy (median of " << run.O.Pairs
     << " alternating pairs) | " << Fixed(t.PlanRatio, 2) << " | " << Mark(t.PlanRatio > 0 && t.PlanRatio <= 2.0)
     << " |\n";
  md << "| peak memory of the plan drawing at most 1.3 × its size | " << Fixed(t.PlanMem, 2) << " | "
     << Mark(t.PlanMem > 0 && t.PlanMem <= 1.3) << " |\n";
  md << "| listing at most 4 × reading the first 16 KB | " << Fixed(t.List / t.Head, 2) << " | "
     << Mark(t.List / t.Head <= 4.0) << " |\n";
  const TPairs& listing = run.ListingPairs;
  md << "| listing (`ListFileRows`) at most 1.5 × reading the first 16 KB (median of alternating pairs) | "
     << Fixed(listing.Ratio(), 2) << " | " << Mark(listing.Ratio() > 0 && listing.Ratio() <= 1.5) << " |\n";
  md << "| `-j 2` at least 1.6 × as fast as `-j 1` | " << Fixed(t.J1 / t.J2, 2) << " | " << Mark(t.J1 / t.J2 >= 1.6)
     << " |\n";
}

std::string ResultsTable(const TRun& run) {
  std::ostringstream md;
  TTargetFigures targets;
  WriteMachine(md, run);
  WriteLoadSave(md, run, targets);
  WriteConversionPairs(md, run, targets);
  WriteListing(md, run, targets);
  WriteBatches(md, run, targets);
  WriteMemory(md, run, targets);
  WriteTargets(md, run, targets);
  return md.str();
}

// The table into the results file; the notes written by hand at the end of the file (from a
// "## Notes" heading on) stay.
bool SaveResults(const fs::path& results, const std::string& table) {
  const std::string notes = bench::ResultsTail(results, "## Notes");
  std::ofstream file(results);
  file << table << notes;
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 5 || argc == 6) && std::string(argv[1]) == "--convert-one") return ConvertOneChild(argc, argv);

  TRun run;
  TOptions& o = run.O;
  std::vector<char*> rest{argv[0]};
  ParseOptions(argc, argv, o, rest);
  if (o.Data.empty()) {
    std::fprintf(stderr, "Usage: veltrano-bench --data DIR [--results FILE] [--cli PATH] [sizes] [benchmark flags]\n");
    return 2;
  }
  if (!o.Cli.empty() && !fs::exists(o.Cli)) o.Cli.clear();
  o.Data = fs::absolute(o.Data);
  run.LoadBefore = LoadAverage();
  PrepareData(o);
  if (o.PrepareOnly) return 0;

  run.Out = o.Data / "out";
  run.Work = o.Data / "work";
  FreshFolder(run.Out);
  FreshFolder(run.Work);
  run.Drawings = DrawingsOf(o);

  RegisterConversions(run);
  RegisterListing(run);
  RegisterBatches(run);
  int bargc = static_cast<int>(rest.size());
  benchmark::Initialize(&bargc, rest.data());
  benchmark::RunSpecifiedBenchmarks(&run.Collector);

  MeasureConversionPairs(run);
  MeasureListingPairs(run);
  MeasurePeakMemory(run);
  run.LoadAfter = LoadAverage();

  fs::remove_all(run.Out);
  fs::remove_all(run.Work);
  fs::remove_all(run.BatchOutAll);

  const std::string table = ResultsTable(run);
  std::fputs(table.c_str(), stdout);
  if (!o.Results.empty() && !SaveResults(o.Results, table)) {
    std::fprintf(stderr, "veltrano-bench: cannot write %s\n", o.Results.c_str());
    return 1;
  }
  return 0;
}
