// The plan of a batch refuses a source that lies in the destination folder, however the two
// paths are spelled: its converted copy would replace it under the same name.
#include <filesystem>

#include "BatchConvertFixture.h"
#include "text/ProgramTexts.h"
#include "util/Platform.h"

namespace veltrano::batchtest {
namespace {

using BatchPlan = Batch;

// Runs one table of spellings through PlanBatch alone, with no conversion. The files and the
// folder "sub" are put on disk first, so that paths through them name real entries.
TEST_F(BatchPlan, ASourceInTheDestinationFolderRefusesTheWholeBatch) {
  Source("a.jww", SmallDrawing(600));
  const TBytes inDest = SmallDrawing(700);
  WriteFileBytes(Dest("b.jww"), inDest);
  ASSERT_TRUE(MakeFolderAt(Dest("sub")));
  WriteFileBytes(Dest("sub/c.jww"), inDest);
  const Text dest = DestFolder(), withSep = IncludeTrailingSeparator(dest), sep(1, platform::PreferredSeparator());
  // The harmless item: it comes from outside the destination, so in a mixed case the refusal must
  // come from the other item, whether that stands before or after it.
  const TBatchItem fromRef{JoinPath(RefFolder(), u"a.jww"), u"a.jww"};

  struct TCase {
    const char* What;
    std::vector<Text> References;
    Text Dest;
    std::vector<TBatchItem> Items;
    bool Refused;
  };
  // With "dest" as the destination, "dest/./b.jww" and "dest/sub/../b.jww" both name dest/b.jww,
  // so comparing the paths as plain text would miss them. The source's folder decides, not the
  // target name or the file type: "renamed.jww" would not overwrite b.jww, and notes.txt is never
  // created here, yet both are refused.
  const TCase cases[] = {
      {"in the destination", {RefFolder()}, dest, {fromRef, {withSep + u"b.jww", u"b.jww"}}, true},
      {"first of the list", {RefFolder()}, dest, {{withSep + u"b.jww", u"b.jww"}, fromRef}, true},
      {"no reference folder given", {}, dest, {{withSep + u"b.jww", u"b.jww"}}, true},
      {"destination with its separator", {RefFolder()}, withSep, {fromRef, {withSep + u"b.jww", u"b.jww"}}, true},
      {"source through \".\"", {RefFolder()}, dest, {{withSep + u"." + sep + u"b.jww", u"b.jww"}}, true},
      {"source through its subfolder and \"..\"",
       {RefFolder()},
       dest,
       {{withSep + u"sub" + sep + u".." + sep + u"b.jww",
         u"b.jww"}},
       true},
      {"under another name", {RefFolder()}, dest, {{withSep + u"b.jww", u"renamed.jww"}}, true},
      {"not a drawing", {RefFolder()}, dest, {{withSep + u"notes.txt", u"notes.txt"}}, true},
      // Below the destination is not in it: the copy goes beside the subfolder.
      {"in a subfolder of the destination", {RefFolder()}, dest, {fromRef, {withSep + u"sub" + sep + u"c.jww", u"c.jww"}}, false},
      {"from the reference folder only", {RefFolder()}, dest, {fromRef}, false},
  };
  for (const TCase& c : cases) {
    const TBatchPlan plan = PlanBatch(c.References, c.Dest, c.Items);
    EXPECT_EQ(plan.Refused(), c.Refused) << c.What;
    // The checks below describe a refused plan only; an accepted one keeps its files and has no
    // refusal to compare.
    if (!c.Refused) continue;
    EXPECT_EQ(plan.Refusal, TTextId::SameAsReference) << c.What;
    EXPECT_TRUE(plan.Files.empty()) << c.What << ": nothing of a refused plan may run";
    EXPECT_EQ(plan.Drawings(), 0) << c.What;
  }
}

// The bare name "b.jww" has no folder part to compare, so it lies in the destination only by way
// of the current folder.
TEST_F(BatchPlan, ARelativeSourceInTheDestinationIsRefusedToo) {
  WriteFileBytes(Dest("b.jww"), SmallDrawing(600));
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(platform::FsPath(DestFolder()));
  const TBatchPlan plan = PlanBatch({RefFolder()}, DestFolder(), {{u"b.jww", u"b.jww"}});
  // The current folder belongs to the whole process, so it is put back before the checks;
  // otherwise later tests would resolve relative paths inside this test's folder.
  std::filesystem::current_path(before);
  EXPECT_TRUE(plan.Refused());
  EXPECT_EQ(plan.Refusal, TTextId::SameAsReference);
  EXPECT_TRUE(plan.Files.empty());
}

// The whole batch, as a front end runs it: the refusal is said, and nothing is written,
// not even for the files that came from elsewhere.
TEST_F(BatchPlan, ARefusedBatchConvertsNothingAndLeavesTheDestinationAsItWas) {
  Source("a.jww", SmallDrawing(600));
  const TBytes inDest = SmallDrawing(700);
  WriteFileBytes(Dest("b.jww"), inDest);
  // A write time far in the past makes a rewrite show even if it left the same bytes.
  SetTimes(Dest("b.jww"), 1400000000, 1300000000);
  const TFileState before = StateOf(Dest("b.jww"));
  // The acceptable file comes first: a batch that checked each file only on reaching it would
  // already have written a.jww.
  const std::vector<TBatchItem> items = {{JoinPath(RefFolder(), u"a.jww"), u"a.jww"},
                                         {JoinPath(DestFolder(), u"b.jww"), u"b.jww"}};
  // A changed layer name makes a converted b.jww differ from the one on disk, so a conversion
  // could not pass as unchanged.
  settings.LayerNames[0] = u"新しい名前";
  for (const bool dryRun : {false, true}) {
    // A new window for each pass, so that the single message and the focus count of 1 belong to
    // that pass alone.
    window = TRecordingWindow();
    TBatchOptions options;
    options.DryRun = dryRun;
    const TBatchReport report = ConvertBatch(window, settings, root.File(u"work"), {RefFolder()}, DestFolder(), items, options);
    EXPECT_TRUE(report.Refused) << dryRun;
    EXPECT_EQ(report.Converted, 0) << dryRun;
    EXPECT_TRUE(report.Files.empty()) << dryRun;
    EXPECT_TRUE(window.started.empty()) << dryRun << ": no file was begun";
    EXPECT_EQ(window.messages, std::vector<Text>{ProgramText(TTextId::SameAsReference)}) << dryRun;
    EXPECT_EQ(window.focused, 1) << dryRun;
    // The full listing also rules out a backup, a copy of a.jww and a lock file left behind.
    EXPECT_EQ(FolderEntries(root.NativeFile("dest")), std::vector<std::string>{"b.jww"}) << dryRun;
    const TFileState after = StateOf(Dest("b.jww"));
    EXPECT_SAME_BYTES(after.bytes, before.bytes);
    EXPECT_EQ(after.mtime, before.mtime) << dryRun;
  }
}

}  // namespace
}  // namespace veltrano::batchtest
