// Faults part way through a batch: a full destination, a destination made read-only, sources
// that vanish or cannot be read. Whatever happens, no drawing name holds a partial file, no
// temporary file is left behind, every source keeps its bytes, every file that was replaced
// survives as ".BAK", and every failure is reported.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "JwwDrawingBytes.h"
#include "JwcFileBuilder.h"
#include "TestKit.h"
#include "app/BatchConvert.h"
#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "util/BinaryStream.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::testkit;

namespace {

// Collects what the batch shows, and lets a test act when a file's conversion begins.
class TFaultWindow : public IConvertWindow {
 public:
  void ShowMessage(const Text& m) override { messages.push_back(m); }
  void SetStatusText(const Text&) override {}
  void FocusDestinationButton() override {}
  void FileStarted(const Text&) override {
    if (onFileStart) onFileStart(started++);
  }
  std::vector<Text> messages;
  std::function<void(int)> onFileStart;  // with the 0-based number of the file begun
  int started = 0;
};

// A large drawing: the header and `lines` lines, all built from the file layout.
TBytes LargeDrawing(std::int32_t v, std::uint32_t lines) {
  TByteBuilder b;
  b.Bytes(BuildHeader(MakeHeaderSample(v)).bytes);
  TArchiveBytes arc(static_cast<std::uint16_t>(v));
  PutCount(b, lines);
  const TAttrVals att{0, 1, 2, 0, 3, 1, 0};
  for (std::uint32_t i = 0; i < lines; ++i) {
    arc.Tag(b, "CDataSen");
    PutLine(b, v, {att, 0, 0, static_cast<double>(i), 1});
  }
  PutCount(b, 0);
  if (v >= 700) b.I32(0);
  return b.Get();
}

TBytes OldBytes(const std::string& what) {
  const std::string text = "an older file in the destination: " + what;
  return TBytes(text.begin(), text.end());
}

struct TSourceFile {
  std::string name;
  TBytes bytes;
  bool existsInDest = false;  // the destination already holds a file of this name
};

// The folders of one batch: sources in ref/, the destination dest/, images in work/.
class BatchFault : public ::testing::Test {
 protected:
  void SetUp() override {
    ::mkdir(root.NativeFile("ref").c_str(), 0755);
    ::mkdir(root.NativeFile("dest").c_str(), 0755);
    ::mkdir(root.NativeFile("work").c_str(), 0700);
    ResetConversionSettings(settings);
    settings.GroupNames[0] = u"1F";
    settings.LayerNames[1] = u"walls";
  }

  std::string Ref(const std::string& name) const { return root.NativeFile("ref/" + name); }
  std::string Dest(const std::string& name) const { return root.NativeFile("dest/" + name); }
  Text DestFolder() const { return FromUtf8(destFolder.empty() ? root.NativeFile("dest") : destFolder); }

  void Add(const std::string& name, const TBytes& bytes, bool existsInDest = false) {
    files.push_back({name, bytes, existsInDest});
    WriteFileBytes(Ref(name), bytes);
    if (existsInDest) WriteFileBytes(DestOf(name), OldBytes(name));
  }
  std::string DestOf(const std::string& name) const { return NativePath(JoinPath(DestFolder(), FromUtf8(name))); }
  std::string BakOf(const std::string& name) const {
    return NativePath(ChangeExtOf(JoinPath(DestFolder(), FromUtf8(name)), u".BAK"));
  }

  // The usual four: two new drawings and two that replace files in the destination.
  void AddTheUsualFour() {
    Add("a.jww", SmallDrawing(700));
    Add("b.jww", SmallDrawing(420), true);
    Add("c.jwc", JwcDrawingOfEveryKind().Build(), true);
    Add("d.jww", SmallDrawing(230));
  }

  TBatchReport Run() {
    std::vector<TBatchItem> items;
    for (const auto& f : files) items.push_back({FromUtf8(Ref(f.name)), FromUtf8(f.name)});
    return ConvertBatch(window, settings, root.File(u"work"), {root.File(u"ref")}, DestFolder(), items);
  }

