#include <gtest/gtest.h>

#include "TestKit.h"
#include "desktop/AppSession.h"
#include "jww/JwwUnit.h"
#include "names/ExampleSets.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::testkit;

namespace {

// Counts CR LF pairs only: a lone LF adds nothing, nor does a last line without an ending. Writing
// the bound as i + 1 < size keeps empty input from wrapping below zero.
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
  // Fatal on failure, because the checks after it dereference Documents.
  ASSERT_TRUE(session.Documents && session.ProbeDocuments);
  EXPECT_TRUE(session.Documents->JWW->BindImageExp);
  EXPECT_EQ(session.Documents->JWW->BindImageFolder, session.WorkFolder);

  session.Shutdown(session.Window);  // nothing changed: written all the same
  EXPECT_TRUE(session.Saved);
  // The count is of a file written from defaults alone; later tests expect the same 293 lines
  // after changes, which shows that their options added none.
  EXPECT_EQ(LineCount(ReadFileBytes(program.NativeFile("veltrano.dat"))), 293);
  EXPECT_FALSE(IsFolder(program.File(u"TEMP")));
  EXPECT_FALSE(session.Documents);
}

TEST(AppSession, StateWrittenAtCloseIsRestoredAtTheNextStart) {
  TTempDir program;
  // Declared outside the block so that it outlives the first session and can be compared with what
  // the second one loads.
  TWindowState window;
  {
    TAppSession session(program.Path(), true);
    session.Start();
    window = session.Window;
    window.Left = 300;
    window.Height = 700;
    // Text outside ASCII checks that the encoding survives the round trip as well as the value.
    window.preFolder = u"/data/図面";
    window.FilterIndex = 2;
    session.Settings.LayerNames[82] = u"壁";
    session.Settings.SxfColorNamesOn = 1;
    // The state to store is the argument: session.Window still holds the old values at this point.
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
  // Start has already made the TEMP folder, so the file can only be placed after it.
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
    // The unchanged size shows that the file was left alone: a written settings file would be far
    // from the limit plus 10 bytes.
    EXPECT_EQ(ReadFileBytes(program.NativeFile("veltrano.dat")).size(), huge.size());
  }
  TAppSession session(program.Path(), true);
  session.Start();
  session.Settings.GroupNames[0] = u"新";
  // This run differs from the one above by the edited name and this call, and here the shutdown
  // does replace the oversized file.
  session.SettingsChanged();
  session.Shutdown(session.Window);
  EXPECT_TRUE(session.Saved);
  EXPECT_EQ(LineCount(ReadFileBytes(program.NativeFile("veltrano.dat"))), 293);
}

// OK in the settings dialog writes the names at once, and no window writes older names over
// newer ones at its close: two windows over one file, and `names import` (the same reading and
// writing of the file, done here in place) between them.
TEST(AppSession, TheNamesConfirmedLastSurviveOtherWindowsAndTheCommandLine) {
  TTempDir program;
  const Text path = program.File(u"veltrano.dat");
  const auto onDisk = [&](TWindowState* window = nullptr) {
    TWindowState w;
    TConvertSettings s;
    EXPECT_EQ(LoadSettingsFile(path, w, s), TSettingsLoad::Read);
    if (window) *window = w;
    return s.GroupNames[0];
  };
  TAppSession a(program.Path(), true), b(program.Path(), true);
  a.Start();
  b.Start();  // a first start for both: no file, every name empty
  a.Settings.GroupNames[0] = u"平面図";
  ASSERT_TRUE(a.SettingsChanged());
  EXPECT_EQ(onDisk(), u"平面図") << "written at OK, not only at the close";

  TWindowState closing = b.Window;
  closing.Left = 111;
  b.Shutdown(closing);
  EXPECT_TRUE(b.Saved);
  TWindowState window;
  EXPECT_EQ(onDisk(&window), u"平面図") << "the other window's empty names were not written back";
  EXPECT_EQ(window.Left, 111) << "its window state was";

  // `names import` while the first window is open.
  TAppSession c(program.Path(), true);
  c.Start();
  {
    TWindowState w;
    TConvertSettings s;
    ASSERT_EQ(LoadSettingsFile(path, w, s), TSettingsLoad::Read);
    s.GroupNames[0] = u"立面図";
    ASSERT_TRUE(WriteSettingsFile(path, w, s));
  }
  closing = a.Window;
  closing.Left = 222;
  a.Shutdown(closing);
  EXPECT_EQ(onDisk(&window), u"立面図");
  EXPECT_EQ(window.Left, 222);

  // A window opened before both writes confirms names of its own: they are the last, and the
  // file's window state stays with them.
  c.Settings.GroupNames[0] = u"断面図";
  ASSERT_TRUE(c.SettingsChanged());
  EXPECT_EQ(onDisk(&window), u"断面図");
  EXPECT_EQ(window.Left, 222);
  c.Shutdown(c.Window);
  EXPECT_EQ(onDisk(), u"断面図");

  // A file removed while a window is open gets that window's names at its close.
  TAppSession d(program.Path(), true);
  d.Start();
  ASSERT_TRUE(RemoveFile(path));
  d.Shutdown(d.Window);
  EXPECT_EQ(onDisk(), u"断面図");
}

