// Where a backslash is part of a file name, a drawing named a\b.jww is converted under that
// name and leaves an unrelated b.jww in the destination alone.
#include <gtest/gtest.h>

#include "CliFixtures.h"
#include "CliRun.h"
#include "TestKit.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

using namespace veltrano;
using namespace veltrano::clitest;
using veltrano::testkit::ReadFileBytes;
using veltrano::testkit::TTempDir;

TEST(CliConvert, BackslashInAFileNameIsNoFolder) {
  if (platform::IsPathSeparator(u'\\')) GTEST_SKIP() << "the backslash separates folders on this system";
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
