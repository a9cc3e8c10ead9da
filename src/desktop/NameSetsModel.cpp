/*
 * Carries out the set buttons of the settings dialog and the edits of its rule table, asking and
 * telling the user through the view. Names read from a set, a CSV file or a drawing end in
 * ShowNames, which fills the form's boxes; saving and exporting start from CurrentNames, which
 * reads the boxes back. The list of sets and Selected belong together: each relisting finds the
 * selection again by key, since an old index means nothing in a new list. The rules page shares
 * none of this state and edits its own Rules and Selected.
 */
#include "desktop/NameSetsModel.h"

#include <algorithm>

#include "app/DrawingNames.h"
#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "text/ProgramTexts.h"

namespace veltrano {

TConvertSettings TNameSetsModel::CurrentNames() const {
  TConvertSettings names;
  form_.Store(names);
  return names;
}

void TNameSetsModel::ShowNames(const TConvertSettings& names) {
  // Only the names change, as one step 元に戻す takes back.
  form_.ShowNames(names.GroupNames, names.LayerNames);
}

// Selected is a public member, so its range is checked on each use. The pointer leads into sets_
// and is good only until the next relisting.
const TNameSetEntry* TNameSetsModel::SelectedSet() const {
  return Selected >= 0 && Selected < static_cast<int>(sets_.size()) ? &sets_[Selected] : nullptr;
}

void TNameSetsModel::ListSetsSelecting(const Text& key) {
  sets_ = ListNameSets(folder_);
  Selected = -1;
  for (std::size_t i = 0; i < sets_.size(); ++i)
    if (sets_[i].Key == key) Selected = static_cast<int>(i);
}

// The conditional yields a copy of the key, as its other arm is a temporary; a reference into
// sets_ would dangle once the new list is assigned.
void TNameSetsModel::Refresh() { ListSetsSelecting(SelectedSet() ? SelectedSet()->Key : Text()); }

// Compares names, not keys: each readable set is loaded in turn and the first whose names equal
// the boxes' wins. Sets that fail to load are passed over without a message.
void TNameSetsModel::SelectSetInEffect() {
  Selected = -1;
  const TConvertSettings now = CurrentNames();
  for (std::size_t i = 0; i < sets_.size(); ++i) {
    TNamesCsv names;
    TNamesCsvError error;
    if (!sets_[i].Readable || LoadNameSet(folder_, sets_[i].Key, names, error) != TSetResult::Done) continue;
    TConvertSettings set;
    ApplyNamesCsv(names, set);
    // Vectors of different lengths never compare equal, so both lists are brought to full length,
    // with blanks for the names the set leaves out.
    set.GroupNames.resize(kGroupCount);
    set.LayerNames.resize(kLayerCount);
    if (set.GroupNames == now.GroupNames && set.LayerNames == now.LayerNames) {
      Selected = static_cast<int>(i);
      return;
    }
  }
}

// On a fault the boxes keep what they held.
bool TNameSetsModel::ShowReadNames(bool read, const TNamesCsv& names, const TNamesCsvError& error) {
  if (!read) {
    view_.ShowMessage(FromUtf8(error.Describe(TLanguage::Japanese)));
    return false;
  }
  TConvertSettings shown;
  ApplyNamesCsv(names, shown);
  ShowNames(shown);
  return true;
}

bool TNameSetsModel::NoneChosen() const {
  if (SelectedSet()) return false;
  view_.ShowMessage(ProgramText(TTextId::SetNoneChosen));
  return true;
}

bool TNameSetsModel::LoadClick() {
  if (NoneChosen()) return false;
  TNamesCsv names;
  TNamesCsvError error;
  // The load fills `names` and `error`, which are passed on by reference, so the order in which
  // the arguments are evaluated does not matter.
  return ShowReadNames(LoadNameSet(folder_, SelectedSet()->Key, names, error) == TSetResult::Done, names, error);
}

bool TNameSetsModel::SaveClick() {
  Text key = SelectedSet() ? SelectedSet()->Key : Text();
  Text title = SelectedSet() ? SelectedSet()->Info.Title : Text();
  if (!view_.AskKeyAndTitle(key, title)) return false;
  if (!IsValidSetKey(key)) {
    view_.ShowMessage(ProgramText(TTextId::SetBadKey, TLanguage::Japanese, {key}));
    return false;
  }
  if (ClashingSetKey(folder_, key)) {
    view_.ShowMessage(ProgramText(TTextId::SetClash, TLanguage::Japanese, {key}));
    return false;
  }
  // Replacing a set starts from its present info, so whatever else that holds besides the title is
  // carried over; a new key starts from defaults.
  TNamesCsvInfo info;
  for (const TNameSetEntry& set : sets_)
    if (set.Key == key) {
      if (!view_.AskYesNo(ProgramText(TTextId::SetReplace, TLanguage::Japanese, {key}))) return false;
      info = set.Info;
    }
  info.Title = title;
  if (SaveNameSet(folder_, key, CurrentNames(), info) != TSetResult::Done) {
    view_.ShowMessage(ProgramText(TTextId::SetCannotWrite, TLanguage::Japanese, {SetPathOf(folder_, key)}));
    return false;
  }
  ListSetsSelecting(key);
  return true;
}

bool TNameSetsModel::RemoveClick() {
  if (NoneChosen()) return false;
  const Text key = SelectedSet()->Key;
  if (!view_.AskYesNo(ProgramText(TTextId::SetRemove, TLanguage::Japanese, {SelectedSet()->Title()}))) return false;
  if (RemoveNameSet(folder_, key) != TSetResult::Done) {
    view_.ShowMessage(ProgramText(TTextId::SetCannotWrite, TLanguage::Japanese, {SetPathOf(folder_, key)}));
    return false;
  }
  // Refresh looks for the removed key; when it is no longer listed, Selected ends at -1.
  Refresh();
  return true;
}

bool TNameSetsModel::FromDrawingClick() {
  Text path;
  if (!view_.PickDrawing(path)) return false;
  TJwDocuments docs;
  TJwFileKind kind;
  TConvertSettings names;
  TFailReason reason;
  if (!ReadDrawingNamesOnly(docs, path, kind, names, reason)) {
    view_.ShowMessage(ReasonText(reason, TLanguage::Japanese));
    return false;
  }
  ShowNames(names);
  return true;
}

bool TNameSetsModel::CsvInClick() {
  Text path;
  if (!view_.PickCsvToOpen(path)) return false;
  TNamesCsv csv;
  TNamesCsvError error;
  return ShowReadNames(ReadNamesCsvFile(path, csv, error), csv, error);
}

bool TNameSetsModel::CsvOutClick() {
  Text path;
  if (!view_.PickCsvToSave(path)) return false;
  if (!WriteNamesCsvFile(path, CurrentNames(), {}, SpreadsheetNamesCsvForm())) {
    view_.ShowMessage(ProgramText(TTextId::SetCannotWrite, TLanguage::Japanese, {path}));
    return false;
  }
  return true;
}

TNameFaultCounts CountNameFaults(const TNameFaults& faults) {
  TNameFaultCounts c;
  for (const bool b : faults.GroupDuplicate) c.GroupDuplicates += b;
  for (const bool b : faults.GroupTooLong) c.GroupsTooLong += b;
  for (const bool b : faults.LayerDuplicate) c.LayerDuplicates += b;
  for (const bool b : faults.LayerTooLong) c.LayersTooLong += b;
  return c;
}

// The switch has no default, so compilers that check enum switches can point out a scope added
// later.
Text RuleScopeLabel(TRuleScope scope) {
  switch (scope) {
    case TRuleScope::Group: return ProgramText(TTextId::RuleScopeGroupWord);
    case TRuleScope::Layer: return ProgramText(TTextId::RuleScopeLayerWord);
    case TRuleScope::All: break;
  }
  return ProgramText(TTextId::RuleScopeAllWord);
}

// Layer gives 2; a scope absent from the table would give 3, one past its end.
int RuleScopeChoice(TRuleScope scope) {
  return static_cast<int>(std::find(std::begin(kRuleScopeChoices), std::end(kRuleScopeChoices), scope) -
                          std::begin(kRuleScopeChoices));
}

// With row 1 of 4 selected the new rule goes in at 2; with none selected it goes in at 4, the end.
void TRulesPageModel::Add() {
  const int at = Selected >= 0 && Selected < static_cast<int>(Rules.size()) ? Selected + 1 : static_cast<int>(Rules.size());
  Rules.insert(Rules.begin() + at, TRenameRule{});
  Selected = at;
}

void TRulesPageModel::Delete() {
  if (Selected < 0 || Selected >= static_cast<int>(Rules.size())) return;
  Rules.erase(Rules.begin() + Selected);
  // The index now names the rule that followed. After deleting row 2 of rows 0 to 2 it drops to 1,
  // and after deleting the only rule to -1.
  if (Selected >= static_cast<int>(Rules.size())) Selected = static_cast<int>(Rules.size()) - 1;
}

void TRulesPageModel::MoveUp() {
  if (Selected <= 0 || Selected >= static_cast<int>(Rules.size())) return;
  std::swap(Rules[Selected], Rules[Selected - 1]);
  // The selection follows the moved rule, so repeated clicks carry the same rule further.
  --Selected;
}

void TRulesPageModel::MoveDown() {
  if (Selected < 0 || Selected + 1 >= static_cast<int>(Rules.size())) return;
  std::swap(Rules[Selected], Rules[Selected + 1]);
  ++Selected;
}

// Sound rules are left out, so each entry carries its row index.
std::vector<std::pair<int, TTextId>> TRulesPageModel::Faults() const {
  std::vector<std::pair<int, TTextId>> out;
  for (std::size_t i = 0; i < Rules.size(); ++i)
    if (const auto fault = RuleFault(Rules[i])) out.emplace_back(static_cast<int>(i), *fault);
  return out;
}

}  // namespace veltrano
