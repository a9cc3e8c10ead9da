// The batch conversion through its window interface, on real files in temporary folders.
#include <gtest/gtest.h>

#include "BatchConvertFixture.h"
#include "JwwDrawingBytes.h"
#include "JwcFileBuilder.h"
#include "TestKit.h"
#include "app/BatchConvert.h"
#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "util/BinaryStream.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

using namespace veltrano;
using namespace veltrano::testkit;
using namespace veltrano::batchtest;

// Runs whole batches on small generated drawings, and on a real one where the corpus is there, and
// holds the report, the calls the window got and the files on disk against each other. Written
// drawings are read back with TJwwData and TJwcData, so the checks are on what a reader finds and
// not on what the batch claims. Options are given as a number of workers and a dry-run flag. Where
// a test runs more than one batch, what the earlier one left in the window or the destination has
// to be cleared or kept apart.
TEST_F(Batch, RefusesAMissingOrSameDestinationAndDoesNothing) {
  Source("a.jww", SmallDrawing(600));
  struct Case {
    Text dest;
    Text message;
  };
  // The last four destinations are one folder spelled in four ways. Comparing the texts would
  // catch only the first of them; the trailing slash, the "/." and the way through "dest/.." need
  // the folders themselves compared.
  const Case cases[] = {
      {u"", u"保存先フォルダを指示して下さい。"},
      {root.File(u"nowhere"), u"保存先フォルダが存在しません。"},
      {RefFolder(), u"保存先フォルダは参照フォルダと同じにしないで下さい。"},
      {RefFolder() + u"/", u"保存先フォルダは参照フォルダと同じにしないで下さい。"},
      {RefFolder() + u"/.", u"保存先フォルダは参照フォルダと同じにしないで下さい。"},
      {root.File(u"dest/../ref"), u"保存先フォルダは参照フォルダと同じにしないで下さい。"},
  };
  for (const auto& c : cases) {
    // Starts each case with empty records; otherwise the focus count of 1 and the single message
    // would hold for the first case only.
    window = {};
    // ConvertBatch is called directly because Run would replace the empty destination of the first
    // case with the "dest" folder.
    std::vector<TBatchItem> items{{JoinPath(RefFolder(), u"a.jww"), u"a.jww"}};
    const TBatchReport report = ConvertBatch(window, settings, root.File(u"work"), {RefFolder()}, c.dest, items);
    EXPECT_TRUE(report.Refused) << ToUtf8(c.dest);
    EXPECT_EQ(window.messages, std::vector<Text>{c.message}) << ToUtf8(c.dest);
    EXPECT_EQ(window.focused, 1);
    // A refusal comes before any progress, so not even the closing count of converted files is
    // shown.
    EXPECT_TRUE(window.statuses.empty());
  }
  EXPECT_EQ(root.Entries(), (std::vector<std::string>{"dest", "ref", "work"}));
  EXPECT_EQ(ReadFileBytes(Ref("a.jww")), SmallDrawing(600));
}

// Four files take three ways through the batch: a.jww and c.jwc are converted, b.txt is turned
// away for its extension, and bad.jww has the right extension but no drawing in it.
TEST_F(Batch, ConvertsDrawingsCountsOnlyWhatWasWrittenAndReportsTheRest) {
  Source("a.jww", SmallDrawing(600));
  Source("b.txt", {1, 2, 3});
  Source("c.jwc", SmallJwc().Build());
  Source("bad.jww", {'n', 'o', 't'});
  // Taken before the run, to be compared with the same files afterwards.
  const TFileState a = StateOf(Ref("a.jww")), c = StateOf(Ref("c.jwc")), bad = StateOf(Ref("bad.jww"));
  const TBatchReport report = Run({u"a.jww", u"b.txt", u"c.jwc", u"bad.jww"});

  // The unsupported file gets a message of its own, and the failures are gathered in one after it.
  // That second message counts 1 file, not 2: an unsupported file is not a failure.
  ASSERT_EQ(window.messages.size(), 2u);
  EXPECT_EQ(window.messages[0],
            u"このファイル拡張子（種類）の変換には対応していません。\r\nファイル名：b.txt\r\n　　拡張子：.txt");
  EXPECT_NE(window.messages[1].find(u"1個のファイルを変換できませんでした。"), Text::npos);
  EXPECT_NE(window.messages[1].find(u"ファイル名：bad.jww"), Text::npos);
  EXPECT_EQ(window.statuses.back(), u"2個のファイルを変換しました。");
  // The status names each file while it is converted.
  EXPECT_NE(std::find(window.statuses.begin(), window.statuses.end(),
                      u"ファイル「" + JoinPath(RefFolder(), u"a.jww") + u"」→「" + JoinPath(DestFolder(), u"a.jww") +
                          u"」変換中です。"),
            window.statuses.end());
  // Every file that was worked on begins and ends once; the unsupported one is not begun.
  EXPECT_EQ(window.started, (std::vector<Text>{JoinPath(RefFolder(), u"a.jww"), JoinPath(RefFolder(), u"c.jwc"),
                                               JoinPath(RefFolder(), u"bad.jww")}));
  // The failed bad.jww counts here too. Each FileStarted needs its FileFinished even when the
  // conversion fails, or a window that counts them would never reach the end.
  EXPECT_EQ(window.finished, 3);
  EXPECT_EQ(report.Converted, 2);
  // The report keeps one entry for each requested file, in the order of the request, so an index
  // here is the position in the list given to Run.
  ASSERT_EQ(report.Files.size(), 4u);
  EXPECT_EQ(report.Files[0].Outcome, TFileOutcome::Converted);
  EXPECT_EQ(report.Files[1].Outcome, TFileOutcome::Unsupported);
  EXPECT_EQ(report.Files[2].Outcome, TFileOutcome::Converted);
  EXPECT_EQ(report.Files[3].Outcome, TFileOutcome::Failed);

  EXPECT_TRUE(NativeExists(Dest("a.jww")));
  EXPECT_TRUE(NativeExists(Dest("c.jwc")));
  EXPECT_FALSE(NativeExists(Dest("bad.jww")));
  EXPECT_FALSE(NativeExists(Dest("b.txt")));
  // Sources are never touched, not even their times.
  for (const auto& [name, before] : {std::pair{"a.jww", a}, std::pair{"c.jwc", c}, std::pair{"bad.jww", bad}}) {
    const TFileState after = StateOf(Ref(name));
    EXPECT_EQ(after.bytes, before.bytes) << name;
    EXPECT_EQ(after.mtime, before.mtime) << name;
  }
  // Nothing else in the destination: no temporary file, no backup.
  EXPECT_EQ(ListFolder(DestFolder(), u"*").size(), 2u);
  // The work folder is only for files needed during the run; nothing may stay in it.
  EXPECT_TRUE(ListFolder(root.File(u"work"), u"*").empty());
}

