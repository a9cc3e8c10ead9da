/*
 * Keeps the dialog's names in two places: the 38 boxes of edits_, and jwl with all 256 layer
 * names, of which the layer boxes show the 16 of group cb1. Typing and Fill change only the boxes,
 * so the boxes are stored into jwl before the group changes or a step is remembered, and loaded
 * again after jwl or cb1 changes. Handlers that change names call Remember first, which is what
 * Undo later restores. FormShow fills the model from the settings, and nothing reaches the
 * settings until Store copies it back.
 */
#include "desktop/Form2Model.h"

#include <algorithm>

#include "desktop/WindowFacts.h"
#include "text/ProgramTexts.h"
#include "util/FileUtils.h"

namespace veltrano {

// Layer l of group cb1 lies at cb1 * 16 + l: box 5 of group 2 is jwl[37]. The resize keeps that
// index valid when jwl is shorter, as after FormClose.
void TForm2Model::StoreLayerBoxes() {
  jwl.resize(kLayerCount);
  for (int l = 0; l < 16; ++l) jwl[static_cast<std::size_t>(cb1 * 16 + l)] = LayerBox(l);
}

void TForm2Model::LoadLayerBoxes() {
  jwl.resize(kLayerCount);
  for (int l = 0; l < 16; ++l) LayerBox(l) = jwl[static_cast<std::size_t>(cb1 * 16 + l)];
}

namespace {

// Enough steps back for any session; each holds at most 256 names.
constexpr std::size_t kUndoSteps = 100;

// 0 for the group boxes, 1 for the layer boxes, -1 for the prefixes and the SXF boxes.
int PageOfNameBox(int n) { return n >= 1 && n <= 16 ? 0 : n >= 17 && n <= 32 ? 1 : -1; }

std::vector<Text> Numbered(const Text& prefix, const Text& suffix, bool hex) {
  std::vector<Text> names;
  for (int i = 0; i < 16; ++i) names.push_back(prefix + (hex ? HexText(i, 1) : IntToText(i)) + suffix);
  return names;
}

}  // namespace

// Must run before the change it guards. The layer page saves all 256 names, because a step may
// touch every group, and stores the boxes first so that text typed since the last store is part of
// the step.
void TForm2Model::Remember(int page) {
  auto& steps = undo_[static_cast<std::size_t>(page)];
  TPageNames names;
  if (page == 0) {
    for (int g = 0; g < 16; ++g) names.Names.push_back(GroupBox(g));
  } else {
    StoreLayerBoxes();
    names = {jwl, cb1};
  }
  // At the limit the oldest step is dropped.
  if (steps.size() == kUndoSteps) steps.erase(steps.begin());
  steps.push_back(std::move(names));
  typing_ = 0;
}

void TForm2Model::Undo(int page) {
  if (!CanUndo(page)) return;
  auto& steps = undo_[static_cast<std::size_t>(page)];
  // Moved out before pop_back, which destroys the element.
  TPageNames names = std::move(steps.back());
  steps.pop_back();
  if (page == 0) {
    for (int g = 0; g < 16; ++g) GroupBox(g) = names.Names[static_cast<std::size_t>(g)];
  } else {
    jwl = std::move(names.Names);
    // The step's group is restored before the load, so the boxes show the names of the group the
    // change was made on.
    cb1 = names.Group;
    LoadLayerBoxes();
  }
  typing_ = 0;
}

Text TForm2Model::GroupChoice(int g) const {
  const Text& name = Edit(1 + g);
  return name.empty() ? FullWidthDigit(g) : FullWidthDigit(g) + u" " + name;
}

// Only the first differing text of a run remembers the page: typing "A", then "AB" into box 3
// makes one step. Boxes 33 to 38 belong to no page and make none.
void TForm2Model::Type(int n, const Text& text) {
  const int page = PageOfNameBox(n);
  if (page >= 0 && typing_ != n && Edit(n) != text) {
    Remember(page);
    // Set after Remember, which resets typing_ to 0.
    typing_ = n;
  }
  Edit(n) = text;
}

void TForm2Model::ShowNames(const std::vector<Text>& groups, const std::vector<Text>& layers) {
  // Both pages are remembered before either changes; remembering the layer page also stores its
  // boxes, which still hold the old names.
  Remember(0);
  Remember(1);
  for (int g = 0; g < kGroupCount; ++g)
    GroupBox(g) = g < static_cast<int>(groups.size()) ? groups[static_cast<std::size_t>(g)] : Text();
  jwl = layers;
  LoadLayerBoxes();
}

// Counts only filled boxes whose text would differ. With "A" in one box and "B" in another,
// numbering that gives "A" and "1" there loses one name, so the question says 1. If just empty
// boxes change, nothing is asked.
bool TForm2Model::MayReplace(int first, const std::vector<Text>& names, bool clearing) {
  int lost = 0;
  bool changes = false;
  for (int i = 0; i < 16; ++i) {
    if (Edit(first + i) == names[static_cast<std::size_t>(i)]) continue;
    changes = true;
    if (!Edit(first + i).empty()) ++lost;
  }
  if (!changes) return false;
  return lost == 0 || view_.AskYesNo(ProgramText(clearing ? TTextId::AskClearNames : TTextId::AskReplaceNames,
                                                  TLanguage::Japanese, {IntToText(lost)}));
}

void TForm2Model::Fill(int first, const std::vector<Text>& names, bool clearing) {
  if (!MayReplace(first, names, clearing)) return;
  Remember(first == 1 ? 0 : 1);
  for (int i = 0; i < 16; ++i) Edit(first + i) = names[static_cast<std::size_t>(i)];
}

// Steps from an earlier showing are cleared, so Undo cannot bring back names that preceded these
// settings. Shorter name lists leave the remaining names empty.
void TForm2Model::FormShow(const TConvertSettings& settings) {
  for (auto& steps : undo_) steps.clear();
  typing_ = 0;
  jwl.assign(kLayerCount, Text());
  for (int g = 0; g < kGroupCount; ++g)
    GroupBox(g) = g < static_cast<int>(settings.GroupNames.size()) ? settings.GroupNames[g] : Text();
  cb1 = 0;
  for (int i = 0; i < kLayerCount && i < static_cast<int>(settings.LayerNames.size()); ++i) jwl[i] = settings.LayerNames[i];
  LoadLayerBoxes();
  for (int n = 33; n <= 36; ++n) Edit(n).clear();
  CheckBox1 = settings.SxfColorNamesOn != 0;
  Edit(37) = settings.SxfColorNamePrefix;
  CheckBox2 = settings.SxfLineTypeNamesOn != 0;
  Edit(38) = settings.SxfLineTypeNamePrefix;
  CheckBox3 = settings.UseUnicode;
  BackupGenerations = settings.BackupGenerations;
  PageIndex = 0;
}

void TForm2Model::ComboBox1Click(int group) {
  typing_ = 0;  // the same box shows another layer now
  // Stored while cb1 is still the old group; after the switch the texts would land in the new
  // group's names.
  StoreLayerBoxes();
  // A group outside 0 to 15, such as -1 for no selection, leaves the shown group as it is.
  if (group >= 0 && group < kGroupCount) cb1 = group;
  LoadLayerBoxes();
}

void TForm2Model::Button1Click(TConvertSettings& settings) {
  ComboBox1Click(cb1);
  Store(settings);
}

void TForm2Model::Store(TConvertSettings& settings) const {
  settings.GroupNames.resize(kGroupCount);
  for (int g = 0; g < kGroupCount; ++g) settings.GroupNames[g] = Edit(1 + g);
  settings.LayerNames = jwl;
  settings.LayerNames.resize(kLayerCount);
  // The boxes may be newer than jwl, and a const method cannot store them there, so they are laid
  // over the copy.
  for (int l = 0; l < 16; ++l) settings.LayerNames[static_cast<std::size_t>(cb1 * 16 + l)] = Edit(17 + l);
  settings.SxfColorNamesOn = CheckBox1 ? 1 : 0;
  settings.SxfColorNamePrefix = Edit(37);
  settings.SxfLineTypeNamesOn = CheckBox2 ? 1 : 0;
  settings.SxfLineTypeNamePrefix = Edit(38);
  settings.UseUnicode = CheckBox3;
  settings.BackupGenerations = std::clamp(BackupGenerations, 1, kMaxBackupGenerations);
}

bool TForm2Model::ButtonClick(int n) {
  switch (n) {
    case 3: Button3Click(); return true;
    case 4: Button4Click(); return true;
    case 5: Button5Click(); return true;
    case 6: Button6Click(); return true;
    case 7: Button7Click(); return true;
    case 8: Button8Click(); return true;
    case 9: Button9Click(); return true;
    case 10: Button10Click(); return true;
    case 11: Button11Click(); return true;
    case 12: Button12Click(); return true;
    case 13: Button13Click(); return true;
    default: return false;
  }
}

void TForm2Model::Button3Click() { Fill(1, std::vector<Text>(16), true); }
void TForm2Model::Button4Click() { Fill(1, Numbered(Edit(33), Edit(34), false), false); }
void TForm2Model::Button5Click() { Fill(1, Numbered(Edit(33), Edit(34), true), false); }
void TForm2Model::Button6Click() { Fill(17, std::vector<Text>(16), true); }
void TForm2Model::Button7Click() { Fill(17, Numbered(Edit(35), Edit(36), false), false); }
void TForm2Model::Button8Click() { Fill(17, Numbered(Edit(35), Edit(36), true), false); }

void TForm2Model::Button9Click() {
  if (!view_.AskYesNo(ProgramText(TTextId::AskAllLayersDecimal))) return;
  // Remembered only after the user agrees, so a refusal leaves no empty step.
  Remember(1);
  jwl.resize(kLayerCount);
  for (int i = 0; i < kLayerCount; ++i) jwl[i] = Edit(35) + IntToText(i) + Edit(36);
  LoadLayerBoxes();
}

void TForm2Model::Button10Click() {
  if (!view_.AskYesNo(ProgramText(TTextId::AskAllLayersHex))) return;
  Remember(1);
  jwl.resize(kLayerCount);
  // Two digits for each layer: 10 becomes 0A and 255 becomes FF between prefix and suffix.
  for (int i = 0; i < kLayerCount; ++i) jwl[i] = Edit(35) + HexText(i, 2) + Edit(36);
  LoadLayerBoxes();
}

void TForm2Model::Button11Click() {
  if (!view_.AskYesNo(ProgramText(TTextId::AskAllLayersEmpty))) return;
  Remember(1);
  jwl.assign(kLayerCount, Text());
  LoadLayerBoxes();
}

}  // namespace veltrano
