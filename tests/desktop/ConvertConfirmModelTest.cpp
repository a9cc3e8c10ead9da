/*
 * Checks that a dry run of a drawing conversion predicts what the real batch does, and that view
 * settings survive bad input. The conversion tests put small drawings into a temporary source
 * folder, let Prepare run over them, and read the result back as counts, a summary and display
 * lines. Prepare has to come before those reads, since they all describe its run. The first test
 * then runs the real batch on the same input and compares both reports and the files on disk. The
 * destination folder is examined after Prepare as well, because a preview must leave it as it was.
 */
#include <gtest/gtest.h>

#include "JwcFileBuilder.h"
#include "JwwDrawingBytes.h"
#include "TestKit.h"
#include "desktop/NameOptions.h"
#include "desktop/ConvertConfirmModel.h"
#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::testkit;

// Three formats go through one batch because the same two names fare differently in each. The JWW
// takes them, the JWC has to shorten or replace them, and the JWS yields no line at all.
TEST(ConvertConfirm, ListsWhatTheBatchThenWritesAndWritesNothingItself) {
  TTempDir dir;
  ASSERT_TRUE(MakeFolderAt(dir.NativeFile("src")));
  ASSERT_TRUE(MakeFolderAt(dir.NativeFile("dest")));
  ASSERT_TRUE(MakeFolderAt(dir.NativeFile("work")));
  WriteFileBytes(dir.NativeFile("src/a.jww"), SmallDrawing(600));
  WriteFileBytes(dir.NativeFile("src/b.jwc"), JwcDrawingOfEveryKind().Build());
  WriteFileBytes(dir.NativeFile("src/c.jws"), FigureJwsBytes(600));
  TConvertSettings settings;
  settings.GroupNames[1] = u"\u610F\u5320\u56F3\u9762\u306E\u30B0\u30EB\u30FC\u30D7\u540D";  // 20 half-width units
  settings.LayerNames[0] = u"\u58C1\U0001F3E0";  // the house sign: no code page 932
  const std::vector<Text> refs{dir.File(u"src")};
  const std::vector<TBatchItem> items{
      {dir.File(u"src/a.jww"), u"a.jww"}, {dir.File(u"src/b.jwc"), u"b.jwc"}, {dir.File(u"src/c.jws"), u"c.jws"}};

  TConvertConfirmModel model;
  // The folders, items and settings given here are passed unchanged to ConvertBatch below. The
  // comparison depends on that, and on the destination still being empty when the real run starts.
  model.Prepare(refs, dir.File(u"dest"), items, settings, dir.File(u"work/"));
  ASSERT_FALSE(model.Refused());
  EXPECT_TRUE(FolderEntries(dir.NativeFile("dest")).empty());  // "キャンセル" leaves nothing behind

  const std::vector<TConfirmLine> lines = model.Lines();
  // Kind, file and label must all match in one line, since the same name of the same file can
  // appear both as a change and as a warning.
  const auto has = [&](TConfirmLine::TKind kind, const Text& file, const Text& label) {
    return std::any_of(lines.begin(), lines.end(), [&](const TConfirmLine& l) {
      return l.Kind == kind && l.FileName == file && l.Label == label;
    });
  };
  // The indexes are those of the two names set above: GroupNames[1] and LayerNames[0].
  const Text group1 = NameLabel(TNameKind::Group, 1), layer00 = NameLabel(TNameKind::Layer, 0);
  EXPECT_TRUE(has(TConfirmLine::TKind::Change, u"a.jww", group1));
  EXPECT_TRUE(has(TConfirmLine::TKind::Change, u"b.jwc", layer00));
  EXPECT_TRUE(has(TConfirmLine::TKind::Warning, u"b.jwc", group1));   // cut to 16 in a JWC
  EXPECT_TRUE(has(TConfirmLine::TKind::Warning, u"b.jwc", layer00));  // "?" in a JWC
  EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const TConfirmLine& l) { return l.FileName == u"c.jws"; }));
  EXPECT_GT(model.ChangeCount(), 2);

  // "変換": the batch writes exactly what was listed.
  TBatchOptions options;
  options.Messages = false;
  // ConvertBatch reports through a window, so this one swallows its calls and the test can run
  // without a user interface.
  struct TQuiet : IConvertWindow {
    void ShowMessage(const Text&) override {}
    void SetStatusText(const Text&) override {}
    void FocusDestinationButton() override {}
  } window;
  const TBatchReport real = ConvertBatch(window, settings, dir.File(u"work/"), refs, dir.File(u"dest"), items, options);
  // Fatal on a mismatch, because the loop below uses one index for both reports. The same holds
  // for the size check on Changes inside it.
  ASSERT_EQ(real.Files.size(), model.DryRun().Files.size());
  EXPECT_EQ(real.WarningCount(), model.WarningCount());
  for (std::size_t i = 0; i < real.Files.size(); ++i) {
    SCOPED_TRACE(i);
    const TFileReport& listed = model.DryRun().Files[i];
    const TFileReport& done = real.Files[i];
    ASSERT_EQ(done.Changes.size(), listed.Changes.size());
    for (std::size_t k = 0; k < done.Changes.size(); ++k) {
      EXPECT_EQ(done.Changes[k].Index, listed.Changes[k].Index);
      EXPECT_EQ(done.Changes[k].New, listed.Changes[k].New);
    }
    EXPECT_EQ(done.Warnings.size(), listed.Warnings.size());
  }
  TJwwData written;
  ASSERT_TRUE(written.FileIn(dir.File(u"dest/a.jww")));
  // Files keeps the order of the items, so entry 0 is a.jww and entry 1 further down is b.jwc.
  // Reading the files back shows that the listed names reached the disk, not just the batch's own
  // report.
  for (const TNameChange& c : model.DryRun().Files[0].Changes) {
    if (c.Kind == TNameKind::Group) {
      EXPECT_EQ(written.EntLgrp[c.Index].aStrGLayName, c.New);
    }
  }
  TJwcData jwc;
  ASSERT_TRUE(jwc.FileIn(dir.File(u"dest/b.jwc")));
  for (const TNameChange& c : model.DryRun().Files[1].Changes) {
    if (c.Kind == TNameKind::Group) {
      // For a JWC, New has to be the name as the file stores it, after any cut, and not the name
      // that was asked for.
      EXPECT_EQ(jwc.EntLgrp[c.Index].name, c.New);
    }
  }
}