// A file the probe refuses is reported as not a drawing only when it could be read; one
// that is gone or a folder says that it could not be opened, and why.
TEST_F(Batch, FilesThatCannotBeOpenedSaySo) {
  // Three failures with three different reasons: a file that can be read but is no drawing, a name
  // with no file behind it, and a folder whose name ends like a drawing's.
  Source("bad.jww", {'n', 'o', 't'});
  ASSERT_TRUE(MakeFolderAt(Ref("folder.jwc")));
  const TBatchReport report = Run({u"bad.jww", u"gone.jww", u"folder.jwc"});
  // The system's own words for a missing file.
  const Text missing = platform::IsWindows() ? platform::CheckReadable(JoinPath(RefFolder(), u"gone.jww")).SystemError
                                             : Text(u"No such file or directory");
  // Without this check an empty text would leave the expected reason below with nothing between
  // its brackets.
  ASSERT_FALSE(missing.empty());
  const Text reasons[] = {
      u"Jw_cadの図面ではないか、対応していないバージョンです。",
      u"ファイルを開けませんでした。（" + missing + u"）",
      u"ファイルを開けませんでした。（通常のファイルではありません）",
  };
  ASSERT_EQ(report.Files.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(report.Files[k].Outcome, TFileOutcome::Failed) << k;
    EXPECT_EQ(ReasonText(report.Files[k].Reason), reasons[k]) << k;
  }
  // The reason must reach the user as well as the report.
  EXPECT_NE(window.messages.back().find(reasons[1]), Text::npos);
}

// An empty selection is not refused: the batch runs through and ends with its usual count, here 0,
// and no message.
TEST_F(Batch, NoSelectionCountsZero) {
  Run({});
  EXPECT_EQ(window.statuses, std::vector<Text>{u"0個のファイルを変換しました。"});
  EXPECT_TRUE(window.messages.empty());
}