// The rules, their switch, keep-empty and the view switch live in files of their own: the
// settings file keeps its 293 lines, and the next start reads them all back.
TEST(AppSession, NameOptionsAndViewSwitchesRoundTripInFilesOfTheirOwn) {
  TTempDir program;
  TNameOptions options;
  // The last replacement is a character beyond U+FFFF, two UTF-16 units and four UTF-8 bytes, so a
  // conversion that treats units singly would break it.
  options.Rules = {{TRuleScope::Layer, u"D-*", u"C-*"}, {TRuleScope::All, u"壁?", u"𠮷"}};
  options.RulesOn = true;
  options.KeepEmpty = true;
  {
    TAppSession session(program.Path(), true);
    session.Start();
    EXPECT_EQ(session.NameOptions, TNameOptions{});
    EXPECT_TRUE(session.View.ConfirmBeforeConvert);
    EXPECT_TRUE(session.SetNameOptions(options));
    TViewSettings view;
    // The default is true, as checked above, so only a stored false can make the second session's
    // check pass.
    view.ConfirmBeforeConvert = false;
    EXPECT_TRUE(session.SetView(view));
    session.Shutdown(session.Window);
  }
  EXPECT_EQ(LineCount(ReadFileBytes(program.NativeFile("veltrano.dat"))), 293);
  TAppSession session(program.Path(), true);
  session.Start();
  EXPECT_EQ(session.NameOptions, options);
  EXPECT_TRUE(session.NameOptionsFault.empty());
  EXPECT_TRUE(session.ConvertRefusal().empty());
  EXPECT_FALSE(session.View.ConfirmBeforeConvert);
  const TNamePlan plan = session.NameOptions.Plan();
  EXPECT_TRUE(plan.UseNames);
  EXPECT_TRUE(plan.KeepEmpty);
  EXPECT_EQ(plan.Rules, options.Rules);
  // Set directly on the session's copy, so nothing is saved; it shows that Plan itself leaves the
  // rules out when the switch is off.
  session.NameOptions.RulesOn = false;
  EXPECT_TRUE(session.NameOptions.Plan().Rules.empty()) << "rules switched off are kept but not applied";
}

