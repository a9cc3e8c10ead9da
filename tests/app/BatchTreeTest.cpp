// A batch of files found in a folder's subfolders: each goes to the same place below the
// destination, every folder of that place checked, and the destination may lie neither inside
// such a folder nor around it.
#include "BatchConvertFixture.h"
#include "text/ProgramTexts.h"
#include "util/Platform.h"

namespace veltrano::batchtest {
namespace {

using BatchTree = Batch;

TBatchItem Below(const Text& source, const Text& sub, const Text& tree = {}) {
  return {source, FileNameOf(source), sub, tree};
}

// Only a place of plain folder names below the destination is taken; anything that could
// climb out of it fails that file alone.
TEST_F(BatchTree, EachFolderOfThePlaceMustNameOneEntry) {
  Source("a.jww", SmallDrawing(600));
  const Text a = JoinPath(RefFolder(), u"a.jww");
#ifdef _WIN32
  constexpr bool kPosix = false;
#else
  constexpr bool kPosix = true;  // a colon and a backslash are ordinary characters of a name
#endif
  struct TCase {
    Text Sub;
    bool Allowed;
  };
  const TCase cases[] = {{u"意匠/1階", true},  {u"x", true},       {u"..", false},  {u"x/../..", false},
                         {u"/abs", false},      {u"x//y", false},   {u".", false},   {u"x/", false},
                         {u"C:", kPosix},       {u"a\\..\\..", kPosix}, {u"x/ab:c", kPosix}};
  for (const TCase& c : cases) {
    const TBatchPlan plan = PlanBatch({RefFolder()}, DestFolder(), {Below(a, c.Sub)});
    ASSERT_FALSE(plan.Refused()) << ToUtf8(c.Sub);
    EXPECT_EQ(plan.Files[0].FailReason.empty(), c.Allowed) << ToUtf8(c.Sub);
  }
  // A file where a folder of the place should be: that file fails, saying which folder.
  WriteFileBytes(Dest("x"), TBytes{'x'});
  const TBatchPlan plan = PlanBatch({RefFolder()}, DestFolder(), {Below(a, u"x/y"), Below(a, u"z")});
  EXPECT_EQ(plan.Files[0].FailReason, (TFailReason{TFailKind::NoSubFolder, JoinPath(DestFolder(), u"x")}));
  EXPECT_TRUE(plan.Files[1].FailReason.empty());
}

// Converted into a new subfolder, then again after a change: the folders are made, the unchanged
// check, the backups and the same-name check work there as at the top.
TEST_F(BatchTree, SubfoldersAreMadeAndKeepBackupsAndTheUnchangedCheck) {
  ASSERT_TRUE(MakeFolderAt(Ref("x")));
  ASSERT_TRUE(MakeFolderAt(Ref("y")));
  WriteFileBytes(Ref("x/p.jww"), SmallDrawing(600));
  WriteFileBytes(Ref("y/p.jww"), SmallDrawing(700));
  const std::vector<TBatchItem> items{Below(root.File(u"ref/x/p.jww"), u"意匠/1階"),
                                      Below(root.File(u"ref/y/p.jww"), u"設備"),
                                      Below(root.File(u"ref/y/p.jww"), u"設備")};
  auto run = [&] { return ConvertBatch(window, settings, root.File(u"work"), {RefFolder()}, DestFolder(), items); };
  TBatchReport first = run();
  ASSERT_FALSE(first.Refused);
  EXPECT_EQ(first.Converted, 2);
  EXPECT_EQ(first.Files[2].Reason.Kind, TFailKind::SameName);
  EXPECT_EQ(ReadFileBytes(Dest("意匠/1階/p.jww")).size() > 0, true);
  EXPECT_TRUE(IsFile(root.File(u"dest/設備/p.jww")));

  const TBatchReport second = run();
  EXPECT_EQ(second.Files[0].Outcome, TFileOutcome::Unchanged);

  WriteFileBytes(Ref("x/p.jww"), SmallDrawing(700));
  const TBatchReport third = run();
  EXPECT_EQ(third.Files[0].Outcome, TFileOutcome::Converted);
  EXPECT_TRUE(third.Files[0].BackedUp);
  EXPECT_TRUE(IsFile(root.File(u"dest/意匠/1階/p.BAK")));
}

// The destination inside a folder walked with its subfolders, or around it, is refused before
// anything is written; a folder only listed (no tree) may hold the destination.
TEST_F(BatchTree, TheDestinationMayNotLieInsideOrAroundATree) {
  Source("a.jww", SmallDrawing(600));
  const Text a = JoinPath(RefFolder(), u"a.jww");
  ASSERT_TRUE(MakeFolderAt(Ref("out")));
  const Text inside = root.File(u"ref/out");
  const Text sep(1, platform::PreferredSeparator());

  EXPECT_EQ(PlanBatch({RefFolder()}, inside, {Below(a, {}, RefFolder())}).Refusal, TTextId::DestinationInTree);
  EXPECT_EQ(PlanBatch({RefFolder()}, inside, {Below(a, {}, RefFolder() + sep + u"." + sep)}).Refusal,
            TTextId::DestinationInTree);
  EXPECT_EQ(PlanBatch({RefFolder()}, root.File(u""), {Below(a, {}, RefFolder())}).Refusal,
            TTextId::DestinationInTree)
      << "the tree inside the destination";
  EXPECT_FALSE(PlanBatch({RefFolder()}, inside, {Below(a, {})}).Refused());
  EXPECT_FALSE(PlanBatch({RefFolder()}, DestFolder(), {Below(a, {}, RefFolder())}).Refused());
  const TBatchReport report =
      ConvertBatch(window, settings, root.File(u"work"), {RefFolder()}, inside, {Below(a, {}, RefFolder())});
  EXPECT_TRUE(report.Refused);
  EXPECT_TRUE(FolderEntries(Ref("out")).empty());
}

}  // namespace
}  // namespace veltrano::batchtest
