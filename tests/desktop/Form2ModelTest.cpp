#include <gtest/gtest.h>

#include <deque>

#include "desktop/Form2Model.h"

using namespace veltrano;

namespace {

// Keeps each question and returns a preset answer, so a test can decide the reply and check what
// was asked, or that nothing was.
class TAnsweringView : public IForm2View {
 public:
  bool AskYesNo(const Text& question) override {
    questions.push_back(question);
    return answer;
  }
  bool answer = true;
  std::vector<Text> questions;
};

class Form2 : public ::testing::Test {
 protected:
  Form2() : model(view) {
    ResetConversionSettings(settings);
    for (int g = 0; g < 16; ++g) settings.GroupNames[g] = u"G" + IntToText(g);
    for (int i = 0; i < 256; ++i) settings.LayerNames[i] = u"L" + IntToText(i);
    model.FormShow(settings);
  }
  std::vector<Text> LayerBoxes() {
    std::vector<Text> boxes;
    for (int l = 0; l < 16; ++l) boxes.push_back(model.LayerBox(l));
    return boxes;
  }
  std::vector<Text> GroupBoxes() {
    std::vector<Text> boxes;
    for (int g = 0; g < 16; ++g) boxes.push_back(model.GroupBox(g));
    return boxes;
  }
  // Builds sixteen expected names: prefix L with first 32 gives L32 to L47. With hex set, first
  // has to stay 0, because i indexes the sixteen digits directly.
  static std::vector<Text> Numbered(const Text& prefix, const Text& suffix, bool hex, int first = 0) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::vector<Text> names;
    for (int i = first; i < first + 16; ++i) names.push_back(prefix + (hex ? Text(1, kHex[i]) : IntToText(i)) + suffix);
    return names;
  }

  // Members are constructed in this order, so the view has to stand before the model that is given
  // it.
  TAnsweringView view;
  TConvertSettings settings;
  TForm2Model model;
};

}  // namespace

TEST_F(Form2, ShowLoadsTheSettingsOnTheFirstPageWithGroupZero) {
  settings.SxfColorNamesOn = 5;
  settings.SxfColorNamePrefix = u"色";
  settings.UseUnicode = true;
  // An edit box, the group and the page are all moved off their starting values, so the checks
  // below show that a second FormShow resets them.
  model.Edit(33) = u"left over";
  model.ComboBox1Click(4);
  model.PageIndex = 2;
  model.FormShow(settings);
  EXPECT_EQ(model.GroupBox(15), u"G15");
  EXPECT_EQ(model.cb1, 0);
  EXPECT_EQ(model.PageIndex, 0);
  EXPECT_EQ(LayerBoxes(), Numbered(u"L", u"", false));
  for (int n = 33; n <= 36; ++n) EXPECT_EQ(model.Edit(n), u"") << n;
  EXPECT_TRUE(model.CheckBox1);  // 5 counts as on
  EXPECT_FALSE(model.CheckBox2);
  EXPECT_TRUE(model.CheckBox3);
  EXPECT_EQ(model.Edit(37), u"色");

  model.Button1Click(settings);
  EXPECT_EQ(settings.SxfColorNamesOn, 1);  // saved back as exactly 1
}

TEST_F(Form2, NumberingButtonsOfTheGroupAndLayerPages) {
  struct Case {
    void (TForm2Model::*button)();
    bool groups;
    std::vector<Text> expected;
  };
  model.Edit(33) = u"G";
  model.Edit(34) = u"-x";
  model.Edit(35) = u"P";
  model.Edit(36) = u"S";
  const Case cases[] = {
      {&TForm2Model::Button4Click, true, Numbered(u"G", u"-x", false)},
      {&TForm2Model::Button5Click, true, Numbered(u"G", u"-x", true)},
      {&TForm2Model::Button3Click, true, std::vector<Text>(16)},
      {&TForm2Model::Button7Click, false, Numbered(u"P", u"S", false)},
      {&TForm2Model::Button8Click, false, Numbered(u"P", u"S", true)},
      {&TForm2Model::Button6Click, false, std::vector<Text>(16)},
  };
  for (const Case& c : cases) {
    (model.*c.button)();
    EXPECT_EQ(c.groups ? GroupBoxes() : LayerBoxes(), c.expected);
  }
}

