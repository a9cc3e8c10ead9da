// What the batch does with the files the destination holds: backups kept in generations,
// drawings the destination already holds left alone, a source that is the destination file
// itself refused, and one batch at a time per destination folder.
#include <filesystem>

#include "BatchConvertFixture.h"
#include "util/Platform.h"

namespace veltrano::batchtest {
namespace {

class DestinationFiles : public Batch {
 protected:
  // A batch of "x.jww" from the folder `from` (a sibling of dest) into dest.
  TBatchReport RunFrom(const std::string& from, TBatchOptions options = {}) {
    const Text folder = root.File(FromUtf8(from));
    return ConvertBatch(window, settings, root.File(u"work"), {folder}, DestFolder(), {{JoinPath(folder, u"x.jww"), u"x.jww"}},
                        options);
  }
  void SourceIn(const std::string& folder, const TBytes& bytes) {
    ASSERT_TRUE(MakeFolderAt(root.NativeFile(folder)));
    WriteFileBytes(root.NativeFile(folder + "/x.jww"), bytes);
  }
};

// C, D, E and F, four folders of one drawing name, into one destination: each run keeps the
// file it replaces as x.BAK and moves the older backups one generation on, the oldest past
// the number of generations dropped. One generation is the single x.BAK of old.
TEST_F(DestinationFiles, BackupsMoveOnAGenerationPerReplacedFile) {
  const std::vector<std::string> folders{"C", "D", "E", "F"};
  const std::int32_t versions[] = {600, 700, 420, 351};
  for (std::size_t k = 0; k < folders.size(); ++k) SourceIn(folders[k], SmallDrawing(versions[k]));
  struct TCase {
    int generations;
    std::vector<std::string> files;  // dest's files after the four runs, then whose output each holds
    std::vector<std::string> from;
  };
  const TCase cases[] = {
      {1, {"x.BAK", "x.jww"}, {"E", "F"}},
      {2, {"x.BAK", "x.bk1", "x.jww"}, {"E", "D", "F"}},
      {3, {"x.BAK", "x.bk1", "x.bk2", "x.jww"}, {"E", "D", "C", "F"}},
      {10, {"x.BAK", "x.bk1", "x.bk2", "x.jww"}, {"E", "D", "C", "F"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.generations);
    std::filesystem::remove_all(root.NativeFile("dest"));
    ASSERT_TRUE(MakeFolderAt(root.NativeFile("dest")));
    settings.BackupGenerations = c.generations;
    std::map<std::string, TBytes> output;  // each folder's drawing as the batch wrote it
    for (const std::string& folder : folders) {
      const TBatchReport report = RunFrom(folder);
      ASSERT_EQ(report.Converted, 1) << folder;
      EXPECT_EQ(report.Files[0].BackedUp, folder != "C") << folder;
      output[folder] = ReadFileBytes(Dest("x.jww"));
    }
    EXPECT_EQ(FolderEntries(root.NativeFile("dest")), c.files);
    for (std::size_t k = 0; k < c.files.size(); ++k)
      EXPECT_EQ(ReadFileBytes(Dest(c.files[k])), output[c.from[k]]) << c.files[k];
  }
  // The four outputs differ, so the table above tells them apart.
  EXPECT_NE(ReadFileBytes(Dest("x.BAK")), ReadFileBytes(Dest("x.bk1")));
}

// Repeating a batch writes nothing: the destination holds the same drawing, so neither it
// nor its backups change, and the batch says so.
TEST_F(DestinationFiles, ASecondRunOfTheSameBatchIsUnchangedAndRotatesNothing) {
  SourceIn("C", SmallDrawing(600));
  WriteFileBytes(Dest("x.jww"), SmallDrawing(700));  // there before the first run
  ASSERT_EQ(RunFrom("C").Converted, 1);
  const TFileState written = StateOf(Dest("x.jww"));
  const TBytes backup = ReadFileBytes(Dest("x.BAK"));
  EXPECT_EQ(backup, SmallDrawing(700));
  SetTimes(Dest("x.jww"), 1400000000, 1300000000);

  window.statuses.clear();
  const TBatchReport again = RunFrom("C");
  ASSERT_EQ(again.Files.size(), 1u);
  EXPECT_EQ(again.Files[0].Outcome, TFileOutcome::Unchanged);
  EXPECT_FALSE(again.Files[0].BackedUp);
  EXPECT_TRUE(again.Files[0].Reason.empty());
  EXPECT_EQ(again.Converted, 0);
  EXPECT_EQ(again.UnchangedCount(), 1);
  EXPECT_EQ(ReadFileBytes(Dest("x.jww")), written.bytes);
  EXPECT_EQ(FileSecondsOf(Dest("x.jww")).Write, 1300000000) << "not written again";
  EXPECT_EQ(ReadFileBytes(Dest("x.BAK")), backup) << "the backup of the first run stays";
  EXPECT_EQ(FolderEntries(root.NativeFile("dest")), (std::vector<std::string>{"x.BAK", "x.jww"}));
  EXPECT_EQ(window.statuses.back(), u"0個のファイルを変換しました。1個のファイルは変更なしのため書き込みませんでした。");
  EXPECT_TRUE(window.messages.empty());

  // The old file with one byte more is no longer the same: written, backed up as it was.
  TBytes longer = written.bytes;
  longer.push_back(0);
  WriteFileBytes(Dest("x.jww"), longer);
  const TBatchReport longerRun = RunFrom("C");
  EXPECT_EQ(longerRun.Files[0].Outcome, TFileOutcome::Converted);
  EXPECT_EQ(ReadFileBytes(Dest("x.BAK")), longer);
  EXPECT_EQ(ReadFileBytes(Dest("x.jww")), written.bytes);
  std::filesystem::remove(Dest("x.BAK"));  // as it was before this step
  std::filesystem::rename(Dest("x.bk1"), Dest("x.BAK"));

  // Other names make another drawing: it replaces the file, which goes to .BAK.
  settings.LayerNames[1] = u"壁";
  const TBatchReport changed = RunFrom("C");
  EXPECT_EQ(changed.Files[0].Outcome, TFileOutcome::Converted);
  EXPECT_TRUE(changed.Files[0].BackedUp);
  EXPECT_EQ(ReadFileBytes(Dest("x.BAK")), written.bytes);
  EXPECT_EQ(ReadFileBytes(Dest("x.bk1")), backup);
  EXPECT_EQ(window.statuses.back(), u"1個のファイルを変換しました。置き換えた1個のファイルは.BAKに残しました。");
}

// A JWC drawing takes the same way; a dry run writes nothing but says which files it
// would replace.
TEST_F(DestinationFiles, JwcToAndTheDryRunNamesTheFilesItWouldReplace) {
  Source("a.jwc", SmallJwc().Build());
  Source("b.jwc", SmallJwc().Build());
  ASSERT_EQ(Run({u"a.jwc"}).Converted, 1);
  const TBatchPlan plan = PlanBatch({RefFolder()}, DestFolder(), {{JoinPath(RefFolder(), u"a.jwc"), u"a.jwc"},
                                                                  {JoinPath(RefFolder(), u"b.jwc"), u"b.jwc"}}, true);
  EXPECT_TRUE(plan.Files[0].Replaces);
  EXPECT_FALSE(plan.Files[1].Replaces);
  EXPECT_EQ(plan.Replacing(), 1);
  const TBatchReport dry = Run({u"a.jwc", u"b.jwc"}, {}, {.DryRun = true});
  EXPECT_TRUE(dry.Files[0].Replaces);
  EXPECT_FALSE(dry.Files[1].Replaces);
  const TBatchReport again = Run({u"a.jwc", u"b.jwc"});
  EXPECT_EQ(again.Files[0].Outcome, TFileOutcome::Unchanged);
  EXPECT_EQ(again.Files[1].Outcome, TFileOutcome::Converted);
  EXPECT_EQ(FolderEntries(root.NativeFile("dest")), (std::vector<std::string>{"a.jwc", "b.jwc"}));
}

// A source that is the destination file itself, by a hard link: refused before anything is
// written, so neither the drawing nor a backup of it is made.
TEST_F(DestinationFiles, ASourceThatIsTheDestinationFileItselfIsRefused) {
  WriteFileBytes(Dest("x.jww"), SmallDrawing(600));
  std::error_code error;
  std::filesystem::create_hard_link(platform::FsPath(JoinPath(DestFolder(), u"x.jww")),
                                    platform::FsPath(JoinPath(RefFolder(), u"x.jww")), error);
  if (error) GTEST_SKIP() << "no hard links here: " << error.message();
  const TBatchReport report = Run({u"x.jww"});
  EXPECT_EQ(report.Files[0].Outcome, TFileOutcome::Failed);
  EXPECT_EQ(report.Files[0].Reason.Kind, TFailKind::SameFile);
  EXPECT_EQ(ReadFileBytes(Dest("x.jww")), SmallDrawing(600));
  EXPECT_EQ(FolderEntries(root.NativeFile("dest")), std::vector<std::string>{"x.jww"});
  EXPECT_EQ(ReasonText(report.Files[0].Reason, TLanguage::English),
            u"Not converted: the source is the destination file itself (through a link or another path).");
}

// The lock of a destination. Held by a batch (here one of this process), or left by another
// computer (nothing tells whether its process lives): the batch refuses before anything is
// written and leaves the lock alone. Left by this process where no batch of it holds it (a
// release that failed), or removed: the batch runs, and its own lock is gone at its end.
TEST_F(DestinationFiles, ADestinationLockedByAnotherBatchIsRefused) {
  Source("a.jww", SmallDrawing(600));
  const std::string lock = Dest(ToUtf8(kDestinationLockName));
  const std::string self = std::to_string(platform::CurrentProcessId());
  const auto expectRefused = [&](const std::string& holder) {
    window.messages.clear();
    const TBatchReport report = Run({u"a.jww"});
    EXPECT_TRUE(report.Refused);
    EXPECT_TRUE(report.Files.empty());
    EXPECT_EQ(FolderEntries(root.NativeFile("dest")), std::vector<std::string>{".veltrano.lock"});
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_NE(window.messages[0].find(u"別の変換が書き込み中"), Text::npos) << ToUtf8(window.messages[0]);
    EXPECT_NE(window.messages[0].find(FromUtf8(holder)), Text::npos) << "names the holder";
    EXPECT_NE(window.messages[0].find(JoinPath(DestFolder(), kDestinationLockName)), Text::npos) << "and the file";
  };
  {
    const TDestinationLock held(DestFolder());
    ASSERT_FALSE(held.HeldByOther());
    const TBytes heldBytes = ReadFileBytes(lock);
    expectRefused("プロセス " + self + "、コンピュータ " + ToUtf8(platform::ComputerName()));
    EXPECT_EQ(ReadFileBytes(lock), heldBytes);
    // A dry run writes nothing and takes no lock.
    EXPECT_EQ(Run({u"a.jww"}, {}, {.DryRun = true}).Files[0].Outcome, TFileOutcome::Checked);
  }
  EXPECT_EQ(FolderEntries(root.NativeFile("dest")), std::vector<std::string>{}) << "released";

  const std::string elsewhere = self + "\nanother-computer\n";
  WriteFileBytes(lock, TBytes(elsewhere.begin(), elsewhere.end()));
  expectRefused("another-computer");
  EXPECT_EQ(ReadFileBytes(lock), TBytes(elsewhere.begin(), elsewhere.end()));

  const std::string leftHere = self + "\n" + ToUtf8(platform::ComputerName()) + "\n";
  WriteFileBytes(lock, TBytes(leftHere.begin(), leftHere.end()));
  window.messages.clear();
  EXPECT_EQ(Run({u"a.jww"}).Converted, 1);
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(FolderEntries(root.NativeFile("dest")), std::vector<std::string>{"a.jww"});
}

}  // namespace
}  // namespace veltrano::batchtest
