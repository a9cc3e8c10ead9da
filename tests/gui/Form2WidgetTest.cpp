/*
 * Opens the settings dialog from the main window, works it with key, mouse and input-method
 * events, and compares the session's settings and the files on disk with what was entered. Each
 * test prepares the session or its files, passes a lambda to `WithDialog`, and checks the results
 * once the dialog has closed. Most checks rest on one numbering: `Edit[1]` to `Edit[16]` hold
 * group names 0 to 15, and `Edit[17]` to `Edit[32]` hold the sixteen layer names of the group
 * chosen in `ComboBox1`. `boxes` and `answers`, used for message boxes, are shared with the
 * fixture.
 */
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include "GuiFixture.h"
#include "gui/TForm2.h"
#include "names/NameSets.h"
#include "settings/NamesCsv.h"

using namespace veltrano;
using namespace veltrano::gui;
using namespace veltrano::gui::testing;

namespace {

// Adds the dialog helpers to the GUI fixture. They go through focus and input events rather than
// setters, so the dialog's own reactions to editing are tested as well.
class DialogTest : public GuiTest {
 protected:
  // Opens the dialog with the main window's button and runs `actions` while it is shown;
  // they end by pressing OK or Cancel.
  void WithDialog(const std::function<void(TForm2&)>& actions) {
    // Stays false if the click never leads to a running event loop, so a dialog that failed to
    // open cannot pass as a test with no failures.
    bool ran = false;
    // The timer has to be set before the click: the click returns only after the dialog closes, so
    // the actions must run from the event loop inside it.
    QTimer::singleShot(0, form.get(), [&] {
      TForm2& dialog = *form->SettingsDialog();
      EXPECT_TRUE(dialog.isVisible());
      actions(dialog);
      ran = true;
      // Actions that forget to press a closing button would leave the click waiting for ever;
      // rejecting the dialog turns that into an ordinary failure.
      if (dialog.isVisible()) {
        ADD_FAILURE() << "the dialog was left open";
        dialog.reject();
      }
    });
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(form->SettingsDialog()->isVisible());
  }
  // Types as a user does: ASCII from the keyboard, Japanese committed by the input method.
  static void Type(QLineEdit* edit, const QString& text) {
    // Selecting everything and pressing Delete makes the new text replace the old one. An empty
    // `text` therefore just clears the box.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
      if (c.unicode() < 0x80) {
        QTest::keyClicks(edit, QString(c));
      } else {
        // Key clicks are kept for ASCII; any other character arrives as its own commit event, so
        // the box sees one change per character.
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(edit, &commit);
      }
    }
  }
  // Steps with the arrow keys so that the combo box reports each change as it would for a user.
  // `group` must be an index the list has, since the loops end only on reaching it.
  static void ChooseGroup(TForm2& d, int group) {
    d.PageControl1->setCurrentWidget(d.TabSheet2);
    d.ComboBox1->setFocus();
    while (d.ComboBox1->currentIndex() < group) QTest::keyClick(d.ComboBox1, Qt::Key_Down);
    while (d.ComboBox1->currentIndex() > group) QTest::keyClick(d.ComboBox1, Qt::Key_Up);
  }
  // Reads sixteen boxes in a row: `first` is 1 for the group names and 17 for the layers of the
  // chosen group.
  static QStringList Boxes(TForm2& d, int first) {
    QStringList texts;
    for (int n = first; n < first + 16; ++n) texts << d.Edit[static_cast<std::size_t>(n)]->text();
    return texts;
  }
};

}  // namespace

