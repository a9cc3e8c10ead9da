/*
 * These tests fill batch reports by hand, with no drawing converted, and check what the report
 * model makes of them: whether a window is needed, the summary line, the rows and their order, and
 * the text form. Two helpers build the input, and several tests share one mixed report so that
 * their expected rows can be compared with each other. A model is built from a finished report;
 * sorting then reorders its rows in place, and the text form follows that order. Only the text
 * test touches the disk, in a temporary folder.
 */
#include <gtest/gtest.h>

#include "TestKit.h"
#include "desktop/BatchReportModel.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

using namespace veltrano;
using namespace veltrano::testkit;

namespace {

// The defaults suit a plain converted JWW file. The format matters to rows as well: it decides the
// hint that ends a code page warning.
TFileReport File(const Text& name, TFileOutcome outcome, TFailReason reason = {}, const Text& format = u"JWW") {
  TFileReport f;
  f.Name = name;
  f.Outcome = outcome;
  f.Reason = std::move(reason);
  f.Format = format;
  return f;
}

// Converted with warnings, skipped, failed and not reached: every kind of row.
TBatchReport MixedReport() {
  TBatchReport report;
  TFileReport jwc = File(u"平面.jwc", TFileOutcome::Converted, {}, u"JWC");
  // The index packs group and layer as group * 16 + layer: 0x21 is group 2, layer 1, which the row
  // shows as "2-1". A group warning carries the bare group number.
  jwc.Warnings.push_back({TNameWarningKind::Cut, TNameKind::Layer, 0x21, u"通り芯補助線", u"通り芯"});
  jwc.Warnings.push_back({TNameWarningKind::CodePageLoss, TNameKind::Group, 2, u"ㄅF", u"ㄅF"});
  TFileReport jww = File(u"a.jww", TFileOutcome::Converted);
  jww.Warnings.push_back({TNameWarningKind::CodePageLoss, TNameKind::Group, 0, u"階ㄅ", u"階ㄅ"});
  report.Files = {jwc, jww, File(u"p.jws", TFileOutcome::Unsupported, {TFailKind::Unsupported, u".jws"}),
                  File(u"bad.jww", TFileOutcome::Failed, {TFailKind::NotDrawing, {}}),
                  File(u"z.jww", TFileOutcome::NotReached, {TFailKind::NotReached, {}})};
  report.Converted = 2;
  return report;
}

}  // namespace

TEST(BatchReportModel, OnlyABatchThatConvertedEverythingWithoutWarningsNeedsNoWindow) {
  TBatchReport clean;
  clean.Files = {File(u"a.jww", TFileOutcome::Converted), File(u"b.jwc", TFileOutcome::Converted, {}, u"JWC")};
  EXPECT_FALSE(BatchNeedsReport(clean));
  EXPECT_FALSE(BatchNeedsReport(TBatchReport{})) << "nothing selected";
  struct Case {
    const char* what;
    TBatchReport report;
  };
  // A copy of the clean report, so the added warning is the only difference that can turn the
  // answer to true.
  TBatchReport warned = clean;
  warned.Files[1].Warnings.push_back({TNameWarningKind::Cut, TNameKind::Layer, 1, u"x", u"y"});
  const Case cases[] = {
      {"a warning", warned},
      {"a skipped file", TBatchReport{.Files = {File(u"p.jws", TFileOutcome::Unsupported)}}},
      {"a failure", TBatchReport{.Files = {File(u"a.jww", TFileOutcome::Failed)}}},
      {"a file not reached", TBatchReport{.Files = {File(u"a.jww", TFileOutcome::NotReached)}}},
  };
  for (const Case& c : cases) EXPECT_TRUE(BatchNeedsReport(c.report)) << c.what;
}