// The limits are widths, with 1 unit for a narrow character and 2 for a wide one. The checks below
// expect 254 units for a JWW group name, 16 for a JWC group name and 8 for a JWC layer name, so
// one set of names is cut differently in the two files.
TEST_F(Batch, NamesAreCutToEachFormatsLimit) {
  Source("a.jww", SmallDrawing(351));  // no Unicode string in it: ANSI output
  Source("c.jwc", SmallJwc().Build());
  settings.GroupNames[0] = RepeatText(u"A", 300);
  // Far below the JWW limit, but 2 units over the JWC one, which leaves 8 of the 9 characters.
  settings.GroupNames[1] = RepeatText(u"\u5efa", 9);               // 18 units
  settings.LayerNames[1 * 16 + 1] = u"\u3042\u3044\u3046\u3048\u304a";  // five kana, 10 units
  // After seven letters one of the 8 units is left, too little for the kana. It is dropped whole
  // and the result is only 7 units wide.
  settings.LayerNames[1 * 16 + 2] = u"ABCDEFG\u3042";              // 7 + 2 units
  // The second character has no form in code page 932, so the ANSI output holds "?" for it and the
  // report gives a loss, not a cut.
  settings.LayerNames[1 * 16 + 3] = u"\u58c1\U0001F3E0";           // outside code page 932
  const TBatchReport report = Run({u"a.jww", u"c.jwc"});
  ASSERT_EQ(report.Converted, 2);

  TJwwData jww;
  ASSERT_TRUE(jww.FileIn(FromUtf8(Dest("a.jww"))));
  EXPECT_EQ(jww.EntLgrp[0].aStrGLayName, RepeatText(u"A", 254));
  EXPECT_EQ(jww.EntLgrp[1].aStrGLayName, RepeatText(u"\u5efa", 9));
  EXPECT_EQ(jww.EntLay[17].aStrLayName, u"\u3042\u3044\u3046\u3048\u304a");
  EXPECT_EQ(jww.EntLay[19].aStrLayName, u"\u58c1?");
  EXPECT_EQ(jww.EntLay[0].aStrLayName, u"");  // every name is written, empty ones too
  EXPECT_EQ(jww.Enthd.jwVer, 351);

  TJwcData jwc;
  ASSERT_TRUE(jwc.FileIn(FromUtf8(Dest("c.jwc"))));
  EXPECT_EQ(jwc.EntLgrp[0].name, RepeatText(u"A", 16));
  EXPECT_EQ(jwc.EntLgrp[1].name, RepeatText(u"\u5efa", 8));
  EXPECT_EQ(jwc.EntLay[17].name, u"\u3042\u3044\u3046\u3048");
  EXPECT_EQ(jwc.EntLay[18].name, u"ABCDEFG");

  // The report warns of each cut and loss.
  auto warned = [&](int file, TNameWarningKind kind, TNameKind name, int index) {
    // `file` is the place in the list given to Run: 0 is the JWW drawing, 1 the JWC one.
    for (const auto& w : report.Files[file].Warnings)
      if (w.Kind == kind && w.Name == name && w.Index == index) return true;
    return false;
  };
  EXPECT_TRUE(warned(0, TNameWarningKind::Cut, TNameKind::Group, 0));
  // The same name is whole in the JWW file and cut in the JWC one, so warnings belong to a file
  // and not to the settings.
  EXPECT_FALSE(warned(0, TNameWarningKind::Cut, TNameKind::Group, 1));
  EXPECT_TRUE(warned(0, TNameWarningKind::CodePageLoss, TNameKind::Layer, 19));
  EXPECT_TRUE(warned(1, TNameWarningKind::Cut, TNameKind::Group, 1));
  EXPECT_TRUE(warned(1, TNameWarningKind::Cut, TNameKind::Layer, 17));
  EXPECT_TRUE(warned(1, TNameWarningKind::Cut, TNameKind::Layer, 18));
}

TEST_F(Batch, KeepsTheVersionChoosesTheStringFormAndSetsSxfNames) {
  settings.LayerNames[0] = u"\u58c1";
  // With the switch on, a name is the prefix followed by the number: prefix "L" and line type 17
  // give "L17".
  settings.SxfColorNamesOn = 1;
  settings.SxfColorNamePrefix = u"\u8272";  // 色
  settings.SxfLineTypeNamesOn = 1;
  settings.SxfLineTypeNamePrefix = u"L";
  for (std::int32_t version : {351, 420, 700}) {
    for (bool unicode : {false, true}) {
      SCOPED_TRACE(std::to_string(version) + (unicode ? " unicode" : " ansi"));
      settings.UseUnicode = unicode;
      Source("a.jww", SmallDrawing(version));
      // Clears the result of the round before, so that each round writes into a destination
      // without an older drawing or backup.
      RemoveFile(FromUtf8(Dest("a.jww")));
      RemoveFile(FromUtf8(Dest("a.BAK")));
      ASSERT_EQ(Run({u"a.jww"}).Converted, 1);
      TJwwData jww;
      ASSERT_TRUE(jww.FileIn(FromUtf8(Dest("a.jww"))));
      EXPECT_EQ(jww.Enthd.jwVer, version);
      // The sample header holds one Unicode-form colour name from 4.20 on: such a drawing
      // is always written in the Unicode form.
      EXPECT_EQ(jww.MojiEncode, unicode || version >= 420);
      EXPECT_EQ(jww.EntLay[0].aStrLayName, u"\u58c1");
      // The numbers checked are the edges of the renamed ranges: 17 and 256 for colours, 17 and 32
      // for line types. Colour 16 lies just below and must keep the name the sample header gave
      // it.
      if (version >= 420) {
        EXPECT_EQ(jww.EntColS[17].astrUDColorName, u"\u827217");
        EXPECT_EQ(jww.EntColS[256].astrUDColorName, u"\u8272256");
        EXPECT_EQ(jww.EntColS[16].astrUDColorName, MakeHeaderSample(version).colorsEx[16].astrUDColorName);
        EXPECT_EQ(jww.EntLtpS[17].astrUDLTypeName, u"L17");
        EXPECT_EQ(jww.EntLtpS[32].astrUDLTypeName, u"L32");
      }
    }
  }
}

TEST_F(Batch, ExistingDestinationIsBackedUpWithItsTimes) {
  Source("a.jww", SmallDrawing(600));
  WriteFileBytes(Dest("a.jww"), {7, 7, 7});
  // The two times differ so that a backup with access and write time exchanged would be noticed.
  SetTimes(Dest("a.jww"), 1200000000, 1100000000);
  ASSERT_EQ(Run({u"a.jww"}).Converted, 1);
  const TFileSeconds times = FileSecondsOf(Dest("a.BAK"));  // before reading it, which may move the access time
  EXPECT_EQ(times.Write, 1100000000);
  // Under Wine, merely asking a file's type (GetFileType) moves its access time on the
  // Linux file system below, so there the source's access time is gone before it is copied.
  if (!platform::IsWindows()) {
    EXPECT_EQ(times.Access, 1200000000);
  }
  EXPECT_EQ(ReadFileBytes(Dest("a.BAK")), (TBytes{7, 7, 7}));
  TJwwData jww;
  EXPECT_TRUE(jww.FileIn(FromUtf8(Dest("a.jww"))));
}