TEST_F(DialogTest, OpensOnTheFirstPageAndStoresATypedLayerNameAsEntry82) {
  Open();
  // Group 15 is the last one, so its name is expected in `Edit[16]`, one above its index.
  session->Settings.GroupNames[15] = u"設備";
  WithDialog([&](TForm2& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("変換設定"));
    EXPECT_EQ(d.PageControl1->currentWidget(), d.TabSheet1);
    EXPECT_EQ(d.focusWidget(), d.Edit[1]);
    EXPECT_EQ(d.Edit[16]->text(), QStringLiteral("設備"));
    EXPECT_EQ(d.PageControl1->tabText(1), QStringLiteral("レイヤ(&L)"));
    ChooseGroup(d, 5);
    // Group 5 has no name, so its entry is the full-width digit alone.
    EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("５"));
    EXPECT_EQ(d.ComboBox1->itemText(15), QStringLiteral("Ｆ 設備"));  // a group's name beside its digit
    // Typing a group name must relabel the list at once, without OK or a change of group.
    Type(d.Edit[1], QStringLiteral("平面"));
    EXPECT_EQ(d.ComboBox1->itemText(0), QStringLiteral("０ 平面"));
    // `Edit[19]` is the third layer box, offset 2, and group 5 is chosen, so the name belongs to
    // entry 5 * 16 + 2 = 82.
    Type(d.Edit[19], QStringLiteral("壁"));
    QTest::mouseClick(d.Button[1], Qt::LeftButton);  // OK without changing the group
  });
  EXPECT_EQ(session->Settings.LayerNames[82], u"壁");
  EXPECT_EQ(session->Settings.GroupNames[15], u"設備");
}

