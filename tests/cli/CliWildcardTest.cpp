// File arguments with "*" and "?", which Windows' command prompt hands over as typed.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "CliFixtures.h"
#include "CliRun.h"
#include "TestKit.h"
#include "settings/ConvertSettings.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

using namespace veltrano;
using namespace veltrano::clitest;
using veltrano::testkit::FolderEntries;
using veltrano::testkit::ReadFileBytes;
using veltrano::testkit::TTempDir;
using veltrano::testkit::WriteFileBytes;

#ifdef VELTRANO_DEMO_GEN_PATH
TEST(CliWildcards, ConvertExpandsThemAsWindowsProgramsDo) {
  if (!platform::IsWindows()) GTEST_SKIP() << "a POSIX shell expands wildcards before the program starts";
  TTempDir dir;
  const Text src = dir.File(u"drawings"), out = dir.File(u"out");
  ASSERT_TRUE(MakeFolder(src));
  ASSERT_TRUE(MakeFolder(out));
  const std::string settings = dir.NativeFile("veltrano.dat");
  TConvertSettings names;
  // Convert gets no --set here, so this name comes from the settings file; the end of the test
  // looks for it in each converted JWW.
  names.GroupNames[0] = u"平面図";
  ASSERT_TRUE(WriteSettingsFile(FromUtf8(settings), TWindowState{}, names));
  const TRun gen = RunProgram(VELTRANO_DEMO_GEN_PATH, {ToUtf8(src)});  // plan-600.jww, plan-700.jww, plan.jwc
  ASSERT_EQ(gen.Status, 0) << gen.Err;
  // Matched without regard to case, and listed in name order whatever the file system's order.
  const std::string plan600 = ToUtf8(JoinPath(src, u"plan-600.jww"));
  // A copy with an upper-case extension, which "*.jww" must still match. Its "Z" sorts before "p"
  // by character code but after it when case is ignored.
  WriteFileBytes(ToUtf8(JoinPath(src, u"Zone.JWW")), ReadFileBytes(plan600));
  // Matches neither pattern, so it must not appear among the results.
  WriteFileBytes(ToUtf8(JoinPath(src, u"notes.txt")), TBytes(10, 'x'));
  const std::string pattern = ToUtf8(JoinPath(src, u"*.jww"));

  const TRun run = Cli({"convert", "-s", settings, "-d", ToUtf8(out), pattern, ToUtf8(JoinPath(src, u"plan.jw?"))});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  // The folder listing is in character code order, so Zone.JWW comes first here but last in the
  // program's output below. plan.jwc comes from "plan.jw?", which does not match plan-600.jww.
  EXPECT_EQ(FolderEntries(ToUtf8(out)), (std::vector<std::string>{"Zone.JWW", "plan-600.jww", "plan-700.jww", "plan.jwc"}));
  // A name that is not found gives npos, the largest value, so testing the third for it is enough
  // once the order holds.
  const std::size_t first = run.Out.find("plan-600.jww"), second = run.Out.find("plan-700.jww"), third = run.Out.find("Zone.JWW");
  EXPECT_TRUE(first < second && second < third && third != std::string::npos) << run.Out;
  const TRun info = Cli({"info", "--json", ToUtf8(JoinPath(out, u"*.jww"))});
  ASSERT_EQ(info.Status, 0) << info.Err;
  const auto facts = nlohmann::json::parse(info.Out);
  // The out folder holds four drawings, but plan.jwc does not match "*.jww".
  ASSERT_EQ(facts.size(), 3u);
  for (const auto& drawing : facts) EXPECT_EQ(drawing["groups"][0]["name"], "平面図") << drawing["file"];

  // A pattern that matches nothing is a missing file, as a name that matches nothing is.
  const std::string none = ToUtf8(JoinPath(src, u"*.jwc2"));
  const TRun missing = Cli({"convert", "-s", settings, "-d", ToUtf8(out), none});
  EXPECT_EQ(missing.Status, 2);
  // The message repeats the pattern as it was typed.
  EXPECT_TRUE(Contains(missing.Err, "file '" + none + "' does not exist")) << missing.Err;
}
#endif

// A drive with no folder part ("C:*.jww") means the current folder of that drive: every match
// keeps the drive, or it would name a file of the program's current folder instead.
TEST(CliWildcards, ADriveWithoutAFolderKeepsItsDrive) {
  if (!platform::IsWindows()) GTEST_SKIP() << "a POSIX shell expands wildcards before the program starts";
  TTempDir dir;
  const Text folder = dir.Path();
  ASSERT_TRUE(folder.size() > 2 && folder[1] == u':') << ToUtf8(folder);
  const std::string drive = ToUtf8(folder.substr(0, 2));
  WriteJwc(dir.File(u"a.jwc"));
  WriteJwc(dir.File(u"B.JWC"));
  // The program starts in this process's current folder, which is then the drive's too.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(platform::FsPath(folder));
  const TRun info = Cli({"info", "--json", drive + "*.jwc"});
  std::filesystem::current_path(before);
  ASSERT_EQ(info.Status, 0) << info.Out << info.Err;
  const auto facts = nlohmann::json::parse(info.Out);
  ASSERT_EQ(facts.size(), 2u) << info.Out;
  EXPECT_EQ(facts[0]["file"], drive + "a.jwc");
  EXPECT_EQ(facts[1]["file"], drive + "B.JWC");
}
