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

  const TRun run = Cli({"convert", "-s", settings, "--keep-empty", "-d", dir.NativeFile("out"), dir.NativeFile("a\\b.jwc")});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(ReadFileBytes(dir.NativeFile("out/b.jwc")), unrelated);
  EXPECT_EQ(testkit::FolderEntries(dir.NativeFile("out")), (std::vector<std::string>{"a\\b.jwc", "b.jwc"}));
}

// With no -s and no settings file where the desktop program keeps it, there are no names:
// refused rather than erasing every name; rules alone still rename the drawing's own names.
TEST(CliConvert, NoSettingsFileAndNoNamesIsRefused) {
  TTempDir dir;
  ASSERT_TRUE(MakeFolder(FromUtf8(dir.NativeFile("out"))));
  WriteJwc(FromUtf8(dir.NativeFile("plan.jwc")));
  const std::string rules = dir.NativeFile("rules.csv");
  const std::string rulesText = "scope,from,to\nlayer,walls,W\n";
  testkit::WriteFileBytes(rules, TBytes(rulesText.begin(), rulesText.end()));
  const std::vector<testkit::TEnvSetting> home{
      {"HOME", dir.NativeFile("home")}, {"XDG_CONFIG_HOME", dir.NativeFile("config")}, {"LANG", "C"}, {"LC_ALL", {}}};
  const std::vector<std::string> convert{"convert", "-d", dir.NativeFile("out"), dir.NativeFile("plan.jwc")};

  const TRun refused = testkit::RunProcess(VELTRANO_CLI_PATH, convert, home);
  EXPECT_EQ(refused.Status, 2) << refused.Err;
  EXPECT_TRUE(Contains(refused.Err, "no settings file at")) << refused.Err;
  EXPECT_TRUE(Contains(refused.Err, "give the names with --names, --set, --names-from, -s")) << refused.Err;
  EXPECT_EQ(testkit::FolderEntries(dir.NativeFile("out")), std::vector<std::string>{});
  std::vector<std::string> keepEmpty = convert;
  keepEmpty.push_back("--keep-empty");
  EXPECT_EQ(testkit::RunProcess(VELTRANO_CLI_PATH, keepEmpty, home).Status, 2);

  std::vector<std::string> ruled = keepEmpty;
  ruled.insert(ruled.end(), {"--rules", rules});
  const TRun renamed = testkit::RunProcess(VELTRANO_CLI_PATH, ruled, home);
  ASSERT_EQ(renamed.Status, 0) << renamed.Err;
  TJwcNames names;
  ASSERT_TRUE(ReadJwc(FromUtf8(dir.NativeFile("out/plan.jwc")), names));
  EXPECT_EQ(names.Groups[0], u"1F");
  EXPECT_EQ(names.Layers[1], u"W");
}