// The backup comes before the new drawing is written. If it cannot be made, the file has to fail
// there, since going on would destroy the only copy of the old drawing.
TEST_F(Batch, AFailedBackupLeavesTheDestinationAndFailsTheFile) {
  Source("a.jww", SmallDrawing(600));
  WriteFileBytes(Dest("a.jww"), {7, 7, 7});
  ASSERT_TRUE(MakeFolderAt(Dest("a.BAK")));  // a folder where the backup would go
  const TBatchReport report = Run({u"a.jww"});
  EXPECT_EQ(report.Converted, 0);
  ASSERT_EQ(report.Files.size(), 1u);
  EXPECT_EQ(report.Files[0].Outcome, TFileOutcome::Failed);
  // Still the three old bytes: the destination was not opened for writing before the backup
  // succeeded.
  EXPECT_EQ(ReadFileBytes(Dest("a.jww")), (TBytes{7, 7, 7}));
  EXPECT_EQ(window.statuses.back(), u"0個のファイルを変換しました。");
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_NE(window.messages[0].find(u".BAK"), Text::npos);
}

// The backup's name drops the drawing's extension, so x.jww and x.jwc both want x.BAK. The first
// file takes it; a second backup would wipe out the first one's old content, so the second file
// fails instead.
TEST_F(Batch, NeverOverwritesABackupThisBatchMade) {
  Source("x.jww", SmallDrawing(600));
  Source("x.jwc", SmallJwc().Build());
  WriteFileBytes(Dest("x.jww"), {1});
  WriteFileBytes(Dest("x.jwc"), {2});
  const TBatchReport report = Run({u"x.jww", u"x.jwc"});
  EXPECT_EQ(report.Converted, 1);
  EXPECT_EQ(ReadFileBytes(Dest("x.BAK")), TBytes{1});  // the first backup survives
  EXPECT_EQ(ReadFileBytes(Dest("x.jwc")), TBytes{2});  // the second drawing is left as it was
  EXPECT_EQ(report.Files[1].Outcome, TFileOutcome::Failed);
  EXPECT_NE(ReasonText(report.Files[1].Reason).find(u"x.BAK"), Text::npos);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_NE(window.messages[0].find(u"x.jwc"), Text::npos);
}

TEST_F(Batch, SeveralWorkersGiveTheSameReport) {
  std::vector<Text> names;
  for (int i = 0; i < 12; ++i) {
    // Gives four .jwc files (0, 3, 6, 9), two .txt files (5, 10) and six .jww files, of which
    // number 7 holds a single byte and is no drawing. That leaves nine that can be converted,
    // among them JWW versions 420 and 700.
    const std::string n = "d" + std::to_string(i) + (i % 3 == 0 ? ".jwc" : i % 5 == 0 ? ".txt" : ".jww");
    Source(n, i % 3 == 0 ? SmallJwc().Build() : i == 7 ? TBytes{'x'} : SmallDrawing(i % 2 ? 700 : 420));
    names.push_back(FromUtf8(n));
  }
  settings.GroupNames[2] = u"\u610f\u5320";
  const TBatchReport one = Run(names);
  // Copied before the window is cleared for the second run.
  const std::vector<Text> oneMessages = window.messages;
  // The second run gets a destination of its own, so the first run's files stay for the comparison
  // and no backups come into play.
  TTempDir other;
  window = {};
  // Two workers may finish files in any order, yet the entries and messages must come in the order
  // of the request, as with one worker.
  const TBatchReport two = Run(names, other.Path(), {2, false});
  ASSERT_EQ(one.Files.size(), two.Files.size());
  EXPECT_EQ(one.Converted, two.Converted);
  for (std::size_t k = 0; k < one.Files.size(); ++k) {
    EXPECT_EQ(one.Files[k].Outcome, two.Files[k].Outcome) << k;
    EXPECT_EQ(one.Files[k].Reason, two.Files[k].Reason) << k;
    EXPECT_EQ(one.Files[k].Changes.size(), two.Files[k].Changes.size()) << k;
    // Only converted files exist in both destinations; there the two runs must agree byte for
    // byte.
    if (one.Files[k].Outcome == TFileOutcome::Converted) {
      EXPECT_EQ(ReadFileBytes(Dest(ToUtf8(one.Files[k].Name))), ReadFileBytes(other.NativeFile(ToUtf8(one.Files[k].Name))));
    }
  }
  EXPECT_EQ(window.messages, oneMessages);
  EXPECT_EQ(root.Entries(), (std::vector<std::string>{"dest", "ref", "work"}));
  EXPECT_EQ(ListFolder(root.File(u"work"), u"*").size(), 0u);  // images of every worker deleted

}