TEST(BatchReportModel, SummaryRowsAndWarningsInTheCommandLinesWords) {
  const TBatchReportModel model(MixedReport());
  // Warnings are counted singly, not per file: two from the JWC file and one from the JWW file
  // make 3.
  EXPECT_EQ(model.Summary, u"変換：2　対象外：1　失敗：1　未変換：1　警告：3");
  struct Row {
    TReportRowKind kind;
    Text file, result, detail;
  };
  // What needs a look first: failures, files not reached, warnings; the converted ones last.
  const Row expected[] = {
      {TReportRowKind::Failed, u"bad.jww", u"失敗", u"Jw_cadの図面ではないか、対応していないバージョンです。"},
      {TReportRowKind::NotReached, u"z.jww", u"未変換", u"変換を中止したため、変換しませんでした。"},
      {TReportRowKind::Warning, u"平面.jwc", u"警告",
       u"レイヤ 2-1：形式の上限の半角8文字分に切ります：\"通り芯補助線\" -> \"通り芯\""},
      {TReportRowKind::Warning, u"平面.jwc", u"警告",
       u"グループ 2：コードページ932にない文字は\"?\"になります：\"ㄅF\" -> \"?F\"（JWCにはUnicodeの形式がありません）"},
      {TReportRowKind::Warning, u"a.jww", u"警告",
       u"グループ 0：コードページ932にない文字は\"?\"になります：\"階ㄅ\" -> \"階?\"（変換設定の「Unicode文字使用」で残せます）"},
      {TReportRowKind::Skipped, u"p.jws", u"対象外", u"このファイル拡張子（種類）の変換には対応していません。（拡張子：.jws）"},
      {TReportRowKind::Converted, u"平面.jwc", u"変換済み", u""},
      {TReportRowKind::Converted, u"a.jww", u"変換済み", u""},
  };
  // This must stop the test on a mismatch, because the loop below indexes `expected` by the
  // model's row count. Five files and three warnings give 8 rows: a converted file with warnings
  // has a row for each warning and one for itself.
  ASSERT_EQ(model.Rows.size(), std::size(expected));
  for (std::size_t i = 0; i < model.Rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(model.Rows[i].Kind, expected[i].kind);
    EXPECT_EQ(model.Rows[i].File, expected[i].file);
    EXPECT_EQ(model.Rows[i].Result, expected[i].result);
    EXPECT_EQ(model.Rows[i].Detail, expected[i].detail);
  }
}

TEST(BatchReportModel, ADestinationThatStoppedTheBatchIsSaidUnderTheCounts) {
  TBatchReport report;
  // `Converted` is not set in this report, yet the summary expects one converted file: the count
  // comes from the outcomes in `Files`.
  report.Files = {File(u"a.jww", TFileOutcome::Converted),
                  File(u"b.jww", TFileOutcome::Failed, {TFailKind::CannotWrite, {}}),
                  File(u"c.jww", TFileOutcome::NotReached, {TFailKind::DestinationFailed, {}})};
  report.DestinationFailed = true;
  const TBatchReportModel model(report);
  EXPECT_EQ(model.Summary, u"変換：1　対象外：0　失敗：1　未変換：1　警告：0\n保存先フォルダに書き込めないため、変換を中止しました。");
  // Row 1 is c.jww, since the failure sorts before it. Its reason kind selects this text; a file
  // left over from a cancelled batch has another one.
  EXPECT_EQ(model.Rows[1].Detail, u"保存先フォルダに書き込めなくなったため、変換しませんでした。");
  report.TemporariesRemoved = 3;
  EXPECT_EQ(TBatchReportModel(report).Summary,
            u"変換：1　対象外：0　失敗：1　未変換：1　警告：0\n中断された変換が残した3個の一時ファイルを削除しました。\n"
            u"保存先フォルダに書き込めないため、変換を中止しました。");
}

TEST(BatchReportModel, TextForTheClipboardAndAFileOneLinePerRowWithTabs) {
  const TBatchReportModel model(MixedReport());
  const Text text = model.AsText(u"\r\n");
  // Searching backwards from position 0 can match only at the start, so this tests a prefix
  // without scanning the whole text.
  EXPECT_EQ(text.rfind(model.Summary + u"\r\nファイル名\t結果\t理由・警告\r\nbad.jww\t失敗\tJw_cadの図面ではないか、対応していないバージョンです。\r\n", 0), 0u);
  // A converted row has no detail but keeps its second tab, so every line has three columns.
  EXPECT_NE(text.find(u"\r\n平面.jwc\t変換済み\t\r\n"), Text::npos);
  std::size_t lines = 0;
  for (std::size_t p = 0; (p = text.find(u"\r\n", p)) != Text::npos; p += 2) ++lines;
  // The 2 stands for the summary and the header; with 8 rows that makes 10 line breaks. It holds
  // because this summary is a single line.
  EXPECT_EQ(lines, 2 + model.Rows.size());
  EXPECT_EQ(text.substr(text.size() - 2), u"\r\n");

  TTempDir dir;
  const Text path = dir.File(u"結果.txt");
  ASSERT_TRUE(model.SaveAs(path));
  const std::string expected = ToUtf8(model.AsText(platform::IsWindows() ? u"\r\n" : u"\n"));
  EXPECT_EQ(ReadFileBytes(NativePath(path)), TBytes(expected.begin(), expected.end()));
  EXPECT_FALSE(model.SaveAs(dir.File(u"gone/結果.txt"))) << "a missing folder is refused, nothing is made";
  // One entry proves that the successful save left no other file behind and that the refused one
  // did not create its folder.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"結果.txt"});
}