// The page buttons ask (default No) before a name in a box is lost, and only then; the
// question says how many names it would be.
TEST_F(Form2, PageButtonsAskBeforeTheyOverwriteOrEmptyNames) {
  struct Case {
    void (TForm2Model::*button)();
    bool groups;
    Text question;
  };
  const Case cases[] = {
      {&TForm2Model::Button3Click, true, u"名前の入っている3個の欄を空にします。よろしいですか？"},
      {&TForm2Model::Button4Click, true, u"名前の入っている3個の欄を書き換えます。よろしいですか？"},
      {&TForm2Model::Button5Click, true, u"名前の入っている3個の欄を書き換えます。よろしいですか？"},
      {&TForm2Model::Button6Click, false, u"名前の入っている3個の欄を空にします。よろしいですか？"},
      {&TForm2Model::Button7Click, false, u"名前の入っている3個の欄を書き換えます。よろしいですか？"},
      {&TForm2Model::Button8Click, false, u"名前の入っている3個の欄を書き換えます。よろしいですか？"},
  };
  for (const Case& c : cases) {
    const int first = c.groups ? 1 : 17;
    for (int i = 0; i < 16; ++i) model.Edit(first + i).clear();
    model.Edit(first + 2) = u"壁";
    model.Edit(first + 9) = u"柱";
    model.Edit(first + 0) = u"0";  // the name numbering gives it: not lost (for the clearing buttons it is)
    if (c.button == &TForm2Model::Button3Click || c.button == &TForm2Model::Button6Click) model.Edit(first + 0) = u"x";
    else model.Edit(first + 4) = u"y";
    const std::vector<Text> before = c.groups ? GroupBoxes() : LayerBoxes();

    view.questions.clear();
    view.answer = false;
    (model.*c.button)();
    EXPECT_EQ(view.questions, std::vector<Text>{c.question});
    EXPECT_EQ(c.groups ? GroupBoxes() : LayerBoxes(), before) << "No keeps the names";

    view.answer = true;
    (model.*c.button)();
    EXPECT_NE(c.groups ? GroupBoxes() : LayerBoxes(), before);
    view.questions.clear();
    (model.*c.button)();  // nothing left to lose: no question
    EXPECT_TRUE(view.questions.empty());
  }
  // Empty boxes are filled without a question.
  for (int i = 0; i < 16; ++i) model.GroupBox(i).clear();
  view.questions.clear();
  model.Button4Click();
  EXPECT_TRUE(view.questions.empty());
  EXPECT_EQ(GroupBoxes(), Numbered(u"", u"", false));
}

TEST_F(Form2, LayerBoxesFollowTheGroupAndCancelKeepsTheSettings) {
  const TConvertSettings before = settings;
  model.ComboBox1Click(2);
  EXPECT_EQ(LayerBoxes(), Numbered(u"L", u"", false, 32));
  model.Button8Click();  // empty prefix and suffix: "0".."F"
  // Leaving group 2 and coming back shows that the model keeps the names of a group that is not on
  // display. Group 2 starts at entry 2 * 16 = 32.
  model.ComboBox1Click(3);
  EXPECT_EQ(LayerBoxes(), Numbered(u"L", u"", false, 48));
  model.ComboBox1Click(2);
  EXPECT_EQ(LayerBoxes(), Numbered(u"", u"", true));
  model.Button2Click();
  model.FormClose();
  EXPECT_EQ(settings, before);
}

TEST_F(Form2, TypedLayerNameIsStoredAtGroupTimesSixteenPlusLayer) {
  model.ComboBox1Click(5);
  model.LayerBox(2) = u"壁";
  model.GroupBox(1) = u"平面";
  model.Button1Click(settings);  // without changing the group first
  // Group 5, layer 2 is entry 5 * 16 + 2 = 82; its neighbour 81 has to keep its name.
  EXPECT_EQ(settings.LayerNames[82], u"壁");
  EXPECT_EQ(settings.GroupNames[1], u"平面");
  EXPECT_EQ(settings.LayerNames[81], u"L81");
}