// A damaged rules file says where it is wrong, keeps the settings and stays on disk as it was
// until the user changes the rules; with the rules on, the window may not convert meanwhile.
TEST(AppSession, ADamagedRulesFileIsReportedAndKeptUntilTheRulesChange) {
  TTempDir program;
  {
    TAppSession session(program.Path(), true);
    session.Start();
    session.Settings.GroupNames[0] = u"意匠";
    session.SettingsChanged();
    TNameOptions on;
    // The switch is stored with no rules yet, so the next start finds it on while the rules file
    // is unreadable, the case in which converting is refused.
    on.RulesOn = true;
    ASSERT_TRUE(session.SetNameOptions(on));
    session.Shutdown(session.Window);
  }
  // The heading is valid and the fault is the scope "every" in the second line, so the message is
  // expected to hold the file name, a 2 and that word.
  const TBytes damaged = {'s', 'c', 'o', 'p', 'e', ',', 'f', 'r', 'o', 'm', ',', 't', 'o', '\n',
                          'e', 'v', 'e', 'r', 'y', ',', 'a', ',', 'b', '\n'};
  WriteFileBytes(program.NativeFile("veltrano-rules.csv"), damaged);

  TAppSession session(program.Path(), true);
  session.Start();
  EXPECT_EQ(session.Settings.GroupNames[0], u"意匠");
  EXPECT_TRUE(session.NameOptions.RulesOn);
  EXPECT_TRUE(session.NameOptions.Rules.empty());
  const std::string fault = ToUtf8(session.NameOptionsFault);
  EXPECT_NE(fault.find("veltrano-rules.csv"), std::string::npos) << fault;
  EXPECT_NE(fault.find("2"), std::string::npos) << "the line: " << fault;
  EXPECT_NE(fault.find("every"), std::string::npos) << "the fault: " << fault;
  EXPECT_EQ(session.ConvertRefusal(), session.NameOptionsFault);

  // Starts from the loaded options, whose rules are empty, and changes another field only. Equal
  // rules are what keeps the damaged file from being replaced.
  TNameOptions keepEmpty = session.NameOptions;
  keepEmpty.KeepEmpty = true;
  EXPECT_TRUE(session.SetNameOptions(keepEmpty));  // other options: the rules file stays
  EXPECT_EQ(ReadFileBytes(program.NativeFile("veltrano-rules.csv")), damaged);
  EXPECT_FALSE(session.ConvertRefusal().empty());

  TNameOptions edited = keepEmpty;
  // Now the rules differ from the loaded ones, so the file is rewritten and the refusal goes away.
  edited.Rules = {{TRuleScope::Group, u"A", u"B"}};
  EXPECT_TRUE(session.SetNameOptions(edited));
  EXPECT_TRUE(session.ConvertRefusal().empty());
  TRenameRules read;
  TNamesCsvError error;
  // Reads the file without a session, so the check rests on what is on disk and not on state held
  // in memory.
  ASSERT_TRUE(ReadRenameRulesFile(program.File(u"veltrano-rules.csv"), read, error));
  EXPECT_EQ(read, edited.Rules);
  session.Shutdown(session.Window);
  EXPECT_EQ(LineCount(ReadFileBytes(program.NativeFile("veltrano.dat"))), 293);
}

// The examples shipped with an installed copy become the user's sets at the first start only.
TEST(AppSession, ExampleSetsAreCopiedIntoAMissingSetsFolderOnly) {
  TTempDir root;
  ASSERT_TRUE(MakeFolderAt(root.NativeFile("bin")));
  // MakeFolderAt makes one level at a time, so the list must run from parent to child.
  for (const char* f : {"share", "share/veltrano", "share/veltrano/sets"}) ASSERT_TRUE(MakeFolderAt(root.NativeFile(f)));
  const TBytes example = {'g', 'r', 'o', 'u', 'p', ',', 'l', 'a', 'y', 'e', 'r', ',', 'n', 'a', 'm', 'e', '\n'};
  WriteFileBytes(root.NativeFile("share/veltrano/sets/example-a.csv"), example);
  WriteFileBytes(root.NativeFile("share/veltrano/sets/readme.txt"), {'x'});
  const Text sets = root.File(u"config/veltrano/sets/");  // its parent does not exist yet either
  // The examples are found from the program folder, bin/, in share/veltrano/sets beside it. Of the
  // two files there only the .csv is copied, hence 1.
  EXPECT_EQ(CopyExampleSets(sets, root.File(u"bin/")), 1);
  EXPECT_EQ(ReadFileBytes(root.NativeFile("config/veltrano/sets/example-a.csv")), example);
  EXPECT_FALSE(NativeExists(root.NativeFile("config/veltrano/sets/readme.txt")));
  // Removes the file but leaves the sets folder, and that folder's presence makes the second call
  // copy nothing and return 0.
  ASSERT_TRUE(RemoveFile(root.File(u"config/veltrano/sets/example-a.csv")));
  EXPECT_EQ(CopyExampleSets(sets, root.File(u"bin/")), 0) << "a removed example stays removed";
  EXPECT_FALSE(NativeExists(root.NativeFile("config/veltrano/sets/example-a.csv")));
}
