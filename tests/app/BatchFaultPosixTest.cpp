// Faults part way through a batch where the test needs the POSIX system itself: a disk that
// fills up (a file-size limit, a small mounted file system), a destination made read-only
// and a source made unreadable (file modes, applied to an unprivileged user).
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "BatchFaultFixture.h"
#include "JwwDrawingBytes.h"
#include "TestKit.h"
#include "app/BatchConvert.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::testkit;
using namespace veltrano::batchtest;

namespace {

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

// The disk fills up at every stage of the batch: during a backup copy, inside a header,
// inside the entity list, at the very end. Each threshold is a fresh batch.
TEST_F(BatchFault, FullDiskAtEveryStageLosesNothing) {
  const std::int64_t thresholds[] = {0, 1, 30, 200, 800, 2000, 4000, 6000, 9000, 15000, 1 << 20};
  for (const std::int64_t limit : thresholds) {
    SCOPED_TRACE("fails after " + std::to_string(limit) + " bytes");
    files.clear();
    TTempDir fresh;
    destFolder = fresh.NativeFile("dest");
    ASSERT_TRUE(MakeFolderAt(destFolder));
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
// The large drawing does not fit, and as it was never complete the file it would have
// replaced is not backed up either; the smaller drawing after it still fits, so the failed
// write gave its room back.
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
  EXPECT_FALSE(report.Files[0].BackedUp);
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
  // The folder takes no more changes, so the batch's lock stays too: a later batch takes it
  // over, its process having ended.
  EXPECT_TRUE(NativeExists(dest + "/.veltrano.lock"));
  ::unlink((dest + "/.veltrano.lock").c_str());
  ExpectSoundAftermath(report);
  EXPECT_EQ(report.Files[0].Outcome, TFileOutcome::Converted);
  for (int k = 1; k < 4; ++k) EXPECT_EQ(report.Files[k].Outcome, TFileOutcome::Failed) << k;
  EXPECT_FALSE(NativeExists(BakOf("b.jww")));
}

// While the first file is converted, the third source is made unreadable: it fails with a
// reason, the others are converted.
TEST_F(BatchFaultUnprivileged, SourceMadeUnreadablePartWay) {
  AddTheUsualFour();
  const std::string third = Ref("c.jwc");
  window.onFileStart = [&](int k) {
    if (k == 0) ::chmod(third.c_str(), 0);
  };
  const TUnprivilegedRun run = RunUnprivileged();
  if (!run.ran) GTEST_SKIP() << "cannot run the batch as a user to whom file modes apply";
  TBatchReport report = ReportFrom(run, files);
  for (std::size_t k = 0; k < report.Files.size(); ++k) report.Files[k].BackedUp = backedUpFlags[k];
  ::chmod(third.c_str(), 0644);
  ExpectSoundAftermath(report);
  EXPECT_EQ(report.Files[0].Outcome, TFileOutcome::Converted);
  EXPECT_EQ(report.Files[1].Outcome, TFileOutcome::Converted);
  EXPECT_EQ(report.Files[2].Outcome, TFileOutcome::Failed);
  EXPECT_EQ(report.Files[3].Outcome, TFileOutcome::Converted);
  EXPECT_EQ(ReasonText(report.Files[2].Reason), u"ファイルを開けませんでした。（Permission denied）");
}

}  // namespace