  // What every fault must leave. `deleted` names sources the test itself removed.
  void ExpectSoundAftermath(const TBatchReport& report, const std::vector<std::string>& deleted = {}) {
    ASSERT_FALSE(report.Refused);
    ASSERT_EQ(report.Files.size(), files.size());
    int failed = 0;
    for (std::size_t k = 0; k < files.size(); ++k) {
      const TSourceFile& f = files[k];
      const TFileReport& r = report.Files[k];
      SCOPED_TRACE(f.name);
      const bool wasDeleted = std::find(deleted.begin(), deleted.end(), f.name) != deleted.end();
      if (!wasDeleted) {
        EXPECT_SAME_BYTES(ReadFileBytes(Ref(f.name)), f.bytes);
      }
      if (r.Outcome == TFileOutcome::Converted) {
        // A whole drawing that loads, under its own name.
        const Text dest = FromUtf8(DestOf(f.name));
        bool loads = false;
        if (LowerExtOf(dest) == u".jww") {
          TJwwData jww;
          loads = jww.FileIn(dest) && jww.EntLgrp[0].aStrGLayName == u"1F";
          TFileConverter::JwwDataFree(jww);
        } else {
          TJwcData jwc;
          loads = jwc.FileIn(dest) && jwc.EntLgrp[0].name == u"1F";
        }
        EXPECT_TRUE(loads);
        if (f.existsInDest) {
          EXPECT_TRUE(r.BackedUp);
          EXPECT_SAME_BYTES(ReadFileBytes(BakOf(f.name)), OldBytes(f.name));
        }
      } else {
        ++failed;
        EXPECT_EQ(r.Outcome, TFileOutcome::Failed);
        EXPECT_FALSE(r.Reason.empty());
        // What was there before is still there; nothing took the name otherwise.
        if (f.existsInDest) {
          EXPECT_SAME_BYTES(ReadFileBytes(DestOf(f.name)), OldBytes(f.name));
        } else {
          EXPECT_FALSE(NativeExists(DestOf(f.name)));
        }
        if (r.BackedUp) {
          EXPECT_SAME_BYTES(ReadFileBytes(BakOf(f.name)), OldBytes(f.name));
        }
      }
    }
    EXPECT_EQ(report.FailedCount(), failed);
    if (failed > 0) {
      ASSERT_FALSE(window.messages.empty());
      EXPECT_EQ(window.messages.back(), FailureSummaryText(report));
    }
    // Only drawings and their backups in the destination; the work folder is empty again.
    for (const TFileField& e : ListFolder(DestFolder(), u"*")) {
      const std::string name = ToUtf8(e.name);
      bool known = false;
      for (const auto& f : files) known = known || name == f.name || DestOf(name) == BakOf(f.name);
      EXPECT_TRUE(known) << "left in the destination: " << name;
    }
    EXPECT_TRUE(ListFolder(root.File(u"work"), u"*").empty());
  }

  TTempDir root;
  std::string destFolder;  // when not root/dest
  TConvertSettings settings;
  TFaultWindow window;
  std::vector<TSourceFile> files;
};

// The disk fills up at every stage of the batch: during a backup copy, inside a header,
// inside the entity list, at the very end. Each threshold is a fresh batch.
TEST_F(BatchFault, FullDiskAtEveryStageLosesNothing) {
  const std::int64_t thresholds[] = {0, 1, 30, 200, 800, 2000, 4000, 6000, 9000, 15000, 1 << 20};
  for (const std::int64_t limit : thresholds) {
    SCOPED_TRACE("fails after " + std::to_string(limit) + " bytes");
    files.clear();
    TTempDir fresh;
    destFolder = fresh.NativeFile("dest");
    ::mkdir(destFolder.c_str(), 0755);
    window = TFaultWindow();
    AddTheUsualFour();
    TBatchReport report;
    {
      TFileSizeLimit full(static_cast<std::uint64_t>(limit));
      ASSERT_TRUE(full.Active());
      report = Run();
    }
    ExpectSoundAftermath(report);
    if (limit == 0) {
      EXPECT_EQ(report.Converted, 0);
    }
    if (limit == (1 << 20)) {
      EXPECT_EQ(report.Converted, 4);
    }
  }
}

// A real file system that runs out of room: a small memory file system mounted for the test.
// The large drawing does not fit, its backup does; the smaller drawing after it still fits,
// so the failed write gave its room back.
TEST_F(BatchFault, SizeLimitedFileSystem) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a size-limited file system needs root; the injected full disk covers this";
  const std::string mountPoint = root.NativeFile("small");
  ::mkdir(mountPoint.c_str(), 0755);
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=160k") != 0)
    GTEST_SKIP() << "cannot mount a size-limited tmpfs here (" << std::strerror(errno) << ")";
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{mountPoint};
  destFolder = mountPoint;
  Add("big.jww", LargeDrawing(700, 4000), true);  // some 200 KB
  Add("small.jww", SmallDrawing(600));
  const TBatchReport report = Run();
  ExpectSoundAftermath(report);
  EXPECT_EQ(report.Files[0].Outcome, TFileOutcome::Failed);
  EXPECT_TRUE(report.Files[0].BackedUp);
  EXPECT_EQ(report.Files[1].Outcome, TFileOutcome::Converted);
}