// The window closed while its dry run was under way: the run ends without reading on.
// The files that will replace one the destination holds are named, with the .BAK their old
// content goes to, and counted above the list.
TEST(ConvertConfirm, SaysWhichFilesReplaceExistingOnes) {
  TTempDir dir;
  for (const char* folder : {"src", "dest"}) ASSERT_TRUE(MakeFolderAt(dir.NativeFile(folder)));
  WriteFileBytes(dir.NativeFile("src/a.jww"), SmallDrawing(600));
  WriteFileBytes(dir.NativeFile("src/b.jww"), SmallDrawing(700));
  // Three bytes are no drawing, yet the file counts as replaced: its presence under the target
  // name is enough.
  WriteFileBytes(dir.NativeFile("dest/b.jww"), {1, 2, 3});
  TConvertConfirmModel model;
  model.Prepare({dir.File(u"src")}, dir.File(u"dest"),
                {{dir.File(u"src/a.jww"), u"a.jww"}, {dir.File(u"src/b.jww"), u"b.jww"}}, TConvertSettings(), Text());
  EXPECT_EQ(model.ReplaceCount(), 1);
  Text replaces;
  // Each file adds its name and its replacement note, so a.jww, which replaces nothing, must show
  // an empty note after the colon.
  for (const TConfirmLine& l : model.Lines(TLanguage::English))
    if (l.Kind == TConfirmLine::TKind::File) replaces += l.FileName + u":" + l.Replaces + u";";
  EXPECT_EQ(replaces, u"a.jww:;b.jww:Replaces the existing file (kept as b.BAK);");
  // ChangeCount includes erasures, so the summary's "changed" figure is the difference of the two
  // counts.
  EXPECT_EQ(model.Summary(), u"図面：2　変わる名前：" + IntToText(model.ChangeCount() - model.EraseCount()) +
                                 u"　消える名前：" + IntToText(model.EraseCount()) +
                                 u"　警告：0\n1個の既存のファイルを置き換えます（元のファイルは.BAKに残します）。");
  // Neither a.jww nor b.BAK may exist yet; the preview only announces them.
  EXPECT_EQ(FolderEntries(dir.NativeFile("dest")), std::vector<std::string>{"b.jww"});
}

TEST(ConvertConfirm, AStopRaisedEndsTheDryRunBeforeTheNextFile) {
  TTempDir dir;
  ASSERT_TRUE(MakeFolderAt(dir.NativeFile("src")));
  ASSERT_TRUE(MakeFolderAt(dir.NativeFile("dest")));
  std::vector<TBatchItem> items;
  for (const char* name : {"a.jww", "b.jww", "c.jww"}) {
    WriteFileBytes(dir.NativeFile(std::string("src/") + name), SmallDrawing(700));
    items.push_back({dir.File(u"src/" + FromUtf8(name)), FromUtf8(name)});
  }
  // Raised before Prepare starts, so the result doesn't depend on timing: even the first file must
  // come back as NotReached. The flag is passed by address and has to outlive the call.
  const std::atomic<bool> stop{true};
  TConvertConfirmModel model;
  model.Prepare({dir.File(u"src")}, dir.File(u"dest"), items, TConvertSettings(), Text(), nullptr, &stop);
  EXPECT_EQ(model.ChangeCount(), 0);
  for (const TFileReport& f : model.DryRun().Files) EXPECT_EQ(f.Outcome, TFileOutcome::NotReached) << ToUtf8(f.Name);
  EXPECT_TRUE(FolderEntries(dir.NativeFile("dest")).empty());
}