TEST_F(Batch, DryRunWritesNothingAndListsTheChanges) {
  Source("a.jww", SmallDrawing(600));
  WriteFileBytes(Dest("a.jww"), {9});
  settings.GroupNames[0] = u"G0";  // unchanged
  settings.GroupNames[1] = u"\u5e73\u9762";
  // The empty destination means the "dest" folder, and the options ask for one worker and a dry
  // run.
  const TBatchReport report = Run({u"a.jww"}, {}, {1, true});
  ASSERT_EQ(report.Files.size(), 1u);
  // A dry run has an outcome of its own, which does not add to the count of converted files.
  EXPECT_EQ(report.Files[0].Outcome, TFileOutcome::Checked);
  EXPECT_EQ(report.Converted, 0);
  EXPECT_EQ(ReadFileBytes(Dest("a.jww")), TBytes{9});
  EXPECT_FALSE(NativeExists(Dest("a.BAK")));
  // The list is searched for the two groups instead of being compared whole, so changes to other
  // names do not matter here.
  bool group1 = false, group0 = false;
  for (const auto& c : report.Files[0].Changes) {
    if (c.Kind == TNameKind::Group && c.Index == 1) {
      group1 = true;
      EXPECT_EQ(c.Old, u"G1");
      EXPECT_EQ(c.New, u"\u5e73\u9762");
    }
    if (c.Kind == TNameKind::Group && c.Index == 0) group0 = true;
  }
  EXPECT_TRUE(group1);
  EXPECT_FALSE(group0);
}

TEST_F(Batch, RealDrawingKeepsEveryEntityAndTakesTheNames) {
  VELTRANO_REQUIRE_CORPUS();
  const TBytes sample = ReadFileBytes(CorpusFile("sample.jww"));
  Source("sample.jww", sample);
  // A different name for each of the 256 layers, so that names written one place off would show.
  // Index 255, checked below, is layer 15 of group 15.
  for (int i = 0; i < 256; ++i) settings.LayerNames[i] = u"\u30ec\u30a4\u30e4" + IntToText(i);
  settings.GroupNames[15] = u"\u4e00\u822c";
  ASSERT_EQ(Run({u"sample.jww"}).Converted, 1);
  EXPECT_EQ(ReadFileBytes(Ref("sample.jww")), sample);
  TJwwData source, converted;
  ASSERT_TRUE(source.FileIn(FromUtf8(Ref("sample.jww"))));
  ASSERT_TRUE(converted.FileIn(FromUtf8(Dest("sample.jww"))));
  EXPECT_EQ(converted.EntLay[255].aStrLayName, u"\u30ec\u30a4\u30e4" + IntToText(255));
  EXPECT_EQ(converted.EntLgrp[15].aStrGLayName, u"\u4e00\u822c");
  EXPECT_EQ(converted.EntLineN, source.EntLineN);
  EXPECT_EQ(converted.EntEnkoN, source.EntEnkoN);
  EXPECT_EQ(converted.EntTenN, source.EntTenN);
  EXPECT_EQ(converted.EntMojiN, source.EntMojiN);
  EXPECT_EQ(converted.EntBlockN, source.EntBlockN);
  EXPECT_EQ(converted.EntBlockDefN, source.EntBlockNum);
  // Compares whole records in their order, so a changed field or two exchanged lines are found;
  // the first difference ends the test.
  for (int k = 0; k < source.EntLineN; ++k)
    ASSERT_EQ(std::memcmp(&converted.EntLine[k], &source.EntLine[k], sizeof(TEntJwwLine)), 0) << k;
}

// Two reference folders each hold an a.jww, and both would become dest/a.jww. The first in the
// list must win even when two workers run side by side. The versions, 600 and 420, tell which of
// them was written.
TEST(BatchSameName, TheSecondFileOfOneNameIsRefusedWhateverTheWorkers) {
  TTempDir root;
  for (const char* f : {"one", "two", "dest", "work"}) ASSERT_TRUE(MakeFolderAt(root.NativeFile(f)));
  WriteFileBytes(root.NativeFile("one/a.jww"), SmallDrawing(600));
  WriteFileBytes(root.NativeFile("two/a.jww"), SmallDrawing(420));
  TConvertSettings settings;
  for (int jobs : {1, 2}) {
    // Without this the round with two workers would find the first round's file and back it up,
    // and the check for no a.BAK would fail.
    RemoveFile(root.File(u"dest/a.jww"));
    TRecordingWindow window;
    const TBatchReport report =
        ConvertBatch(window, settings, root.File(u"work"), {root.File(u"one"), root.File(u"two")}, root.File(u"dest"),
                     {{root.File(u"one/a.jww"), u"a.jww"}, {root.File(u"two/a.jww"), u"a.jww"}}, {jobs, false});
    EXPECT_EQ(report.Converted, 1) << jobs;
    EXPECT_EQ(report.Files[1].Outcome, TFileOutcome::Failed) << jobs;
    TJwwData jww;
    ASSERT_TRUE(jww.FileIn(root.File(u"dest/a.jww")));
    EXPECT_EQ(jww.Enthd.jwVer, 600) << jobs;  // the first file's result
    // The second file is refused before it touches the first one's result, so nothing was backed
    // up.
    EXPECT_FALSE(NativeExists(root.NativeFile("dest/a.BAK")));
  }
}