TEST_F(DialogTest, NumberingGroupsAndLayersThenCancelKeepsTheSettings) {
  Open();
  const TConvertSettings before = session->Settings;
  WithDialog([&](TForm2& d) {
    // `Edit[33]` goes before the number and `Edit[34]` after it. `Button[4]` numbers the groups in
    // decimal, `Button[5]` in hexadecimal.
    Type(d.Edit[33], "G");
    Type(d.Edit[34], "-x");
    QTest::mouseClick(d.Button[4], Qt::LeftButton);
    EXPECT_EQ(d.Edit[1]->text(), "G0-x");
    EXPECT_EQ(d.Edit[16]->text(), "G15-x");
    EXPECT_TRUE(boxes.empty()) << "empty boxes are numbered without a question";
    // The boxes are filled now, so the next numbering asks first. Only six are counted because
    // G0-x to G9-x read the same in both notations, while G10-x to G15-x become GA-x to GF-x.
    answers = {QMessageBox::Yes};
    QTest::mouseClick(d.Button[5], Qt::LeftButton);
    EXPECT_EQ(d.Edit[16]->text(), "GF-x");
    EXPECT_EQ(BoxTexts(), QStringList{"名前の入っている6個の欄を書き換えます。よろしいですか？"});  // G10-x..G15-x
    // 元に戻す, one change at a time, until there is none left.
    EXPECT_TRUE(d.Button[12]->isEnabled());
    EXPECT_FALSE(d.Button[13]->isEnabled());
    // A whole numbering is one undo step. The first undo brings back the decimal names, the second
    // the empty boxes, and the text typed in `Edit[33]` and `Edit[34]` adds no steps of its own.
    QTest::mouseClick(d.Button[12], Qt::LeftButton);
    EXPECT_EQ(d.Edit[16]->text(), "G15-x");
    QTest::mouseClick(d.Button[12], Qt::LeftButton);
    EXPECT_EQ(d.Edit[16]->text(), "");
    EXPECT_FALSE(d.Button[12]->isEnabled());

    ChooseGroup(d, 2);
    QTest::mouseClick(d.Button[8], Qt::LeftButton);
    const QStringList hex{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"};
    EXPECT_EQ(Boxes(d, 17), hex);
    // Switching groups must keep the layer names just filled in for group 2 and show group 3 as
    // still empty, or the names would be lost or spill into another group.
    ChooseGroup(d, 3);
    EXPECT_EQ(Boxes(d, 17), QStringList(16, QString()));
    ChooseGroup(d, 2);
    EXPECT_EQ(Boxes(d, 17), hex);
    QTest::mouseClick(d.Button[2], Qt::LeftButton);  // Cancel
  });
  // Everything above, including the names kept across group changes, must be dropped by Cancel.
  EXPECT_EQ(session->Settings, before);
}

TEST_F(DialogTest, AllLayerButtonsAskAndNoChangesNothing) {
  Open();
  // The replies are used in order: the first press is refused, the second accepted.
  answers = {QMessageBox::No, QMessageBox::Yes};
  WithDialog([&](TForm2& d) {
    // With group 15 chosen, `Edit[32]` shows layer 15 * 16 + 15 = 255, the last one, so it proves
    // that the numbering reaches the end.
    ChooseGroup(d, 15);
    Type(d.Edit[35], "L");
    QTest::mouseClick(d.Button[9], Qt::LeftButton);  // No
    EXPECT_EQ(d.Edit[32]->text(), "");
    QTest::mouseClick(d.Button[9], Qt::LeftButton);  // Yes
    EXPECT_EQ(d.Edit[32]->text(), "L255");
    QTest::mouseClick(d.Button[1], Qt::LeftButton);
  });
  // The question appears at both presses: an earlier No is not remembered, and an empty `Edit[32]`
  // does not suppress it.
  EXPECT_EQ(BoxTexts(), (QStringList{"全レイヤのレイヤ名を[0～255数字]にします。よろしいですか？",
                                     "全レイヤのレイヤ名を[0～255数字]にします。よろしいですか？"}));
  // Layer 0 belongs to a group that was not on display, so the button has to fill more than the
  // visible boxes.
  EXPECT_EQ(session->Settings.LayerNames[0], u"L0");
  EXPECT_EQ(session->Settings.LayerNames[255], u"L255");
}

TEST_F(DialogTest, AFlagStoredAsFiveShowsCheckedAndIsSavedAsOneAndLongNamesSurvive) {
  TWindowState window;
  TConvertSettings settings;
  // Any nonzero flag counts as on. The box is left alone in the dialog, yet OK writes the flag
  // back as 1.
  settings.SxfColorNamesOn = 5;
  settings.GroupNames[3] = Text(300, u'A');  // longer than a box takes by typing
  // The file has to exist before `Open`, which is where the session gets these values.
  ASSERT_TRUE(WriteSettingsFile(Folder("veltrano.dat"), window, settings));
  Open();
  WithDialog([&](TForm2& d) {
    d.PageControl1->setCurrentWidget(d.TabSheet3);
    EXPECT_TRUE(d.CheckBox1->isChecked());
    EXPECT_FALSE(d.CheckBox2->isChecked());
    d.CheckBox2->setFocus();
    QTest::keyClick(d.CheckBox2, Qt::Key_Space);
    Type(d.Edit[38], QStringLiteral("線種"));
    QTest::mouseClick(d.Button[1], Qt::LeftButton);
  });
  EXPECT_EQ(session->Settings.SxfColorNamesOn, 1);
  EXPECT_EQ(session->Settings.SxfLineTypeNamesOn, 1);
  EXPECT_EQ(session->Settings.SxfLineTypeNamePrefix, u"線種");
  // OK must return a name nobody edited at its full 300 characters, not cut to what the box
  // accepts from the keyboard.
  EXPECT_EQ(session->Settings.GroupNames[3], Text(300, u'A'));
}

TEST_F(DialogTest, BackupGenerationsShowTheSettingsAndOkStoresTheChosenNumber) {
  Open();
  session->Settings.BackupGenerations = 5;
  WithDialog([&](TForm2& d) {
    d.PageControl1->setCurrentWidget(d.TabSheet3);
    EXPECT_EQ(d.SpinBoxBackups->value(), 5);
    EXPECT_EQ(d.SpinBoxBackups->minimum(), 1);
    EXPECT_EQ(d.SpinBoxBackups->maximum(), 10);
    d.SpinBoxBackups->setFocus();
    // Two steps down take the value from 5 to 3, so Cancel has a real change to discard.
    QTest::keyClick(d.SpinBoxBackups, Qt::Key_Down);
    QTest::keyClick(d.SpinBoxBackups, Qt::Key_Down);
    QTest::mouseClick(d.Button[2], Qt::LeftButton);  // Cancel
  });
  EXPECT_EQ(session->Settings.BackupGenerations, 5);
  WithDialog([&](TForm2& d) {
    d.PageControl1->setCurrentWidget(d.TabSheet3);
    EXPECT_EQ(d.SpinBoxBackups->value(), 5);  // Cancel kept nothing
    d.SpinBoxBackups->setFocus();
    // 5 + 10 would be 15, past the maximum of 10.
    QTest::keyClick(d.SpinBoxBackups, Qt::Key_PageUp);  // ten steps up, held at the last generation
    EXPECT_EQ(d.SpinBoxBackups->value(), 10);
    QTest::keyClick(d.SpinBoxBackups, Qt::Key_Up);  // no further than 10
    // One step down from 10 gives 9. Had the Up before it gone past the limit, the stored number
    // would be 10 instead.
    QTest::keyClick(d.SpinBoxBackups, Qt::Key_Down);
    QTest::mouseClick(d.Button[1], Qt::LeftButton);
  });
  EXPECT_EQ(session->Settings.BackupGenerations, 9);
}

// The set row opens on the set whose names are in effect, or says （なし）.
TEST_F(DialogTest, SetRowOpensOnTheSetInEffect) {
  Open();
  // Starts from the session's own settings and changes one name, so that setting the same name in
  // the session later makes the two match.
  TConvertSettings office = session->Settings;
  office.GroupNames[0] = u"意匠";
  TNamesCsvInfo info;
  info.Title = u"事務所標準";
  ASSERT_EQ(SaveNameSet(SetsFolderFor(session->SettingsPath), u"office", office, info), TSetResult::Done);
  WithDialog([&](TForm2& d) {
    EXPECT_EQ(d.ComboBoxSets->currentIndex(), -1);
    EXPECT_EQ(d.ComboBoxSets->placeholderText(), QStringLiteral("（なし）"));
    QTest::mouseClick(d.Button[2], Qt::LeftButton);
  });
  session->Settings.GroupNames[0] = u"意匠";
  WithDialog([&](TForm2& d) {
    // The row finds the set by comparing names and shows its title, not the key "office".
    EXPECT_EQ(d.ComboBoxSets->currentText(), QStringLiteral("事務所標準"));
    QTest::mouseClick(d.Button[2], Qt::LeftButton);
  });
}

// The set row, the markers, the rules page and the switches, driven through the widgets; OK
// stores the rules and switches in their own files and nothing else changes before it.
TEST_F(DialogTest, SetRowRulesPageAndSwitchesReachTheirFilesOnOk) {
  Open();
  TConvertSettings office;
  office.GroupNames[0] = u"意匠";
  office.LayerNames[0] = u"壁";
  TNamesCsvInfo info;
  info.Title = u"事務所標準";
  ASSERT_EQ(SaveNameSet(SetsFolderFor(session->SettingsPath), u"office", office, info), TSetResult::Done);
  // Answers the key and title prompt behind `ButtonSave`; returning true accepts it, so the save
  // goes under the key "copy".
  TForm2::SetKeyTitleHook([](Text& key, Text& title) {
    key = u"copy";
    title = u"写し";
    return true;
  });
  WithDialog([&](TForm2& d) {
    ASSERT_EQ(d.ComboBoxSets->count(), 1);
    EXPECT_EQ(d.ComboBoxSets->itemText(0), QStringLiteral("事務所標準"));
    QTest::mouseClick(d.ButtonLoad, Qt::LeftButton);  // nothing chosen yet
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("名前セットを選んでください。"));
    d.ComboBoxSets->setFocus();
    // Down from no selection lands on the first entry, the only set there is.
    QTest::keyClick(d.ComboBoxSets, Qt::Key_Down);
    QTest::mouseClick(d.ButtonLoad, Qt::LeftButton);
    EXPECT_EQ(d.Edit[1]->text(), QStringLiteral("意匠"));
    EXPECT_EQ(d.Edit[17]->text(), QStringLiteral("壁"));

    // Markers follow the typing: a duplicate group name and one too long for a JWC drawing.
    Type(d.Edit[2], QStringLiteral("意匠"));
    // Both boxes of a duplicate pair are marked, which is why the count below is 2 for one
    // repeated name.
    EXPECT_EQ(d.Mark[1]->text(), QStringLiteral("重"));
    EXPECT_EQ(d.Mark[2]->text(), QStringLiteral("重"));
    // Seventeen letters are too long; the shorter name typed afterwards clears the mark.
    Type(d.Edit[3], QStringLiteral("ABCDEFGHIJKLMNOPQ"));
    EXPECT_EQ(d.Mark[3]->text(), QStringLiteral("長"));
    EXPECT_EQ(d.LabelFaults1->text(), QStringLiteral("重複 2　長すぎ 1"));
    EXPECT_EQ(d.LabelFaults2->text(), QStringLiteral("重複 0　長すぎ 0")) << "the layer page counts layers";
    Type(d.Edit[3], QStringLiteral("構造"));
    EXPECT_TRUE(d.Mark[3]->text().isEmpty());

    // This saves the names as they stand in the boxes, and the set is read back at the end of the
    // test.
    QTest::mouseClick(d.ButtonSave, Qt::LeftButton);

    d.PageControl1->setCurrentWidget(d.TabSheet4);
    QTest::mouseClick(d.ButtonRuleAdd, Qt::LeftButton);
    QTest::mouseClick(d.ButtonRuleAdd, Qt::LeftButton);
    ASSERT_EQ(d.RulesGrid->rowCount(), 2);
    // Column 1 takes the pattern and column 2 its replacement; column 0 holds a combo box for the
    // scope.
    d.RulesGrid->item(0, 1)->setText(QStringLiteral("D-*"));
    d.RulesGrid->item(0, 2)->setText(QStringLiteral("C-*"));
    d.RulesGrid->item(1, 1)->setText(QStringLiteral("壁"));
    d.RulesGrid->item(1, 2)->setText(QStringLiteral("外*"));  // a "*" with nothing to stand for
    // The message counts rows from 1, so the fault in row index 1 is reported as row 2.
    EXPECT_EQ(d.LabelRuleFaults->text().left(3), QStringLiteral("2行目"));
    auto* scope = qobject_cast<QComboBox*>(d.RulesGrid->cellWidget(0, 0));
    ASSERT_TRUE(scope);
    ASSERT_EQ(scope->count(), 3);
    EXPECT_EQ(scope->itemText(1), QStringLiteral("グループ"));  // the file's "group" in Japanese
    scope->setFocus();
    QTest::keyClick(scope, Qt::Key_End);  // レイヤ
    d.RulesGrid->setCurrentCell(1, 1);
    QTest::mouseClick(d.ButtonRuleUp, Qt::LeftButton);
    EXPECT_EQ(d.RulesGrid->item(0, 1)->text(), QStringLiteral("壁"));
    // The current row moves up together with its rule, so Delete removes the faulty one. The D-*
    // rule stays, and the scope chosen for it must have travelled with it.
    QTest::mouseClick(d.ButtonRuleDelete, Qt::LeftButton);
    ASSERT_EQ(d.RulesGrid->rowCount(), 1);
    EXPECT_TRUE(d.LabelRuleFaults->text().isEmpty());
    d.CheckBoxRules->setChecked(true);
    d.PageControl1->setCurrentWidget(d.TabSheet3);
    EXPECT_TRUE(d.CheckBoxConfirm->isChecked());
    d.CheckBoxKeepEmpty->setChecked(true);
    d.CheckBoxConfirm->setChecked(false);
    EXPECT_FALSE(session->NameOptions.RulesOn) << "nothing is kept before OK";
    QTest::mouseClick(d.Button[1], Qt::LeftButton);
  });
  // The hook is static and would otherwise stay in place for later tests.
  TForm2::SetKeyTitleHook(nullptr);
  const TNameOptions expected{{{TRuleScope::Layer, u"D-*", u"C-*"}}, true, true};
  EXPECT_EQ(session->NameOptions, expected);
  EXPECT_FALSE(session->View.ConfirmBeforeConvert);
  EXPECT_EQ(session->Settings.GroupNames[1], u"意匠");
  // Reads the options back from disk, since a match in the session alone would not show that OK
  // wrote the file.
  TNameOptions read;
  EXPECT_TRUE(LoadNameOptions(session->SettingsPath, read).empty());
  EXPECT_EQ(read, expected);
  TNamesCsv copy;
  TNamesCsvError error;
  ASSERT_EQ(LoadNameSet(SetsFolderFor(session->SettingsPath), u"copy", copy, error), TSetResult::Done);
  EXPECT_EQ(copy.Info.Title, u"写し");
}