// Gives every folder and file of the test to "nobody", who runs the batch when the test
// runs as root, so that file modes apply.
void HandToNobody(const std::string& path) {
  if (::geteuid() != 0) return;
  ::chmod(path.c_str(), 0755);
  for (const char* sub : {"", "/ref", "/dest", "/work"}) {
    const std::string folder = path + sub;
    if (::chown(folder.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown " << folder;
    for (const TFileField& e : ListFolder(FromUtf8(folder), u"*"))
      if (::chown((folder + "/" + ToUtf8(e.name)).c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown";
  }
}

// Runs the batch as a user to whom file modes apply and brings its report back through a
// file (the batch may run in a child process).
struct TUnprivilegedRun {
  bool ran = false;
  std::vector<TFileOutcome> outcomes;
  std::vector<TFailReason> reasons;
};

TBatchReport ReportFrom(const TUnprivilegedRun& run, const std::vector<TSourceFile>& files) {
  TBatchReport report;
  for (std::size_t k = 0; k < run.outcomes.size(); ++k) {
    TFileReport f;
    f.Name = FromUtf8(files[k].name);
    f.Outcome = run.outcomes[k];
    f.Reason = run.reasons[k];
    report.Files.push_back(f);
  }
  return report;
}

// One line per text in the report file: line ends written as "\r" and "\n".
std::string OneLine(const Text& text) {
  std::string out;
  for (char c : ToUtf8(text)) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

Text FromOneLine(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      const char c = line[++i];
      out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    } else {
      out += line[i];
    }
  }
  return FromUtf8(out);
}

class BatchFaultUnprivileged : public BatchFault {
 protected:
  TUnprivilegedRun RunUnprivileged() {
    HandToNobody(root.Native());
    const std::string log = root.NativeFile("work/.report");
    const auto result = AsUnprivilegedUser([&] {
      const TBatchReport report = Run();
      std::ofstream out(log, std::ios::binary);
      for (const auto& f : report.Files) {
        bool backedUp = f.BackedUp;
        out << static_cast<int>(f.Outcome) << ' ' << backedUp << ' ' << static_cast<int>(f.Reason.Kind) << ' '
            << OneLine(f.Reason.Detail) << '\n';
      }
      for (const auto& m : window.messages) out << "message " << OneLine(m) << '\n';
      return static_cast<bool>(out);
    });
    TUnprivilegedRun run;
    if (!result.has_value() || !*result) return run;
    std::ifstream in(log, std::ios::binary);
    std::string line;
    window.messages.clear();
    while (std::getline(in, line)) {
      if (line.rfind("message ", 0) == 0) {
        window.messages.push_back(FromOneLine(line.substr(8)));
        continue;
      }
      std::istringstream fields(line);
      int outcome = 0, backedUp = 0, kind = 0;
      fields >> outcome >> backedUp >> kind;
      std::string detail;
      std::getline(fields, detail);
      run.outcomes.push_back(static_cast<TFileOutcome>(outcome));
      run.reasons.push_back({static_cast<TFailKind>(kind), FromOneLine(detail.empty() ? detail : detail.substr(1))});
      backedUpFlags.push_back(backedUp != 0);
    }
    ::unlink(log.c_str());
    run.ran = run.outcomes.size() == files.size();
    return run;
  }
  std::vector<bool> backedUpFlags;
};

// The destination turns read-only while the second file is being converted: its backup
// cannot be made, so it is not converted; neither can the files after it be written.
TEST_F(BatchFaultUnprivileged, DestinationMadeReadOnlyPartWay) {
  AddTheUsualFour();
  const std::string dest = root.NativeFile("dest");
  window.onFileStart = [&](int k) {
    if (k == 1) ::chmod(dest.c_str(), 0555);
  };
  const TUnprivilegedRun run = RunUnprivileged();
  if (!run.ran) GTEST_SKIP() << "cannot run the batch as a user to whom file modes apply";
  TBatchReport report = ReportFrom(run, files);
  for (std::size_t k = 0; k < report.Files.size(); ++k) report.Files[k].BackedUp = backedUpFlags[k];
  ExpectSoundAftermath(report);
  EXPECT_EQ(report.Files[0].Outcome, TFileOutcome::Converted);
  for (int k = 1; k < 4; ++k) EXPECT_EQ(report.Files[k].Outcome, TFileOutcome::Failed) << k;
  EXPECT_FALSE(NativeExists(BakOf("b.jww")));
}

// While the first file is converted, the second source is deleted and the third made
// unreadable: both fail with a reason, the others are converted.
TEST_F(BatchFaultUnprivileged, SourcesDeletedOrUnreadablePartWay) {
  AddTheUsualFour();
  const std::string second = Ref("b.jww"), third = Ref("c.jwc");
  window.onFileStart = [&](int k) {
    if (k != 0) return;
    ::unlink(second.c_str());
    ::chmod(third.c_str(), 0);
  };
  const TUnprivilegedRun run = RunUnprivileged();
  if (!run.ran) GTEST_SKIP() << "cannot run the batch as a user to whom file modes apply";
  TBatchReport report = ReportFrom(run, files);
  for (std::size_t k = 0; k < report.Files.size(); ++k) report.Files[k].BackedUp = backedUpFlags[k];
  ::chmod(third.c_str(), 0644);
  ExpectSoundAftermath(report, {"b.jww"});
  EXPECT_FALSE(NativeExists(second));
  EXPECT_EQ(report.Files[0].Outcome, TFileOutcome::Converted);
  EXPECT_EQ(report.Files[1].Outcome, TFileOutcome::Failed);
  EXPECT_EQ(report.Files[2].Outcome, TFileOutcome::Failed);
  EXPECT_EQ(report.Files[3].Outcome, TFileOutcome::Converted);
  EXPECT_EQ(ReasonText(report.Files[1].Reason), u"ファイルを開けませんでした。（No such file or directory）");
  EXPECT_EQ(ReasonText(report.Files[2].Reason), u"ファイルを開けませんでした。（Permission denied）");
}

}  // namespace