TEST_F(Batch, ADrawingWhoseImagesCannotBeCopiedOutIsNotConverted) {
  // A version-7 drawing whose bound image is cut short: it loads, but saving it would
  // write back a shorter image.
  // The drawing with one image section in place of its empty one: a 100-byte image of
  // which `present` bytes follow.
  auto withImage = [](std::size_t present) {
    TBytes bytes = SmallDrawing(700);
    // Drops the four-byte image count that ends the sample; the new section begins with its own
    // count of 1.
    bytes.resize(bytes.size() - 4);
    TByteBuilder images;
    images.I32(1);
    AnsiStr(images, "a.png");
    // The length always says 100, however many bytes follow. With 50 present the file ends halfway
    // through the image.
    images.I32(100).Fill(0x42, present);
    bytes.insert(bytes.end(), images.Get().begin(), images.Get().end());
    return bytes;
  };
  Source("cut.jww", withImage(50));
  // The counterpart with all 100 bytes shows that the missing bytes cause the failure, and not the
  // image as such.
  Source("whole.jww", withImage(100));

  const TBatchReport report = Run({u"cut.jww", u"whole.jww"});
  EXPECT_EQ(report.Files[0].Outcome, TFileOutcome::Failed);
  EXPECT_EQ(report.Files[1].Outcome, TFileOutcome::Converted);
  EXPECT_FALSE(NativeExists(Dest("cut.jww")));

  // Without a work folder no image can be kept: such a drawing is refused too.
  TRecordingWindow quiet;
  // A fresh destination, because "dest" already holds whole.jww from the run above.
  TTempDir other;
  const TBatchReport noWork =
      ConvertBatch(quiet, settings, Text(), {RefFolder()}, other.Path(), {{JoinPath(RefFolder(), u"whole.jww"), u"whole.jww"}});
  EXPECT_EQ(noWork.Files[0].Outcome, TFileOutcome::Failed);
  EXPECT_TRUE(other.Entries().empty());
}

namespace {

struct TBoundImage {
  std::string name;  // raw ANSI bytes as stored
  TBytes data;
};

// A version-700 drawing from the layout: text entities (font name and text, raw ANSI bytes),
// a dimension with `dimension` as its text, a block definition named `blockName` that an
// insert uses, and the bound images.
TBytes DrawingOfTexts(const std::vector<std::pair<std::string, std::string>>& texts, const std::string& dimension,
                      const std::string& blockName, const std::vector<TBoundImage>& images = {}) {
  constexpr std::int32_t v = 700;
  const TAttrVals att{0, 1, 1, 0, 0, 0, 0};
  THeaderSample header = MakeHeaderSample(v);
  header.unicodeColorName = -1;  // no string in the Unicode form: the texts are written back in theirs
  TByteBuilder b;
  b.Bytes(BuildHeader(header).bytes);
  TArchiveBytes arc(v);
  PutCount(b, static_cast<std::uint32_t>(texts.size() + 2));
  for (const auto& [font, text] : texts) {
    arc.Tag(b, "CDataMoji");
    TMojiVals m;
    m.att = att;
    m.sizeX = m.sizeY = 3;
    m.font = font;
    m.text = text;
    PutMoji(b, v, m);
  }
  arc.Tag(b, "CDataSunpou");
  TSunpoVals d;
  d.att = att;
  d.sen = {att, 0, 0, 10, 0};
  d.moji.att = att;
  d.moji.sizeX = d.moji.sizeY = 2.5;
  d.moji.font = "MS Gothic";
  d.moji.text = dimension;
  PutSunpo(b, v, d);
  arc.Tag(b, "CDataBlock");
  PutBlock(b, v, {att, 0, 0, 1, 1, 0, 0});
  PutCount(b, 1);
  arc.Tag(b, "CDataList");
  PutBlockDefHead(b, v, att, 0, 1, 0, blockName);
  PutCount(b, 1);
  arc.Tag(b, "CDataSen");
  PutLine(b, v, {att, 0, 0, 10, 10});
  b.I32(static_cast<std::int32_t>(images.size()));
  for (const auto& im : images) {
    AnsiStr(b, im.name);
    b.I32(static_cast<std::int32_t>(im.data.size()));
    b.Bytes(im.data);
  }
  return b.Get();
}

// What follows the header section, which the conversion gives new names.
TBytes AfterHeaderSection(const TBytes& drawing) {
  TJwwData reader;
  TBinaryReader in(drawing);
  EXPECT_TRUE(reader.ReadHeaderSection(in));
  return TBytes(drawing.begin() + static_cast<std::ptrdiff_t>(in.Position()), drawing.end());
}

}  // namespace

// A drawing ending before its last bytes is refused, JWC as JWW: read with the rest missing,
// it would be converted with part of its data silently gone.
TEST_F(Batch, ADrawingCutShortIsUnreadableAndNothingIsWritten) {
  const TBytes jww = SmallDrawing(600), jwc = SmallJwc().Build();
  Source("cut.jww", TBytes(jww.begin(), jww.end() - 1));
  Source("cut.jwc", TBytes(jwc.begin(), jwc.end() - 1));
  Source("mid.jwc", TBytes(jwc.begin(), jwc.begin() + static_cast<std::ptrdiff_t>(jwc.size() / 2 + 300)));
  const TBatchReport report = Run({u"cut.jww", u"cut.jwc", u"mid.jwc"});
  EXPECT_EQ(report.Converted, 0);
  for (const TFileReport& f : report.Files) {
    SCOPED_TRACE(ToUtf8(f.Name));
    EXPECT_EQ(f.Outcome, TFileOutcome::Failed);
    EXPECT_EQ(f.Reason, (TFailReason{TFailKind::Unreadable, u"File I/O Error"}));
  }
  EXPECT_TRUE(ListFolder(DestFolder(), u"*").empty());
}

