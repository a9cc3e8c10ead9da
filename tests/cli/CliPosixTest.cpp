// The command line where POSIX file names hold what Windows names cannot: bytes that are
// not UTF-8, and a backslash as an ordinary character.
#include <gtest/gtest.h>

#include "CliFixtures.h"
#include "CliRun.h"
#include "TestKit.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::clitest;
using veltrano::testkit::ReadFileBytes;
using veltrano::testkit::TTempDir;

// The program could not name such a path again in its messages: refused as a bad command line.
TEST(CliUsage, AnArgumentThatIsNotUtf8IsRefused) {
  const TRun run = Cli({"list", std::string("bad\xff")});
  EXPECT_EQ(run.Status, 2) << run.Err;
  EXPECT_TRUE(Contains(run.Err, "not valid UTF-8")) << run.Err;
}

// A drawing named a\b.jww is converted under that name and leaves an unrelated b.jww in the
// destination alone.
TEST(CliConvert, BackslashInAFileNameIsNoFolder) {
  TTempDir dir;
  ASSERT_TRUE(MakeFolder(FromUtf8(dir.NativeFile("out"))));
  const std::string settings = dir.NativeFile("veltrano.dat");
  ASSERT_TRUE(WriteSettingsFile(FromUtf8(settings), TWindowState{}, TConvertSettings{}));
  WriteJwc(FromUtf8(dir.NativeFile("a\\b.jwc")), u"source");
  WriteJwc(FromUtf8(dir.NativeFile("out/b.jwc")), u"unrelated");
  const TBytes unrelated = ReadFileBytes(dir.NativeFile("out/b.jwc"));

  const TRun run = Cli({"convert", "-s", settings, "-d", dir.NativeFile("out"), dir.NativeFile("a\\b.jwc")});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(ReadFileBytes(dir.NativeFile("out/b.jwc")), unrelated);
  EXPECT_EQ(testkit::FolderEntries(dir.NativeFile("out")), (std::vector<std::string>{"a\\b.jwc", "b.jwc"}));
}
