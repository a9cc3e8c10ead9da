// The settings dialog's set row and rules page without a window: sets fill the boxes and
// nothing reaches the settings before OK; saving asks before it replaces; faults are shown.
#include <gtest/gtest.h>

#include "JwcFileBuilder.h"
#include "TestKit.h"
#include "desktop/NameSetsModel.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::testkit;

namespace {

// Answers every dialog from preset fields and records questions and messages. An empty nextKey or
// nextPath plays the part of a cancelled dialog.
class TFakeSetsView : public INameSetsView {
 public:
  bool AskYesNo(const Text& q) override {
    questions.push_back(q);
    return yes;
  }
  void ShowMessage(const Text& m) override { messages.push_back(m); }
  bool AskKeyAndTitle(Text& key, Text& title) override {
    key = nextKey;
    title = nextTitle;
    return !nextKey.empty();
  }
  bool PickDrawing(Text& path) override { return Pick(path); }
  bool PickCsvToOpen(Text& path) override { return Pick(path); }
  bool PickCsvToSave(Text& path) override { return Pick(path); }
  // The three file pickers share nextPath, so a test sets it before the click that needs it.
  bool Pick(Text& path) {
    path = nextPath;
    return !nextPath.empty();
  }
  bool yes = true;
  Text nextKey, nextTitle, nextPath;
  std::vector<Text> questions, messages;
};

// Starts on page 1 with group 1 shown, both different from what FormShow selects, so a test can
// tell whether loading a set moves them. The row works on the form's boxes, and its sets live in a
// temporary folder.
class NameSetsRow : public ::testing::Test {
 protected:
  NameSetsRow() : form(formView), row(view, form, dir.File(u"sets/")) {
    settings.GroupNames[0] = u"意匠";
    // Entry 17 is group 1, layer 1 (1 * 16 + 1), so it appears in LayerBox(1) once group 1 is
    // chosen.
    settings.LayerNames[17] = u"壁";
    settings.SxfColorNamesOn = 1;
    form.FormShow(settings);
    form.PageIndex = 1;
    form.ComboBox1Click(1);
  }
  struct TNoQuestions : IForm2View {
    bool AskYesNo(const Text&) override { return false; }
  } formView;
  TTempDir dir;
  TConvertSettings settings;
  TForm2Model form;
  TFakeSetsView view;
  TNameSetsModel row;
};

TEST_F(NameSetsRow, SaveLoadAndRemoveWorkOnTheBoxesOnly) {
  view.nextKey = u"arch";
  view.nextTitle = u"建築";
  ASSERT_TRUE(row.SaveClick());
  ASSERT_EQ(row.Sets().size(), 1u);
  EXPECT_EQ(row.Sets()[0].Title(), u"建築");
  EXPECT_EQ(row.Selected, 0);
  EXPECT_TRUE(view.questions.empty());

  // Typed over, then loaded back: the boxes hold the set again, the page and group shown stay.
  form.GroupBox(0) = u"typed";
  form.LayerBox(1) = u"typed";
  ASSERT_TRUE(row.LoadClick());
  EXPECT_EQ(form.GroupBox(0), u"意匠");
  EXPECT_EQ(form.LayerBox(1), u"壁");
  EXPECT_EQ(form.PageIndex, 1);
  EXPECT_EQ(form.cb1, 1);
  EXPECT_TRUE(form.CheckBox1);  // not part of a set
  form.Undo(0);  // 元に戻す takes the typed names back, on each page
  form.Undo(1);
  EXPECT_EQ(form.GroupBox(0), u"typed");
  EXPECT_EQ(form.LayerBox(1), u"typed");
  ASSERT_TRUE(row.LoadClick());

  // Saving over an existing key asks first; No keeps the set as it was.
  form.GroupBox(0) = u"changed";
  view.yes = false;
  EXPECT_FALSE(row.SaveClick());
  ASSERT_EQ(view.questions.size(), 1u);
  EXPECT_EQ(ToUtf8(view.questions[0]), "名前セット「arch」は既にあります。置き換えますか？");
  TNamesCsv names;
  TNamesCsvError error;
  ASSERT_EQ(LoadNameSet(dir.File(u"sets/"), u"arch", names, error), TSetResult::Done);
  EXPECT_EQ(names.Info.Title, u"建築");
  view.nextKey = u"ARCH";  // only the case differs: refused, nothing asked
  EXPECT_FALSE(row.SaveClick());
  EXPECT_EQ(view.questions.size(), 1u);
  view.nextKey = u"a/b";
  EXPECT_FALSE(row.SaveClick());
  EXPECT_EQ(view.messages.size(), 2u);

  view.yes = false;
  EXPECT_FALSE(row.RemoveClick());
  EXPECT_EQ(row.Sets().size(), 1u);
  view.yes = true;
  EXPECT_TRUE(row.RemoveClick());
  EXPECT_TRUE(row.Sets().empty());
  EXPECT_EQ(row.Selected, -1);
  EXPECT_FALSE(row.LoadClick());
}

// The row opens on the set whose names the dialog opened with, or on none.
TEST_F(NameSetsRow, OpensOnTheSetInEffect) {
  TConvertSettings other = settings;
  other.LayerNames[17] = u"柱";
  ASSERT_EQ(SaveNameSet(dir.File(u"sets/"), u"a-other", other, {}), TSetResult::Done);
  ASSERT_EQ(SaveNameSet(dir.File(u"sets/"), u"b-same", settings, {}), TSetResult::Done);
  row.Refresh();
  ASSERT_EQ(row.Sets().size(), 2u);
  row.SelectSetInEffect();
  EXPECT_EQ(row.Selected, 1);
  form.LayerBox(1) = u"柱";  // the box of layer 17 (group 1 is shown)
  row.SelectSetInEffect();
  EXPECT_EQ(row.Selected, 0);
  form.GroupBox(5) = u"新";
  row.SelectSetInEffect();
  EXPECT_EQ(row.Selected, -1);
}

TEST_F(NameSetsRow, DrawingAndCsvFillTheBoxesAndFaultsAreCounted) {
  WriteFileBytes(dir.NativeFile("plan.jwc"), JwcDrawingOfEveryKind().Build());
  TJwDocuments docs;
  TJwFileKind kind;
  TConvertSettings drawing;
  TFailReason reason;
  // Reads the same drawing directly to get the names that the boxes are expected to hold.
  ASSERT_TRUE(ReadDrawingNamesOnly(docs, dir.File(u"plan.jwc"), kind, drawing, reason));
  view.nextPath = dir.File(u"plan.jwc");
  ASSERT_TRUE(row.FromDrawingClick());
  TConvertSettings shown = row.CurrentNames();
  EXPECT_EQ(shown.GroupNames, drawing.GroupNames);
  EXPECT_EQ(shown.LayerNames, drawing.LayerNames);
  view.nextPath = dir.File(u"missing.jww");
  EXPECT_FALSE(row.FromDrawingClick());
  EXPECT_EQ(view.messages.size(), 1u);

  view.nextPath = dir.File(u"out.csv");
  // Exports before the edits below, so the later import has the drawing's names to bring back.
  ASSERT_TRUE(row.CsvOutClick());
  form.GroupBox(3) = u"壁";
  form.GroupBox(4) = u"壁";                 // two groups of one name
  form.LayerBox(0) = u"とても長いレイヤ名";  // longer than a JWC layer keeps
  const TNameFaults faults = row.Faults();
  EXPECT_TRUE(faults.GroupDuplicate[3] && faults.GroupDuplicate[4]);
  // Group 1 is still shown, so LayerBox(0) is entry 1 * 16 + 0 = 16.
  EXPECT_TRUE(faults.LayerTooLong[16]);
  // Each page counts its own names.
  const TNameFaultCounts counts = CountNameFaults(faults);
  // Both groups of a pair are counted, so one shared name gives 2.
  EXPECT_EQ(counts.GroupDuplicates, 2);
  // The drawing may bring too-long layer names of its own. Subtracting their count leaves just the
  // one typed above.
  EXPECT_EQ(counts.LayersTooLong - CountNameFaults(FindNameFaults(drawing)).LayersTooLong, 1);
  EXPECT_EQ(counts.GroupDuplicates + counts.LayerDuplicates, faults.Duplicates);
  EXPECT_EQ(counts.GroupsTooLong + counts.LayersTooLong, faults.TooLong);
  view.nextPath = dir.File(u"out.csv");
  ASSERT_TRUE(row.CsvInClick());  // back to the drawing's names
  EXPECT_EQ(row.CurrentNames().GroupNames, drawing.GroupNames);
  WriteFileBytes(dir.NativeFile("bad.csv"), TBytes{'x'});
  view.nextPath = dir.File(u"bad.csv");
  EXPECT_FALSE(row.CsvInClick());
  // A failed import leaves the boxes as they were, here with the names from the good file.
  EXPECT_EQ(row.CurrentNames().GroupNames, drawing.GroupNames);
}

// The scope column speaks Japanese; the choice still stands for the file's own word.
TEST(RulesPage, ScopeChoicesShowJapaneseWordsForTheFileWords) {
  const std::pair<TRuleScope, const char*> expected[] = {
      {TRuleScope::All, "すべて"}, {TRuleScope::Group, "グループ"}, {TRuleScope::Layer, "レイヤ"}};
  for (int i = 0; i < 3; ++i) {
    const auto [scope, label] = expected[i];
    EXPECT_EQ(kRuleScopeChoices[i], scope);
    EXPECT_EQ(RuleScopeChoice(scope), i);
    EXPECT_EQ(ToUtf8(RuleScopeLabel(scope)), label);
  }
}

// Follows one selection through the list edits: Add selects the new rule, a move carries the
// selection along with its rule, and Delete falls back to a remaining rule or to -1.
TEST(RulesPage, AddDeleteAndMoveKeepTheSelectionOnTheRule) {
  TRulesPageModel page;
  page.Add();
  page.Rules[0] = {TRuleScope::Layer, u"D-*", u"C-*"};
  page.Add();
  page.Rules[1] = {TRuleScope::All, u"a", u"*"};  // "*" without one in "from"
  EXPECT_EQ(page.Selected, 1);
  ASSERT_EQ(page.Faults().size(), 1u);
  // A fault pairs the rule's index with the text to show. Rule 0 has a star on both sides and
  // gives none; rule 1 has one only in its target.
  EXPECT_EQ(page.Faults()[0], (std::pair<int, TTextId>{1, TTextId::RulesStarWithoutCapture}));
  page.MoveUp();
  EXPECT_EQ(page.Selected, 0);
  EXPECT_EQ(page.Rules[0].From, u"a");
  page.MoveUp();  // already first
  EXPECT_EQ(page.Rules[0].From, u"a");
  page.MoveDown();
  page.MoveDown();  // already last
  EXPECT_EQ(page.Selected, 1);
  EXPECT_EQ(page.Rules[1].From, u"a");
  page.Delete();
  // Deleting the last rule, index 1, moves the selection to index 0 so that it still points at an
  // existing rule.
  EXPECT_EQ(page.Selected, 0);
  ASSERT_EQ(page.Rules.size(), 1u);
  EXPECT_EQ(page.Rules[0].From, u"D-*");
  page.Delete();
  EXPECT_EQ(page.Selected, -1);
  page.Delete();  // nothing left
  EXPECT_TRUE(page.Rules.empty());
}

}  // namespace
