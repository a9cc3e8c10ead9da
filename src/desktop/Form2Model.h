// The settings dialog without its window: the texts of its boxes, its check boxes, the
// working copy of the layer names and the group shown, and every button's behaviour. A
// front end shows these values in its widgets, copies typed text back, calls the
// handlers, and answers the Yes/No questions through IForm2View.
#pragma once

#include <array>
#include <vector>

#include "settings/ConvertSettings.h"
#include "util/TextUtils.h"

namespace veltrano {

class IForm2View {
 public:
  virtual ~IForm2View() = default;
  // A Yes/No confirmation with a question icon; true for Yes (Esc answers No).
  virtual bool AskYesNo(const Text& question) = 0;
};

constexpr int kForm2EditCount = 38;

class TForm2Model {
 public:
  explicit TForm2Model(IForm2View& view) : view_(view) {}

  // Edit1..Edit16 the group boxes, Edit17..Edit32 the layer boxes of the group shown,
  // Edit33/Edit34 prefix and suffix of the group page, Edit35/Edit36 of the layer page,
  // Edit37/Edit38 the SXF colour and line-type prefixes. Numbered as the controls are.
  Text& Edit(int n) { return edits_.at(static_cast<std::size_t>(n - 1)); }
  const Text& Edit(int n) const { return edits_.at(static_cast<std::size_t>(n - 1)); }
  Text& GroupBox(int g) { return Edit(1 + g); }
  Text& LayerBox(int l) { return Edit(17 + l); }

  bool CheckBox1 = false;  // SXF colour names on
  bool CheckBox2 = false;  // SXF line-type names on
  bool CheckBox3 = false;  // Unicode texts
  // The backups kept of a replaced drawing, as the "その他" page shows it (1 to kMaxBackupGenerations).
  int BackupGenerations = kDefaultBackupGenerations;
  std::vector<Text> jwl;   // working copy of the 256 layer names, while the dialog is open
  int cb1 = 0;             // the group whose layers the layer page shows
  int PageIndex = 0;       // the page shown; FormShow returns to the first

  void FormShow(const TConvertSettings& settings);
  void ComboBox1Click(int group);
  // The layer page's choice of group g: its digit and, when it has one, its name ("０ 平面図").
  Text GroupChoice(int g) const;
  // Text typed into box n. A run of typing in one box is one step of 元に戻す.
  void Type(int n, const Text& text);
  // Names read from a set, a drawing or a names file into the boxes: one change of both
  // pages. The prefixes, the SXF choices, the page and the group shown stay.
  void ShowNames(const std::vector<Text>& groups, const std::vector<Text>& layers);
  void Button1Click(TConvertSettings& settings);  // OK: the only handler that writes the settings
  // What OK would write, the model left as it is.
  void Store(TConvertSettings& settings) const;
  void Button2Click() {}                          // Cancel: nothing is stored
  // Buttons 3 to 8 ask first when they would overwrite or empty a box that holds a name.
  void Button3Click();   // empty the group boxes
  void Button4Click();   // groups: prefix, 0..15, suffix
  void Button5Click();   // groups: prefix, 0..F, suffix
  void Button6Click();   // empty the layer boxes of the group shown
  void Button7Click();   // layers of the group shown: prefix, 0..15, suffix
  void Button8Click();   // layers of the group shown: prefix, 0..F, suffix
  void Button9Click();   // all 256 layers 0..255, after confirmation
  void Button10Click();  // all 256 layers 00..FF, after confirmation
  void Button11Click();  // all 256 layers emptied, after confirmation
  void Button12Click() { Undo(0); }  // 元に戻す of the group page
  void Button13Click() { Undo(1); }  // 元に戻す of the layer page
  // The page buttons 3 to 13 by number, for front ends that tell the buttons apart by
  // number; false for any other number.
  bool ButtonClick(int n);
  // 元に戻す: page 0 (groups) or 1 (layers) gets its names back as they were before its
  // last change (typing, numbering, clearing, names read in); the layer page also shows
  // the group that change was made on.
  bool CanUndo(int page) const { return page >= 0 && page < 2 && !undo_[static_cast<std::size_t>(page)].empty(); }
  void Undo(int page);
  void FormClose() { jwl.clear(); }

 private:
  void StoreLayerBoxes();
  void LoadLayerBoxes();
  // Whether the 16 boxes from `first` may take `names`: false when nothing would change or
  // the user keeps the names the change would lose.
  bool MayReplace(int first, const std::vector<Text>& names, bool clearing);
  void Fill(int first, const std::vector<Text>& names, bool clearing);
  void Remember(int page);  // the page's names, before a change
  struct TPageNames {
    std::vector<Text> Names;  // the 16 group names, or all 256 layer names
    int Group = 0;            // the group the layer page showed
  };
  IForm2View& view_;
  std::array<Text, kForm2EditCount> edits_;
  std::array<std::vector<TPageNames>, 2> undo_;
  int typing_ = 0;  // the box of the run of typing going on, 0 for none
};

}  // namespace veltrano