TEST_F(Form2, WholeLayerButtonsAskFirstAndNoChangesNothing) {
  struct Case {
    void (TForm2Model::*button)();
    // Group 2, layer 3 is entry 2 * 16 + 3 = 35, which is 23 in hex; likewise 112 is 70 in hex.
    Text question, first, last, group2layer3, shownBox0;  // the box shows group 7's layer 0 (entry 112)
  };
  const Case cases[] = {
      {&TForm2Model::Button9Click, u"全レイヤのレイヤ名を[0～255数字]にします。よろしいですか？", u"L0", u"L255", u"L35", u"L112"},
      {&TForm2Model::Button10Click, u"全レイヤのレイヤ名を[00～FF文字]にします。よろしいですか？", u"L00", u"LFF", u"L23", u"L70"},
      {&TForm2Model::Button11Click, u"全レイヤのレイヤ名を空にします。よろしいですか？", u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    // Showing the form again drops the names left by the previous case. The prefix is set
    // afterwards because FormShow empties that box.
    model.FormShow(settings);
    model.Edit(35) = u"L";
    model.ComboBox1Click(7);
    model.LayerBox(0) = u"typed";

    view.answer = false;
    view.questions.clear();
    (model.*c.button)();
    EXPECT_EQ(view.questions, std::vector<Text>{c.question});
    EXPECT_EQ(model.LayerBox(0), u"typed");
    // Saving goes into a copy, so the fixture's settings stay the same starting point for the next
    // case.
    TConvertSettings unchanged = settings;
    model.Button1Click(unchanged);
    EXPECT_EQ(unchanged.LayerNames[0], u"L0");
    EXPECT_EQ(unchanged.LayerNames[112], u"typed");

    view.answer = true;
    (model.*c.button)();
    EXPECT_EQ(model.LayerBox(0), c.shownBox0);  // the boxes are reloaded, the typed text is gone
    TConvertSettings changed = settings;
    model.Button1Click(changed);
    EXPECT_EQ(changed.LayerNames[0], c.first);
    EXPECT_EQ(changed.LayerNames[255], c.last);
    EXPECT_EQ(changed.LayerNames[35], c.group2layer3);
  }
}

TEST_F(Form2, BackupGenerationsRoundTripAndStayInRange) {
  settings.BackupGenerations = 7;
  model.BackupGenerations = 2;  // left over from the last time the dialog was open
  model.FormShow(settings);
  EXPECT_EQ(model.BackupGenerations, 7);

  // OK stores what the page shows; a value no control offers is held to 1..10.
  const std::pair<int, int> cases[] = {{1, 1}, {10, 10}, {0, 1}, {11, 10}, {4, 4}};
  for (const auto& [shown, stored] : cases) {
    model.BackupGenerations = shown;
    model.Button1Click(settings);
    EXPECT_EQ(settings.BackupGenerations, stored) << shown;
  }

  // Cancel leaves the settings' value.
  model.FormShow(settings);
  model.BackupGenerations = 1;
  model.Button2Click();
  EXPECT_EQ(settings.BackupGenerations, 4);
}

TEST_F(Form2, UndoStepsBackThroughEachPagesOwnChanges) {
  model.Type(1, u"G0a");
  model.Type(1, u"G0ab");  // the same run of typing: one step
  model.Type(2, u"x");
  model.Type(33, u"P");    // a prefix is no name: no step
  model.Button4Click();    // asked (answered Yes)
  ASSERT_EQ(model.GroupBox(0), u"P0");
  model.Undo(0);
  EXPECT_EQ(model.GroupBox(0), u"G0ab");
  EXPECT_EQ(model.GroupBox(1), u"x");
  model.Undo(0);
  EXPECT_EQ(model.GroupBox(1), u"G1");
  EXPECT_EQ(model.GroupBox(0), u"G0ab");
  model.Undo(0);
  EXPECT_EQ(GroupBoxes(), Numbered(u"G", u"", false));
  EXPECT_FALSE(model.CanUndo(0));
  model.Undo(0);  // nothing left: nothing happens
  EXPECT_EQ(GroupBoxes(), Numbered(u"G", u"", false));

  // The layer page: typing in one box of two groups is two steps; undoing shows the group
  // the change was made on.
  model.ComboBox1Click(2);
  model.Type(17, u"a");
  model.ComboBox1Click(3);
  model.Type(17, u"b");
  model.Button6Click();
  model.ComboBox1Click(5);
  model.Button11Click();
  EXPECT_FALSE(model.CanUndo(0)) << "the pages keep their own steps";
  model.Undo(1);
  EXPECT_EQ(model.cb1, 5);
  EXPECT_EQ(LayerBoxes(), Numbered(u"L", u"", false, 80));
  model.Undo(1);
  EXPECT_EQ(model.cb1, 3);
  EXPECT_EQ(model.LayerBox(0), u"b");
  model.Undo(1);
  EXPECT_EQ(model.LayerBox(0), u"L48");
  model.Undo(1);
  EXPECT_EQ(model.cb1, 2);
  EXPECT_EQ(LayerBoxes(), Numbered(u"L", u"", false, 32));
  EXPECT_FALSE(model.CanUndo(1));

  // Names read in are one step of each page; the page and group shown stay.
  model.PageIndex = 1;
  model.ShowNames(std::vector<Text>(16, u"g"), std::vector<Text>(256, u"l"));
  EXPECT_EQ(model.GroupBox(3), u"g");
  EXPECT_EQ(model.LayerBox(3), u"l");
  EXPECT_EQ(model.Edit(33), u"P");
  EXPECT_EQ(model.PageIndex, 1);
  model.Undo(0);
  model.Undo(1);
  EXPECT_EQ(GroupBoxes(), Numbered(u"G", u"", false));
  EXPECT_EQ(LayerBoxes(), Numbered(u"L", u"", false, 32));

  // Opening the dialog again forgets the steps.
  model.Type(1, u"z");
  model.FormShow(settings);
  EXPECT_FALSE(model.CanUndo(0));
}
