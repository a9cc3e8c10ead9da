// veltrano-cli at a terminal: Japanese shows whatever the console's code page, and the
// progress line is cleared by the terminal's own means.
#include <gtest/gtest.h>

#include "CliFixtures.h"
#include "CliRun.h"
#include "TestKit.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

using namespace veltrano;
using namespace veltrano::clitest;
using veltrano::testkit::RunInTerminal;
using veltrano::testkit::TTempDir;
using veltrano::testkit::TTerminalRun;

namespace {

struct TTerminalScene {
  TTempDir dir;
  std::string out = dir.NativeFile("out");
  std::string settings = dir.NativeFile("veltrano.dat");
  std::vector<std::string> args{"convert", "-s", settings, "-d", out};
  TTerminalScene() {
    EXPECT_TRUE(MakeFolder(FromUtf8(out)));
    TConvertSettings names;
    names.GroupNames[0] = u"平面図";
    EXPECT_TRUE(WriteSettingsFile(FromUtf8(settings), TWindowState{}, names));
    for (const char16_t* name : {u"図面.jwc", u"b.jwc"}) {
      WriteJwc(dir.File(name));
      args.push_back(ToUtf8(dir.File(name)));
    }
  }
  TTerminalRun Run(bool outputToo) const {
    return RunInTerminal(VELTRANO_CLI_PATH, args, {{"LC_ALL", {}}, {"LC_MESSAGES", {}}, {"LANG", "ja_JP.UTF-8"}}, outputToo);
  }
};

}  // namespace

TEST(CliTerminal, TheProgressLineIsDrawnAndClearedOnTheTerminal) {
  const TTerminalScene scene;
  const TTerminalRun run = scene.Run(false);
  ASSERT_EQ(run.Status, 0) << run.Out << run.Screen;
  EXPECT_TRUE(Contains(run.Out, "変換：2、")) << run.Out;
  EXPECT_FALSE(Contains(run.Out, "\x1b")) << run.Out;
  if (platform::IsWindows()) {
    // What the console shows at the end: the progress line, cleared, and no sequence's remains.
    EXPECT_EQ(run.Screen, "\n");
  } else {
    EXPECT_TRUE(Contains(run.Screen, "\r\x1b[K[0/2] 図面.jwc\r\x1b[K[1/2] b.jwc")) << run.Screen;
    EXPECT_EQ(run.Screen.substr(run.Screen.size() - 4), "\r\x1b[K");
  }
}

TEST(CliTerminal, JapaneseShowsWhateverTheConsolesCodePage) {
  const TTerminalScene scene;
  const TTerminalRun run = scene.Run(true);
  ASSERT_EQ(run.Status, 0) << run.Screen;
  EXPECT_TRUE(Contains(run.Screen, "変換しました  " + scene.args[5])) << run.Screen;
  EXPECT_TRUE(Contains(run.Screen, "変換：2、")) << run.Screen;
  // The code page belongs to the console, which outlives the program.
  if (platform::IsWindows()) {
    EXPECT_EQ(run.CodePage, 932u);
  }
}