// A name that becomes empty is listed as an erasure, in the warning colour, and counted apart:
// a blank cell would read as "unchanged".
TEST(ConvertConfirm, ErasuresAreShownAndCountedApart) {
  TTempDir dir;
  ASSERT_TRUE(MakeFolderAt(dir.NativeFile("src")));
  ASSERT_TRUE(MakeFolderAt(dir.NativeFile("dest")));
  WriteFileBytes(dir.NativeFile("src/a.jww"), SmallDrawing(600));  // every slot named: G0.., L0-0..
  TConvertSettings settings;
  settings.GroupNames[1] = u"平面図";
  TConvertConfirmModel model;
  model.Prepare({dir.File(u"src")}, dir.File(u"dest"), {{dir.File(u"src/a.jww"), u"a.jww"}}, settings, Text());
  ASSERT_FALSE(model.Refused());
  // 16 group names and 256 layer names make 272 slots. Only group 1 is given a name, so 272 - 1 =
  // 271 are erased, and the summary shows 1 changed and 271 erased.
  EXPECT_EQ(model.ChangeCount(), 272);
  EXPECT_EQ(model.EraseCount(), 271);
  EXPECT_EQ(model.Summary(), u"図面：1　変わる名前：1　消える名前：271　警告：0");
  EXPECT_EQ(model.Summary(TLanguage::English), u"Drawings: 1  Names changed: 1  Names erased: 271  Warnings: 0");

  int erased = 0;
  for (const TConfirmLine& line : model.Lines(TLanguage::English)) {
    if (line.Kind != TConfirmLine::TKind::Change) continue;
    SCOPED_TRACE(ToUtf8(line.Label));
    EXPECT_FALSE(line.Shown.empty());
    // New stays empty for an erasure, while Shown carries the word to display. Code that needs the
    // real name must read New.
    if (line.New.empty()) {
      ++erased;
      EXPECT_TRUE(line.Erased);
      EXPECT_EQ(line.Shown, u"(erased)");
      EXPECT_EQ(line.Tone, TConfirmTone::Warning);
    } else {
      EXPECT_FALSE(line.Erased);
      EXPECT_EQ(line.Shown, u"平面図");
      EXPECT_EQ(line.Tone, TConfirmTone::NewName);
    }
  }
  // Proves that every erasure has its own line, so none is merged or dropped from the list.
  EXPECT_EQ(erased, 271);
  const std::vector<TConfirmLine> japanese = model.Lines();
  EXPECT_TRUE(std::any_of(japanese.begin(), japanese.end(), [](const TConfirmLine& l) { return l.Shown == u"（消去）"; }));
}

TEST(ViewSettings, ReadWithDefaultsForWhatIsMissingOrWrong) {
  struct Case {
    const char* text;
    TViewSettings expected;
  };
  // A width outside the range is clamped (99999 gives 4000, 5 gives 120), but -3 falls back to the
  // default of 360. Flags accept 0, while "yes" and 2 leave the default. Unknown keys and lines
  // without an equals sign are skipped, both line endings work, and "light" counts only in lower
  // case.
  const Case cases[] = {
      {"", {}},
      {"ConfirmBeforeConvert=0\r\nPreviewShown=0\r\nPreviewWidth=500\r\n", {false, false, 500}},
      {"ConfirmBeforeConvert=yes\nPreviewWidth=-3\nPreviewShown=2\nOther=1\nno equals sign", {}},
      {"PreviewWidth=99999\n", {true, true, 4000}},
      {"PreviewWidth=5\n", {true, true, 120}},
      {"PreviewBackground=light\n", {true, true, 360, false}},
      {"PreviewBackground=Light\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseViewSettings(c.text), c.expected);
  }
  TTempDir dir;
  // Differs from the defaults in the first flag and the width, so a load that merely returned
  // defaults would fail the round trip.
  const TViewSettings changed{false, true, 444, false};
  ASSERT_TRUE(SaveViewSettings(dir.File(u"v.ini"), changed));
  EXPECT_EQ(LoadViewSettings(dir.File(u"v.ini")), changed);
  EXPECT_EQ(LoadViewSettings(dir.File(u"missing.ini")), TViewSettings{});
  EXPECT_EQ(LoadViewSettings(dir.Path()), TViewSettings{});  // a folder
  // Saving reports failure when the parent folder is missing; it doesn't create the folders.
  EXPECT_FALSE(SaveViewSettings(dir.File(u"no/such/folder/v.ini"), changed));
  // The settings file sits beside the data file, with its name derived from it: veltrano.dat gives
  // veltrano-view.ini.
  EXPECT_EQ(ViewSettingsPathFor(dir.File(u"veltrano.dat")), dir.File(u"veltrano-view.ini"));
}
