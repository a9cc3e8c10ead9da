// The settings dialog "変換設定": the row of name sets, three pages of name boxes and options
// over TForm2Model, and the page of rename rules over TRulesPageModel. Each handler is one
// call into a model; the widgets show the model's texts again after it.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

#include "desktop/ConvertConfirmModel.h"
#include "desktop/Form2Model.h"
#include "desktop/NameOptions.h"
#include "desktop/NameSetsModel.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;

namespace veltrano::gui {

class TForm2 : public QDialog, public IForm2View, public INameSetsView {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);

  // Shows the dialog modally for `settings`, the name options and the view switches, with the
  // sets of `setsFolder`; OK writes all three back. True after OK.
  bool Execute(TConvertSettings& settings, TNameOptions& options, TViewSettings& view, const Text& setsFolder);
  bool Execute(TConvertSettings& settings);  // without sets, rules or switches (their widgets idle)

  bool AskYesNo(const Text& question) override;
  void ShowMessage(const Text& message) override;
  bool AskKeyAndTitle(Text& key, Text& title) override;
  bool PickDrawing(Text& path) override;
  bool PickCsvToOpen(Text& path) override;
  bool PickCsvToSave(Text& path) override;
  // Hooks for tests and the screenshots: the key-and-title question and the file pickers
  // (kind 0 a drawing, 1 a names file to read, 2 one to write).
  static void SetKeyTitleHook(std::function<bool(Text& key, Text& title)> hook);
  static void SetPickerHook(std::function<bool(int kind, Text& path)> hook);

  TForm2Model Model{*this};
  QTabWidget* PageControl1;
  QWidget *TabSheet1, *TabSheet2, *TabSheet3;
  std::array<QLineEdit*, kForm2EditCount + 1> Edit{};  // Edit[1]..Edit[38]
  QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;
  QSpinBox* SpinBoxBackups;  // the backup generations, on the page "その他"
  QComboBox* ComboBox1;
  std::array<QPushButton*, 14> Button{};  // Button[1]..Button[13]; 12 and 13 are 元に戻す
  QLabel* Label47;

  // The set row.
  std::unique_ptr<TNameSetsModel> Sets;
  QComboBox* ComboBoxSets;
  QPushButton *ButtonLoad, *ButtonSave, *ButtonRemove, *ButtonFromDrawing, *ButtonCsvIn, *ButtonCsvOut;
  // Beside each name box Edit1..Edit32: "重" for a duplicate, "長" for a name a JWC drawing cuts.
  std::array<QLabel*, 33> Mark{};
  QLabel *LabelFaults1, *LabelFaults2;
  // The rules page.
  TRulesPageModel Rules;
  Text RulesFileFault;  // why the rules file could not be read, shown on the rules page
  QWidget* TabSheet4;
  QCheckBox *CheckBoxRules, *CheckBoxKeepEmpty, *CheckBoxConfirm;
  QTableWidget* RulesGrid;
  QPushButton *ButtonRuleAdd, *ButtonRuleDelete, *ButtonRuleUp, *ButtonRuleDown;
  QLabel* LabelRuleFaults;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The widgets, step by step: the pages of the tab control in their order, the set row
  // above them and the row of OK and Cancel below.
  void BuildGroupsPage();
  void BuildLayersPage();
  void BuildOtherPage();
  void AddBackupRow(QVBoxLayout* page);  // the backup generations and their note
  void BuildRulesPage();
  void BuildRulesGrid();
  QWidget* BuildSetRow();
  QWidget* BuildButtonPanel();
  // Edit<n> and Button<n>, wired to the model.
  QLineEdit* MakeEdit(int n, QWidget* page);
  QPushButton* MakeButton(int n, TTextId text, QWidget* page);
  // Sixteen labelled boxes in two columns of eight, numbered from `firstEdit`, with their marks.
  QGridLayout* BoxGrid(QWidget* page, int firstEdit);
  // Clear, prefix and suffix boxes, the two numbering buttons and 元に戻す.
  QHBoxLayout* AffixRow(QWidget* page, int clear, int prefix, int decimal, int hex, int undo);
  // The label of the page's fault counts and the notes on the two formats, at its foot.
  QLabel* AddFaultsAndNotes(QVBoxLayout* page, QWidget* sheet, const char* name, TTextId jwcNote, TTextId jwwNote);
  void Load();  // the model's values into the widgets
  void ShowGroupChoices();  // the group names beside the digits of ComboBox1
  void ShowUndo();          // 元に戻す enabled where a page has a step to go back
  void Clicked(int button);
  void ShowFaults();  // the markers and counts of the names in the boxes now
  void LoadRules();   // the rules page's table from its model
  void ShowRuleFaults();
  void LoadSets();
  void SetClicked(bool (TNameSetsModel::*handler)());
  void RuleClicked(void (TRulesPageModel::*handler)());
  TConvertSettings* settings_ = nullptr;
  TNameOptions* options_ = nullptr;
  TViewSettings* view_ = nullptr;
  bool keepEmpty_ = false, confirm_ = true;
};

}  // namespace veltrano::gui
