// veltrano-cli convert over a folder tree where POSIX links and pipes come in: a link to a
// folder is not followed (a loop is impossible), and --files-from reads standard input.
#include <gtest/gtest.h>
#include <unistd.h>

#include "CliFixtures.h"
#include "CliRun.h"
#include "TestKit.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::clitest;
using veltrano::testkit::FolderEntries;

// A link to a folder inside the tree, one back to the tree's own top among them: not followed.
// A destination reached through a link into the tree is refused by its real path.
TEST(CliTree, LinksToFoldersAreNotFollowed) {
  TCliPlace p;
  const std::string root = p.dir.NativeFile("物件"), other = p.dir.NativeFile("other");
  ASSERT_TRUE(MakeFolder(FromUtf8(root)));
  ASSERT_TRUE(MakeFolder(FromUtf8(root + "/意匠")));
  ASSERT_TRUE(MakeFolder(FromUtf8(other)));
  WriteJwc(FromUtf8(root + "/意匠/平面図.jwc"));
  WriteJwc(FromUtf8(other + "/外.jwc"));
  ASSERT_EQ(::symlink(root.c_str(), (root + "/意匠/loop").c_str()), 0);
  ASSERT_EQ(::symlink(other.c_str(), (root + "/外へ").c_str()), 0);
  const TRun run = Cli({"convert", "-s", p.settings, "-d", p.out, "--keep-empty", "-r", root});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(FolderEntries(p.out), std::vector<std::string>{"意匠"});
  EXPECT_EQ(FolderEntries(p.out + "/意匠"), std::vector<std::string>{"平面図.jwc"});

  ASSERT_TRUE(MakeFolder(FromUtf8(root + "/出力")));
  const std::string link = p.dir.NativeFile("to-out");
  ASSERT_EQ(::symlink((root + "/出力").c_str(), link.c_str()), 0);
  EXPECT_EQ(Cli({"convert", "-s", p.settings, "-d", link, "--keep-empty", "-r", root}).Status, 2);
}

// A folder of the destination that is a link (here: out of the destination) is not written through.
TEST(CliTree, ALinkInTheDestinationIsNotWrittenThrough) {
  TCliPlace p;
  const std::string root = p.dir.NativeFile("src"), elsewhere = p.dir.NativeFile("elsewhere");
  ASSERT_TRUE(MakeFolder(FromUtf8(root)));
  ASSERT_TRUE(MakeFolder(FromUtf8(root + "/sub")));
  ASSERT_TRUE(MakeFolder(FromUtf8(elsewhere)));
  WriteJwc(FromUtf8(root + "/sub/a.jwc"));
  ASSERT_EQ(::symlink(elsewhere.c_str(), (p.out + "/sub").c_str()), 0);
  const TRun run = Cli({"convert", "-s", p.settings, "-d", p.out, "--keep-empty", "-r", root});
  EXPECT_EQ(run.Status, 1) << run.Out << run.Err;
  EXPECT_TRUE(Contains(run.Out, "below the destination could not be made, or is a link")) << run.Out;
  EXPECT_TRUE(FolderEntries(elsewhere).empty());
}

// find … -print0 | veltrano-cli convert -0 --files-from -: one batch.
TEST(CliTree, FilesFromStandardInput) {
  TCliPlace p;
  const std::string root = p.dir.NativeFile("物件");
  ASSERT_TRUE(MakeFolder(FromUtf8(root)));
  ASSERT_TRUE(MakeFolder(FromUtf8(root + "/a")));
  ASSERT_TRUE(MakeFolder(FromUtf8(root + "/b")));
  WriteJwc(FromUtf8(root + "/a/one.jwc"));
  WriteJwc(FromUtf8(root + "/b/two.jwc"));
  const std::string script = "find '" + root + "' -name '*.jwc' -print0 | '" + VELTRANO_CLI_PATH +
                             "' convert -s '" + p.settings + "' -d '" + p.out + "' --keep-empty -0 --files-from -";
  const TRun run = RunProgram("/bin/sh", {"-c", script});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(FolderEntries(p.out), (std::vector<std::string>{"one.jwc", "two.jwc"}));
  EXPECT_TRUE(Contains(run.Out, "Converted: 2, unchanged: 0, skipped: 0, failed: 0, not reached: 0.")) << run.Out;
}