// "CSV出力" and "CSV入力" through the file picker: the chosen file gets the names in the boxes,
// typed ones included, or gives the boxes its names; a cancelled picker and an unreadable
// file leave the boxes as they were.
TEST_F(DialogTest, CsvButtonsWriteAndReadTheFilesThePickerChooses) {
  Open();
  const Text written = Folder("out.csv"), toRead = Folder("in.csv");
  TConvertSettings names;
  names.GroupNames[0] = u"電気";
  names.LayerNames[0] = u"照明";
  ASSERT_TRUE(WriteNamesCsvFile(toRead, names));
  const TConvertSettings before = session->Settings;
  std::vector<int> kinds;
  Text chosen;
  bool answer = true;
  // Stands in for the file picker: it records the kind asked for, hands over `chosen` and returns
  // `answer`, where false means cancelled. It refers to local variables, so it must be removed
  // before the test ends.
  TForm2::SetPickerHook([&](int kind, Text& path) {
    kinds.push_back(kind);
    path = chosen;
    return answer;
  });
  WithDialog([&](TForm2& d) {
    // This name is never confirmed with OK, so finding it in the written file shows that the
    // export reads the boxes, not the session.
    Type(d.Edit[1], "A-1");
    chosen = written;
    answer = false;
    QTest::mouseClick(d.ButtonCsvOut, Qt::LeftButton);
    EXPECT_FALSE(IsFile(written)) << "a cancelled picker writes nothing";
    answer = true;
    QTest::mouseClick(d.ButtonCsvOut, Qt::LeftButton);

    chosen = toRead;
    answer = false;
    QTest::mouseClick(d.ButtonCsvIn, Qt::LeftButton);
    EXPECT_EQ(d.Edit[1]->text(), QStringLiteral("A-1"));
    answer = true;
    // The picker succeeds here but the file does not exist, so the failure comes from reading: one
    // message, and the typed name stays.
    chosen = Folder("missing.csv");
    QTest::mouseClick(d.ButtonCsvIn, Qt::LeftButton);
    EXPECT_EQ(boxes.size(), 1u) << "an unreadable file is reported";
    EXPECT_EQ(d.Edit[1]->text(), QStringLiteral("A-1"));
    chosen = toRead;
    QTest::mouseClick(d.ButtonCsvIn, Qt::LeftButton);
    EXPECT_EQ(d.Edit[1]->text(), QStringLiteral("電気"));
    EXPECT_EQ(d.Edit[17]->text(), QStringLiteral("照明"));
    EXPECT_TRUE(d.Edit[2]->text().isEmpty()) << "a name the file does not list is emptied";
    QTest::mouseClick(d.Button[2], Qt::LeftButton);  // Cancel
  });
  TForm2::SetPickerHook(nullptr);
  // Kind 2 comes from the two export presses and kind 1 from the three import presses, the
  // cancelled ones included.
  EXPECT_EQ(kinds, (std::vector<int>{2, 2, 1, 1, 1}));
  TNamesCsv csv;
  TNamesCsvError error;
  ASSERT_TRUE(ReadNamesCsvFile(written, csv, error)) << error.ToString();
  TConvertSettings read;
  ApplyNamesCsv(csv, read);
  // The first name is the typed one and the others equal the settings from before, so the file
  // carries the full set of names, and the later import did not touch it.
  EXPECT_EQ(read.GroupNames[0], u"A-1");
  EXPECT_EQ(read.GroupNames[1], before.GroupNames[1]);
  EXPECT_EQ(read.LayerNames, before.LayerNames);
  EXPECT_EQ(session->Settings, before) << "Cancel keeps the settings";
}
