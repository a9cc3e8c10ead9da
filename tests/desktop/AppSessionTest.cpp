#include <gtest/gtest.h>

#include "TestKit.h"
#include "desktop/AppSession.h"
#include "jww/JwwUnit.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::testkit;

namespace {

int LineCount(const TBytes& bytes) {
  int lines = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == '\r' && bytes[i + 1] == '\n') ++lines;
  return lines;
}

}  // namespace

TEST(AppSession, FirstStartUsesTheDefaultsAndCloseWritesTheFileAndRemovesAnEmptyWorkFolder) {
  TTempDir program;
  TAppSession session(program.Path(), true);
  session.Start();
  EXPECT_EQ(session.Loaded, TSettingsLoad::NoFile);
  EXPECT_EQ(session.Window.Left, 64);
  EXPECT_EQ(session.Window.Top, 64);
  EXPECT_EQ(session.Window.Width, 600);
  EXPECT_EQ(session.Window.Height, 520);
  EXPECT_EQ(session.Window.preFolder, u"");
  EXPECT_EQ(session.WorkFolder, IncludeTrailingSeparator(program.File(u"TEMP")));
  EXPECT_TRUE(IsFolder(session.WorkFolder));
  EXPECT_EQ(session.SettingsPath, program.File(u"veltrano.dat"));
  ASSERT_TRUE(session.Documents && session.ProbeDocuments);
  EXPECT_TRUE(session.Documents->JWW->BindImageExp);
  EXPECT_EQ(session.Documents->JWW->BindImageFolder, session.WorkFolder);

  session.Shutdown(session.Window);  // nothing changed: written all the same
  EXPECT_TRUE(session.Saved);
  EXPECT_EQ(LineCount(ReadFileBytes(program.NativeFile("veltrano.dat"))), 293);
  EXPECT_FALSE(IsFolder(program.File(u"TEMP")));
  EXPECT_FALSE(session.Documents);
}

TEST(AppSession, StateWrittenAtCloseIsRestoredAtTheNextStart) {
  TTempDir program;
  TWindowState window;
  {
    TAppSession session(program.Path(), true);
    session.Start();
    window = session.Window;
    window.Left = 300;
    window.Height = 700;
    window.preFolder = u"/data/図面";
    window.FilterIndex = 2;
    session.Settings.LayerNames[82] = u"壁";
    session.Settings.SxfColorNamesOn = 1;
    session.Shutdown(window);
  }
  TAppSession next(program.Path(), true);
  next.Start();
  EXPECT_EQ(next.Loaded, TSettingsLoad::Read);
  EXPECT_EQ(next.Window, window);
  EXPECT_EQ(next.Settings.LayerNames[82], u"壁");
  EXPECT_EQ(next.Settings.SxfColorNamesOn, 1);
  next.Shutdown(next.Window);
}

TEST(AppSession, AWorkFolderStillHoldingAFileIsKept) {
  TTempDir program;
  TAppSession session(program.Path(), true);
  session.Start();
  WriteFileBytes(program.NativeFile("TEMP/left.png"), {1, 2, 3});
  session.Shutdown(session.Window);
  EXPECT_TRUE(NativeExists(program.NativeFile("TEMP/left.png")));
}

TEST(AppSession, ASettingsFileThatCannotBeReadWholeIsNotOverwrittenUnlessTheUserSetNames) {
  TTempDir program;
  // Past the read limit: the reading stops, so what follows could not be kept.
  TBytes huge(kSettingsFileReadLimit + 10, '7');
  WriteFileBytes(program.NativeFile("veltrano.dat"), huge);
  {
    TAppSession session(program.Path(), true);
    session.Start();
    EXPECT_EQ(session.Loaded, TSettingsLoad::ReadFailed);
    session.Shutdown(session.Window);
    EXPECT_FALSE(session.Saved);
    EXPECT_EQ(ReadFileBytes(program.NativeFile("veltrano.dat")).size(), huge.size());
  }
  TAppSession session(program.Path(), true);
  session.Start();
  session.Settings.GroupNames[0] = u"新";
  session.SettingsChanged();
  session.Shutdown(session.Window);
  EXPECT_TRUE(session.Saved);
  EXPECT_EQ(LineCount(ReadFileBytes(program.NativeFile("veltrano.dat"))), 293);
}