// Texts, font names, a dimension's text and a block's name are the drawing's own: converted,
// they keep every byte, line feeds, control characters and "^m" or "\\n" marks included.
TEST_F(Batch, TheDrawingsOwnTextsKeepEveryByte) {
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"MS Gothic", "a\nb"}, {"MS \x01Mincho", "C:\\new"}, {"^m", "x^my"}, {"\\n", "bell\x07"}, {"", "^m"}};
  const TBytes jww = DrawingOfTexts(texts, "C:\\new\r\n", "blk^m\x1F");
  JwcFileBuilder jwc = SmallJwc();
  for (const auto& [font, text] : texts) jwc.AddText(text);
  Source("a.jww", jww);
  Source("c.jwc", jwc.Build());
  const TBatchReport report = Run({u"a.jww", u"c.jwc"});
  ASSERT_EQ(report.Converted, 2);
  EXPECT_SAME_BYTES(AfterHeaderSection(ReadFileBytes(Dest("a.jww"))), AfterHeaderSection(jww));
  // JWC: tables, records, the text string area and the points lie between the four header
  // blocks and the names.
  const auto body = [](const TBytes& file) {
    return TBytes(file.begin() + 800, file.end() - (256 * 8 + 16 * 16));
  };
  EXPECT_SAME_BYTES(body(ReadFileBytes(Dest("c.jwc"))), body(jwc.Build()));
}

// A bound image a text shows and whose name cannot be a file name is not written back: the
// report says so for that drawing. Two images of one name, in either case and on every system,
// would share one work file: the drawing is refused and says why.
TEST_F(Batch, BoundImagesThatCannotBeWrittenBackAreReported) {
  const TBoundImage plain{"a.png", TBytes(30, 0x11)}, notPlain{"dir\\b.png", TBytes(40, 0x22)};
  Source("plain.jww", DrawingOfTexts({{"", "^@BM%temp%a.png,1"}, {"", "^@BM%temp%dir\\b.png,1"}}, "1", "B",
                                     {plain, notPlain}));
  Source("same.jww", DrawingOfTexts({{"", "^@BM%temp%a.png,1"}}, "1", "B", {plain, {"a.png", TBytes(50, 0x33)}}));
  Source("case.jww", DrawingOfTexts({{"", "^@BM%temp%a.png,1"}}, "1", "B", {plain, {"A.PNG", TBytes(30, 0x44)}}));
  for (const bool dryRun : {true, false}) {
    SCOPED_TRACE(dryRun);
    TBatchOptions options;
    options.DryRun = dryRun;
    const TBatchReport report = Run({u"plain.jww", u"same.jww", u"case.jww"}, {}, options);
    ASSERT_EQ(report.Files.size(), 3u);
    const TFileReport& warned = report.Files[0];
    EXPECT_EQ(warned.Outcome, dryRun ? TFileOutcome::Checked : TFileOutcome::Converted);
    ASSERT_EQ(warned.Warnings.size(), 1u);
    const TNameWarning& w = warned.Warnings[0];
    EXPECT_EQ(w.Kind, TNameWarningKind::ImageNotWritten);
    EXPECT_EQ(w.Name, TNameKind::BoundImage);
    EXPECT_EQ(w.Configured, u"dir\\b.png");
    EXPECT_EQ(ProgramText(TTextId::WarningItem, TLanguage::English,
                          {NameLabel(w.Name, w.Index, TLanguage::English), NameWarningText(warned, w, TLanguage::English, {})}),
              u"bound image 2: not written back into the converted drawing: its name \"dir\\b.png\" cannot be a file name");
    EXPECT_EQ(report.WarningCount(), 1);
    for (const TFileReport* f : {&report.Files[1], &report.Files[2]}) {
      EXPECT_EQ(f->Outcome, TFileOutcome::Failed);
      EXPECT_EQ(f->Reason.Kind, TFailKind::ImageNameTwice);
    }
    EXPECT_EQ(ReasonText(report.Files[2].Reason, TLanguage::English),
              u"Not converted: two images bound into the drawing are both named \"A.PNG\", and one would replace the other.");
    EXPECT_TRUE(ListFolder(root.File(u"work"), u"*").empty());
  }
  EXPECT_EQ(ListFolder(DestFolder(), u"*").size(), 1u);
  // The plain image went back whole; the other one is the loss the report names.
  TJwwData out;
  out.BindImageExr = true;
  ASSERT_TRUE(out.FileIn(root.File(u"dest/plain.jww")));
  ASSERT_EQ(out.BindImageN, 1);
  EXPECT_EQ(out.BindImage[0].Fname, u"a.png");
  EXPECT_EQ(out.BindImage[0].Fsize, 30);
}

