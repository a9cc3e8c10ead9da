// A batch for a window: no box per file, and a destination that refuses files stops it.
#include <algorithm>
#include <filesystem>

#include "BatchConvertFixture.h"
#include "jww/JwwUnit.h"
#include "util/Platform.h"

namespace veltrano::batchtest {
namespace {

// Without Messages a failed file shows up only in the report, and with StopOnDestinationFault the
// files after a destination fault end as NotReached instead of Failed one by one.
constexpr TBatchOptions kForWindow{.Messages = false, .StopOnDestinationFault = true};

class BatchForWindow : public Batch {
 protected:
  void SourceFour() {
    Source("a.jww", SmallDrawing(600));
    Source("b.jww", SmallDrawing(700));
    Source("c.jwc", SmallJwc().Build());
    Source("d.jww", SmallDrawing(420));
  }
  // Plans first, so that the destination can be taken away between the plan and the run.
  TBatchPlan Plan(const std::vector<Text>& names) {
    // Each item pairs the full source path with the bare file name. The plan has to be made while
    // the destination still exists.
    std::vector<TBatchItem> items;
    for (const auto& n : names) items.push_back({JoinPath(RefFolder(), n), n});
    return PlanBatch({RefFolder()}, DestFolder(), items);
  }
  TBatchReport RunPlan(const TBatchPlan& plan) { return RunBatch(window, plan, settings, root.File(u"work"), kForWindow); }
  void MoveDestinationAway() {
    // A rename rather than a removal: the old path stops existing, yet files already converted can
    // still be examined under moved/. This overload throws if the rename fails.
    std::filesystem::rename(platform::FsPath(DestFolder()), platform::FsPath(root.File(u"moved")));
  }
};

TEST_F(BatchForWindow, NoBoxAtAllTheReportHoldsTheSkippedFilesWithTheirReason) {
  Source("a.jww", SmallDrawing(600));
  // Three bytes of content are enough, because these four are turned down by their extension.
  for (const char* name : {"p.jws", "q.JWK", "a.BAK", "note.txt"}) Source(name, {1, 2, 3});
  // The extension is supported but the content is no drawing, so this one counts as Failed: 1
  // converted + 4 unsupported + 1 failed = 6 files.
  Source("bad.jww", {'n', 'o', 't'});
  const TBatchReport report = Run({u"a.jww", u"p.jws", u"q.JWK", u"a.BAK", u"note.txt", u"bad.jww"}, {}, kForWindow);
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(window.statuses.back(), u"1個のファイルを変換しました。");
  EXPECT_EQ(report.Converted, 1);
  EXPECT_EQ(report.UnsupportedCount(), 4);
  EXPECT_EQ(report.FailedCount(), 1);
  EXPECT_FALSE(report.DestinationFailed);
  EXPECT_EQ(ReasonText(report.Files[1].Reason), u"このファイル拡張子（種類）の変換には対応していません。（拡張子：.jws）");
  // Files keeps the order of the names given, so index 3 is a.BAK; the reason shows its extension
  // in lower case.
  EXPECT_EQ(ReasonText(report.Files[3].Reason), u"このファイル拡張子（種類）の変換には対応していません。（拡張子：.bak）");
  // The probe of the destination leaves nothing behind.
  EXPECT_EQ(FolderEntries(root.NativeFile("dest")), std::vector<std::string>{"a.jww"});
}

TEST_F(BatchForWindow, ADestinationGoneBeforeTheFirstFileStopsTheBatchBeforeAnyFile) {
  SourceFour();
  // An unsupported file keeps that outcome even when the destination is gone, so of the five files
  // only the four drawings are NotReached.
  Source("n.txt", {1});
  const TBatchPlan plan = Plan({u"a.jww", u"n.txt", u"b.jww", u"c.jwc", u"d.jww"});
  ASSERT_FALSE(plan.Refused());
  MoveDestinationAway();
  const TBatchReport report = RunPlan(plan);
  EXPECT_TRUE(report.DestinationFailed);
  EXPECT_TRUE(report.Stopped);
  EXPECT_TRUE(window.started.empty()) << "no file was begun";
  EXPECT_EQ(report.NotReachedCount(), 4);
  EXPECT_EQ(report.FailedCount(), 0);
  EXPECT_EQ(report.Files[1].Outcome, TFileOutcome::Unsupported);
  EXPECT_EQ(ReasonText(report.Files[0].Reason), u"保存先フォルダに書き込めなくなったため、変換しませんでした。");
  EXPECT_TRUE(window.messages.empty());
  // The run must not make the missing folder again.
  EXPECT_FALSE(IsFolder(DestFolder()));
}

TEST_F(BatchForWindow, ADestinationThatGoesPartWayFailsThatFileAndStopsTheRest) {
  SourceFour();
  class TMovingWindow : public TRecordingWindow {
   public:
    std::function<void()> onSecond;
    void FileStarted(const Text& source) override {
      TRecordingWindow::FileStarted(source);
      if (started.size() == 2) onSecond();
    }
  } moving;
  moving.onSecond = [&] { MoveDestinationAway(); };
  const TBatchReport report =
      RunBatch(moving, Plan({u"a.jww", u"b.jww", u"c.jwc", u"d.jww"}), settings, root.File(u"work"), kForWindow);
  EXPECT_EQ(moving.started.size(), 2u) << "nothing begun after the failure";
  EXPECT_EQ(report.Files[0].Outcome, TFileOutcome::Converted);
  EXPECT_EQ(report.Files[1].Outcome, TFileOutcome::Failed);
  EXPECT_EQ(report.Files[1].Reason.Kind, TFailKind::CannotWrite);
  for (int k : {2, 3}) {
    EXPECT_EQ(report.Files[k].Outcome, TFileOutcome::NotReached) << k;
    EXPECT_EQ(report.Files[k].Reason.Kind, TFailKind::DestinationFailed) << k;
  }
  EXPECT_TRUE(report.DestinationFailed);
  // The file converted before is whole where the folder went.
  TJwwData out;
  EXPECT_TRUE(out.FileIn(root.File(u"moved/a.jww")));
  // POSIX removes the batch's lock through the folder it holds open, wherever the folder
  // went; Windows by its path, so there it stays in the moved folder (where a later batch of
  // this process, or any batch once the process has ended, takes it over).
  std::vector<std::string> left = FolderEntries(root.NativeFile("moved"));
  if (platform::IsWindows()) std::erase(left, ".veltrano.lock");
  EXPECT_EQ(left, std::vector<std::string>{"a.jww"});
}

TEST_F(BatchForWindow, AFileThatFailsForItsOwnReasonDoesNotStopTheBatch) {
  Source("a.jww", SmallDrawing(600));
  Source("bad.jww", {'n', 'o', 't'});
  Source("c.jwc", SmallJwc().Build());
  // The bad file goes first, so the two conversions after it prove that the batch went on.
  const TBatchReport report = Run({u"bad.jww", u"a.jww", u"c.jwc"}, {}, kForWindow);
  EXPECT_FALSE(report.DestinationFailed);
  EXPECT_EQ(report.Converted, 2);
  EXPECT_EQ(report.FailedCount(), 1);
}

// A killed run leaves its partial files under hidden temporary names; the next batch into the
// folder removes those whose process is gone, and no other file, and counts them.
TEST_F(BatchForWindow, TemporaryFilesOfAProcessThatIsGoneAreRemovedByTheNextBatch) {
#ifdef _WIN32
  // Under Wine the made-up id of an ended process is not taken as ended; a Windows form of this
  // test needs a process that really ran and ended.
  GTEST_SKIP() << "needs the id of a process that has ended";
#endif
  Source("a.jww", SmallDrawing(700));
  const std::string self = std::to_string(platform::CurrentProcessId());
  const std::vector<std::string> gone = {".~a.jww.99999999.0.tmp", ".~plan.v2.jww.99999999.12.tmp"};
  const std::vector<std::string> kept = {".~a.jww." + self + ".5.tmp",  // this process's own
                                         ".~a.jww.x9.0.tmp", ".~odd.tmp", "keep.tmp", "a.99999999.0.tmp"};
  for (const auto& names : {gone, kept})
    for (const std::string& name : names) WriteFileBytes(root.NativeFile("dest/" + name), {1, 2});
  std::vector<std::string> expected = kept;
  expected.push_back("a.jww");
  std::sort(expected.begin(), expected.end());

  const TBatchReport dry = Run({u"a.jww"}, {}, {.DryRun = true});
  EXPECT_EQ(dry.TemporariesRemoved, 0) << "a dry run writes and removes nothing";
  EXPECT_EQ(FolderEntries(root.NativeFile("dest")).size(), gone.size() + kept.size());

  const TBatchReport report = Run({u"a.jww"}, {}, kForWindow);
  EXPECT_EQ(report.Converted, 1);
  EXPECT_EQ(report.TemporariesRemoved, 2);
  EXPECT_EQ(FolderEntries(root.NativeFile("dest")), expected);
  EXPECT_EQ(BatchCountsText(report, TLanguage::English),
            u"Converted: 1, unchanged: 0, skipped: 0, failed: 0, not reached: 0. "
            u"2 temporary files left by an interrupted conversion removed.");
}

}  // namespace
}  // namespace veltrano::batchtest
