// veltrano-cli convert and the files its destination holds: backups in generations, files
// left alone when unchanged, and a destination another batch is writing into.
#include <gtest/gtest.h>

#include "CliFixtures.h"
#include "CliRun.h"
#include "TestKit.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

using namespace veltrano;
using namespace veltrano::clitest;
using veltrano::testkit::FolderEntries;
using veltrano::testkit::ReadFileBytes;
using veltrano::testkit::WriteFileBytes;

namespace {

struct TDestFolders : TCliPlace {
  std::string src = dir.NativeFile("src");
  TDestFolders() { EXPECT_TRUE(MakeFolder(FromUtf8(src))); }
  std::vector<std::string> Convert(std::vector<std::string> extra) const {
    // The drawings keep their own names: what is looked at here is the files.
    std::vector<std::string> args{"convert", "-s", settings, "-d", out, "--keep-empty"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  std::string LastLine(const std::string& text) const {
    const std::size_t end = text.find_last_not_of('\n');
    return text.substr(text.rfind('\n', end) + 1, end - text.rfind('\n', end));
  }
};

}  // namespace

// A run, the same run again, then other drawings of the same name: the second run writes
// nothing and says so; each replacement moves the backups on, as many as --backups keeps.
TEST(CliDestination, RepeatedRunsAndGenerations) {
  TDestFolders f;
  const std::string plan = f.src + "/plan.jwc";
  WriteJwc(FromUtf8(plan), u"first");
  ASSERT_EQ(Cli(f.Convert({plan})).Status, 0);
  const TRun again = Cli(f.Convert({plan}));
  ASSERT_EQ(again.Status, 0) << again.Err;
  EXPECT_TRUE(Contains(again.Out, "unchanged  " + plan)) << again.Out;
  EXPECT_EQ(f.LastLine(again.Out), "Converted: 0, unchanged: 1, skipped: 0, failed: 0, not reached: 0.");
  EXPECT_EQ(FolderEntries(f.out), std::vector<std::string>{"plan.jwc"});

  WriteJwc(FromUtf8(plan), u"second");
  const TRun dry = Cli(f.Convert({"--dry-run", plan}));
  EXPECT_TRUE(Contains(dry.Out, "replaces the existing file (kept as plan.BAK)")) << dry.Out;
  const TRun second = CliJa(f.Convert({"--backups", "2", plan}));
  ASSERT_EQ(second.Status, 0) << second.Err;
  EXPECT_EQ(f.LastLine(second.Out), "変換：1、変更なし：0、対象外：0、失敗：0、未変換：0。置き換えた1個のファイルは.BAKに残しました。");
  WriteJwc(FromUtf8(plan), u"third");
  ASSERT_EQ(Cli(f.Convert({"--backups", "2", plan})).Status, 0);
  WriteJwc(FromUtf8(plan), u"fourth");
  ASSERT_EQ(Cli(f.Convert({"--backups", "2", plan})).Status, 0);
  EXPECT_EQ(FolderEntries(f.out), (std::vector<std::string>{"plan.BAK", "plan.bk1", "plan.jwc"}));
  EXPECT_NE(ReadFileBytes(f.out + "/plan.BAK"), ReadFileBytes(f.out + "/plan.bk1"));

  EXPECT_EQ(Cli(f.Convert({"--backups", "11", plan})).Status, 2) << "at most .BAK and .bk1 to .bk9";
}

// Another batch holds the destination (here: this test process, which is running): refused
// in the user's language before anything is written, exit code 2.
TEST(CliDestination, ADestinationHeldByAnotherBatchIsRefused) {
  TDestFolders f;
  const std::string plan = f.src + "/plan.jwc";
  WriteJwc(FromUtf8(plan));
  const std::string lock =
      std::to_string(platform::CurrentProcessId()) + "\n" + ToUtf8(platform::ComputerName()) + "\n";
  WriteFileBytes(f.out + "/.veltrano.lock", TBytes(lock.begin(), lock.end()));
  const TRun en = Cli(f.Convert({plan}));
  EXPECT_EQ(en.Status, 2);
  EXPECT_TRUE(Contains(en.Err, "another conversion is writing into the destination folder")) << en.Err;
  EXPECT_TRUE(Contains(en.Err, "process " + std::to_string(platform::CurrentProcessId()))) << en.Err;
  const TRun ja = CliJa(f.Convert({plan}));
  EXPECT_EQ(ja.Status, 2);
  EXPECT_TRUE(Contains(ja.Err, "別の変換が書き込み中")) << ja.Err;
  EXPECT_EQ(FolderEntries(f.out), std::vector<std::string>{".veltrano.lock"});
}