// The report lists what the file will hold: a line type Jw_cad cannot draw keeps the
// name "LType_n" whatever the settings say, so its name is no change.
TEST_F(Batch, ReportListsOnlyLineTypeNamesTheFileWillHold) {
  THeaderSample header = MakeHeaderSample(700);
  // Line types 20 and 21 are the two that must keep their generic names; type 22 stays as in the
  // sample and takes the prefix.
  header.lineTypesEx[20].anUDLTypeSegment = 3;
  header.lineTypesEx[21].anUDLTypeSegment = 0;
  TBytes drawing = BuildHeader(header).bytes;
  const TBytes plain = SmallDrawing(700);
  // Joins the changed header to the rest of an ordinary drawing. The cut is made at the end of the
  // unchanged header, since that is the one `plain` begins with.
  drawing.insert(drawing.end(), plain.begin() + static_cast<long>(BuildHeader(MakeHeaderSample(700)).end), plain.end());
  Source("a.jww", drawing);
  settings.SxfLineTypeNamesOn = 1;
  settings.SxfLineTypeNamePrefix = u"L";
  auto lineTypeChanges = [](const TFileReport& file) {
    std::vector<int> indexes;
    for (const auto& c : file.Changes)
      if (c.Kind == TNameKind::SxfLineType) indexes.push_back(c.Index);
    return indexes;
  };
  // The numbers 17 to 32 without 20 and 21, which makes 14 entries.
  std::vector<int> expected;
  for (int n = 17; n <= 32; ++n)
    if (n != 20 && n != 21) expected.push_back(n);
  // The dry run and the real one must list the same changes. The real one comes last, and its file
  // is read back below.
  for (bool dryRun : {true, false}) {
    const TBatchReport report = Run({u"a.jww"}, {}, {1, dryRun});
    ASSERT_EQ(report.Files.size(), 1u);
    EXPECT_EQ(lineTypeChanges(report.Files[0]), expected) << dryRun;
  }
  TJwwData jww;
  ASSERT_TRUE(jww.FileIn(FromUtf8(Dest("a.jww"))));
  EXPECT_EQ(jww.EntLtpS[20].astrUDLTypeName, u"LType_20");
  EXPECT_EQ(jww.EntLtpS[21].astrUDLTypeName, u"LType_21");
  EXPECT_EQ(jww.EntLtpS[22].astrUDLTypeName, u"L22");

  VELTRANO_REQUIRE_CORPUS();
  // Stands after the checks on the generated drawing, so those have run whether or not the corpus
  // is there.
  Source("sample.jww", ReadFileBytes(CorpusFile("sample.jww")));
  const TBatchReport real = Run({u"sample.jww"}, {}, {1, true});
  TJwwData sample;
  ASSERT_TRUE(sample.FileIn(FromUtf8(Ref("sample.jww"))));
  std::vector<int> drawable;
  // For the real drawing the reader itself says which line types keep the generic name, and the
  // report has to agree with it.
  for (int n = 17; n <= 32; ++n)
    if (!sample.WritesGenericLineTypeName(n)) drawable.push_back(n);
  EXPECT_EQ(lineTypeChanges(real.Files[0]), drawable);
}

// A character outside the basic plane is one double-width character: a cut keeps it
// whole or drops it whole, in the file and in the dry run's warnings alike.
TEST_F(Batch, CutsNeverSplitACharacterOutsideTheBasicPlane) {
  settings.UseUnicode = true;
  const Text emoji = u"\U0001F3E0";
  // The emoji takes two UTF-16 units, so a cut made by counting those could leave half of it. Here
  // 126 * 2 + 2 = 254 units just fit; in the next name 127 * 2 = 254 leave no room for it.
  settings.GroupNames[0] = RepeatText(u"\u6f22", 126) + emoji;  // 254 units: fits
  settings.GroupNames[1] = RepeatText(u"\u6f22", 127) + emoji;  // 256 units: the emoji goes
  settings.LayerNames[0] = u"ABCDEF" + emoji;                  // 8 units: fits a JWC layer name
  Source("a.jww", SmallDrawing(700));
  Source("c.jwc", SmallJwc().Build());
  // The dry run must foretell the same cuts as the real run after it, which writes the files read
  // back below.
  for (bool dryRun : {true, false}) {
    const TBatchReport report = Run({u"a.jww", u"c.jwc"}, {}, {1, dryRun});
    ASSERT_EQ(report.Files.size(), 2u);
    std::vector<std::pair<int, Text>> cuts;
    for (const auto& w : report.Files[0].Warnings)
      if (w.Kind == TNameWarningKind::Cut) cuts.push_back({w.Index, w.Written});
    EXPECT_EQ(cuts, (std::vector<std::pair<int, Text>>{{1, RepeatText(u"\u6f22", 127)}})) << dryRun;
    // Only the layer is looked at: the two long group names are far over the JWC limit of 16 units
    // and are cut as they should be.
    for (const auto& w : report.Files[1].Warnings)
      EXPECT_FALSE(w.Kind == TNameWarningKind::Cut && w.Name == TNameKind::Layer && w.Index == 0) << ToUtf8(w.Written);
  }
  TJwwData jww;
  ASSERT_TRUE(jww.FileIn(FromUtf8(Dest("a.jww"))));
  EXPECT_EQ(jww.EntLgrp[0].aStrGLayName, settings.GroupNames[0]);
  EXPECT_EQ(jww.EntLgrp[1].aStrGLayName, RepeatText(u"\u6f22", 127));
  TJwcData jwc;
  ASSERT_TRUE(jwc.FileIn(FromUtf8(Dest("c.jwc"))));
  // The width was taken as 6 + 2 = 8 units, with the emoji as a wide character, before it became a
  // single narrow "?".
  EXPECT_EQ(jwc.EntLay[0].name, u"ABCDEF?");  // one "?" in code page 932
}