// A file the destination already held as it would be written, and files replaced (their old
// content kept as .BAK): the row says unchanged, the summary counts both.
TEST(BatchReportModel, UnchangedFilesAndReplacedOnes) {
  TBatchReport report;
  TFileReport replaced = File(u"b.jww", TFileOutcome::Converted);
  // This flag, not the outcome, brings the .BAK line into the summary; c.jww is converted too but
  // is not counted there.
  replaced.BackedUp = true;
  report.Files = {File(u"a.jww", TFileOutcome::Unchanged), replaced, File(u"c.jww", TFileOutcome::Converted)};
  report.Converted = 2;
  const TBatchReportModel ja(report);
  EXPECT_EQ(ja.Rows[0].Result, u"変更なし");
  EXPECT_EQ(ja.Rows[0].Kind, TReportRowKind::Unchanged);
  // Unchanged files are counted apart from converted ones. The summary adds their count only when
  // there are some: the mixed report's summary has no such entry.
  EXPECT_EQ(ja.Unchanged, 1);
  EXPECT_EQ(ja.Converted, 2);
  EXPECT_EQ(ja.Summary, u"変換：2　対象外：0　失敗：0　未変換：0　警告：0　変更なし：1\n置き換えた1個のファイルは.BAKに残しました。");
  const TBatchReportModel en(report, TLanguage::English);
  EXPECT_EQ(en.Rows[0].Result, u"unchanged");
  EXPECT_EQ(en.Summary,
            u"Converted: 2  Skipped: 0  Failed: 0  Not reached: 0  Warnings: 0  Unchanged: 1\n1 replaced file kept as .BAK.");
  EXPECT_TRUE(BatchNeedsReport(report)) << "the window says which files were left alone";
}

// A header click sorts by its column, a second one reverses; rows alike in the column keep the
// report's own order (failures first), and sorting by no column gives that order back.
TEST(BatchReportModel, ColumnsSortAndTiesKeepTheReportsOrder) {
  TBatchReportModel model(MixedReport());
  // Reads the rows anew at each call, so one lambda serves before and after every sort.
  const auto column = [&model](int c) {
    std::vector<Text> out;
    for (const TReportRow& r : model.Rows) out.push_back(c == 0 ? r.File : r.Result);
    return out;
  };
  const std::vector<Text> own = column(0);
  model.SortByClick(0);
  EXPECT_EQ(column(0), (std::vector<Text>{u"a.jww", u"a.jww", u"bad.jww", u"p.jws", u"z.jww", u"平面.jwc", u"平面.jwc",
                                          u"平面.jwc"}));
  EXPECT_EQ(model.Rows[0].Kind, TReportRowKind::Warning) << "the warning stood before its file";
  EXPECT_EQ(model.Rows[5].Detail.substr(0, 3), u"レイヤ") << "the two warnings in their own order";
  model.SortByClick(0);
  EXPECT_FALSE(model.SortAscending);
  // Reversing the ascending list would put the converted row of 平面.jwc first. The comparison has
  // to be reversed instead, with a stable sort, so that its warnings still lead.
  EXPECT_EQ(column(0).front(), u"平面.jwc");
  EXPECT_EQ(model.Rows[0].Kind, TReportRowKind::Warning) << "ties keep the report's order when descending too";
  EXPECT_EQ(column(0).back(), u"a.jww");
  model.SortByClick(1);
  // A click on another column starts ascending again, though the last sort was descending.
  EXPECT_TRUE(model.SortAscending);
  EXPECT_EQ(column(0), own) << "the result column sorts by kind, which is the report's order";
  model.SortBy(1, false);
  // Kinds run backwards here, from converted to failed; sorting by the label's text would give a
  // different order.
  EXPECT_EQ(column(1), (std::vector<Text>{u"変換済み", u"変換済み", u"対象外", u"警告", u"警告", u"警告", u"未変換", u"失敗"}));
  model.SortBy(-1, true);
  EXPECT_EQ(column(0), own);
  // The search starts just past the break after the summary, so it finds the end of the header
  // line; one further is the first row, which must be bad.jww again.
  EXPECT_EQ(model.AsText().find(u"bad.jww"), model.AsText().find(u"\n", model.Summary.size() + 1) + 1)
      << "the text follows the rows as sorted";
}
