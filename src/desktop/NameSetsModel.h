// The settings dialog's row of set controls and its rules page, without their widgets. The
// set row works on the dialog's boxes (TForm2Model): 読込 fills them from a set, 保存 stores
// them as one, 図面から and CSV入力 fill them from a drawing or a names file; nothing reaches
// the settings before OK. The rules page keeps an editable copy of the rules.
#pragma once

#include <vector>

#include "app/NameCheck.h"
#include "desktop/Form2Model.h"
#include "names/NameSets.h"
#include "names/RenameRules.h"

namespace veltrano {

class INameSetsView {
 public:
  virtual ~INameSetsView() = default;
  virtual bool AskYesNo(const Text& question) = 0;
  virtual void ShowMessage(const Text& message) = 0;
  // The key and title of a set to save; false when the user cancels.
  virtual bool AskKeyAndTitle(Text& key, Text& title) = 0;
  // A file to read (a drawing or a names file) or to write (a names file); false on cancel.
  virtual bool PickDrawing(Text& path) = 0;
  virtual bool PickCsvToOpen(Text& path) = 0;
  virtual bool PickCsvToSave(Text& path) = 0;
};

class TNameSetsModel {
 public:
  TNameSetsModel(INameSetsView& view, TForm2Model& form, Text setsFolder)
      : view_(view), form_(form), folder_(std::move(setsFolder)) {}

  void Refresh();  // reads the sets folder again; the selection follows the key
  // At the dialog's opening: selects the set whose names are the boxes' names, the set in
  // effect, or none (the row then says （なし）).
  void SelectSetInEffect();
  const std::vector<TNameSetEntry>& Sets() const { return sets_; }
  int Selected = -1;  // index into Sets(), -1 for none

  // 読込 and 削除 work on the chosen set; without one they say so and do nothing.
  bool LoadClick();         // 読込
  bool SaveClick();         // 保存
  bool RemoveClick();       // 削除
  bool FromDrawingClick();  // 図面から
  bool CsvInClick();        // CSV入力
  bool CsvOutClick();       // CSV出力

  // The names in the dialog's boxes now, and the markers and counts for them.
  TConvertSettings CurrentNames() const;
  TNameFaults Faults() const { return FindNameFaults(CurrentNames()); }

 private:
  void ShowNames(const TConvertSettings& names);
  // The names of a set or a CSV file once read, or the fault of reading it.
  bool ShowReadNames(bool read, const TNamesCsv& names, const TNamesCsvError& error);
  const TNameSetEntry* SelectedSet() const;
  bool NoneChosen() const;  // no set chosen, and the user told so
  // Lists the sets again, the one of `key` selected (none when it is gone).
  void ListSetsSelecting(const Text& key);
  INameSetsView& view_;
  TForm2Model& form_;
  Text folder_;
  std::vector<TNameSetEntry> sets_;
};

// The counts of a page: the group page counts the 16 group names, the layer page all 256 layers.
struct TNameFaultCounts {
  int GroupDuplicates = 0, GroupsTooLong = 0, LayerDuplicates = 0, LayersTooLong = 0;
};
TNameFaultCounts CountNameFaults(const TNameFaults& faults);

// The choices of the rules page's scope column in their order, and the word each shows
// (すべて, グループ, レイヤ); the rules file keeps its own words all, group, layer.
constexpr TRuleScope kRuleScopeChoices[] = {TRuleScope::All, TRuleScope::Group, TRuleScope::Layer};
Text RuleScopeLabel(TRuleScope scope);
int RuleScopeChoice(TRuleScope scope);  // its index in kRuleScopeChoices

// The page "名前の置換": an editable table of rules and the switch that turns them on.
struct TRulesPageModel {
  TRenameRules Rules;
  bool On = false;
  int Selected = -1;

  void Add();       // an empty rule for all names after the selected one (or at the end), selected
  void Delete();    // the selected rule; the selection stays at its place
  void MoveUp();
  void MoveDown();
  // The rows that would not read back from the file: their index and fault.
  std::vector<std::pair<int, TTextId>> Faults() const;
};

}  // namespace veltrano
