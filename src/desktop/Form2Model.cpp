#include "desktop/Form2Model.h"

#include <algorithm>

#include "text/ProgramTexts.h"
#include "util/FileUtils.h"

namespace veltrano {

void TForm2Model::StoreLayerBoxes() {
  jwl.resize(kLayerCount);
  for (int l = 0; l < 16; ++l) jwl[static_cast<std::size_t>(cb1 * 16 + l)] = LayerBox(l);
}

void TForm2Model::LoadLayerBoxes() {
  jwl.resize(kLayerCount);
  for (int l = 0; l < 16; ++l) LayerBox(l) = jwl[static_cast<std::size_t>(cb1 * 16 + l)];
}

void TForm2Model::FormShow(const TConvertSettings& settings) {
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
  StoreLayerBoxes();
  if (group >= 0 && group < kGroupCount) cb1 = group;
  LoadLayerBoxes();
}

void TForm2Model::Button1Click(TConvertSettings& settings) {
  settings.GroupNames.resize(kGroupCount);
  for (int g = 0; g < kGroupCount; ++g) settings.GroupNames[g] = GroupBox(g);
  ComboBox1Click(cb1);
  settings.LayerNames = jwl;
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
    default: return false;
  }
}

void TForm2Model::Button3Click() {
  for (int g = 0; g < 16; ++g) GroupBox(g).clear();
}

void TForm2Model::Button4Click() {
  for (int g = 0; g < 16; ++g) GroupBox(g) = Edit(33) + IntToText(g) + Edit(34);
}

void TForm2Model::Button5Click() {
  for (int g = 0; g < 16; ++g) GroupBox(g) = Edit(33) + HexText(g, 1) + Edit(34);
}

void TForm2Model::Button6Click() {
  for (int l = 0; l < 16; ++l) LayerBox(l).clear();
}

void TForm2Model::Button7Click() {
  for (int l = 0; l < 16; ++l) LayerBox(l) = Edit(35) + IntToText(l) + Edit(36);
}

void TForm2Model::Button8Click() {
  for (int l = 0; l < 16; ++l) LayerBox(l) = Edit(35) + HexText(l, 1) + Edit(36);
}

void TForm2Model::Button9Click() {
  if (!view_.AskYesNo(ProgramText(TTextId::AskAllLayersDecimal))) return;
  jwl.resize(kLayerCount);
  for (int i = 0; i < kLayerCount; ++i) jwl[i] = Edit(35) + IntToText(i) + Edit(36);
  LoadLayerBoxes();
}

void TForm2Model::Button10Click() {
  if (!view_.AskYesNo(ProgramText(TTextId::AskAllLayersHex))) return;
  jwl.resize(kLayerCount);
  for (int i = 0; i < kLayerCount; ++i) jwl[i] = Edit(35) + HexText(i, 2) + Edit(36);
  LoadLayerBoxes();
}

void TForm2Model::Button11Click() {
  if (!view_.AskYesNo(ProgramText(TTextId::AskAllLayersEmpty))) return;
  jwl.assign(kLayerCount, Text());
  LoadLayerBoxes();
}

}  // namespace veltrano
