// The settings dialog "変換設定" from the resource script, over TForm2Model, TNameSetsModel
// (the set row) and TRulesPageModel (the page "名前の置換"): the boxes show the models' texts,
// typing goes back into them, and every button is one call into one of them.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <span>

#include "desktop/ConvertConfirmModel.h"
#include "desktop/Form2Model.h"
#include "desktop/NameOptions.h"
#include "desktop/NameSetsModel.h"
#include "text/ProgramTexts.h"

namespace veltrano::win32 {

// The texts the dialog template holds, by control: the resource compiler needs them in the
// template itself, so they are a copy of the table's, which a test compares.
struct TControlText {
  int Id;
  Text Caption;
};
std::span<const TControlText> Form2TemplateTexts();

class TForm2 : public IForm2View, public INameSetsView {
 public:
  TForm2() : Model(*this) {}
  // Modal: true after OK (the settings, name options and view switches were written), false
  // after Cancel or Esc. The set row works on the sets in `setsFolder`.
  bool Execute(HWND owner, TConvertSettings& settings, TNameOptions& options, TViewSettings& view,
               const Text& setsFolder, POINT& position);
  // Modeless, for driving the dialog by messages; closes by DestroyWindow.
  HWND Create(HWND owner, TConvertSettings& settings, TNameOptions& options, TViewSettings& view, const Text& setsFolder);
  HWND Create(HWND owner, TConvertSettings& settings);  // with options of its own and no sets

  bool AskYesNo(const Text& question) override;
  void ShowMessage(const Text& message) override;
  bool AskKeyAndTitle(Text& key, Text& title) override;
  bool PickDrawing(Text& path) override;
  bool PickCsvToOpen(Text& path) override;
  bool PickCsvToSave(Text& path) override;
  // Hooks for tests: the key-and-title question and the file pickers (kind 0 a drawing,
  // 1 a names file to read, 2 one to write).
  std::function<bool(Text& key, Text& title)> KeyTitleHook;
  std::function<bool(int kind, Text& path)> PickerHook;

  TForm2Model Model;
  std::unique_ptr<TNameSetsModel> Sets;
  TRulesPageModel Rules;
  Text RulesFileFault;  // why the rules file could not be read, shown on the rules page
  HWND Window() const { return hwnd_; }
  bool Accepted() const { return accepted_; }

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  // The messages Handle passes on, and the commands of WM_COMMAND by control.
  void OnNotify(NMHDR* header);
  bool OnCommand(int id, int code, HWND control);  // false for a command it leaves alone
  void RuleTextChanged(bool from, HWND box);
  void RuleScopeChanged(int index);
  // Each true when the control was its kind (a check box, a rule button, a set button).
  bool CheckClicked(int id);
  bool RuleButtonClicked(int id);
  bool SetButtonClicked(int id);
  void PageButtonClicked(int id);
  INT_PTR OnControlColour(HDC dc, HWND control);
  void OnEraseBackground(HDC dc);
  void Init();
  void Load();
  void Start(TConvertSettings& settings, TNameOptions& options, TViewSettings& view, const Text& setsFolder);
  void LoadSets();
  void LoadRules();
  void LoadRuleBoxes();  // the selected rule's scope, from and to
  void ShowFaults();
  void ShowGroupChoices();  // the group names beside the digits of the group list
  void ShowUndo();          // 元に戻す enabled where a page has a step to go back
  void ShowRuleFaults();
  bool Pick(int kind, Text& path);
  void ShowPage(int page);
  void Finish(bool ok);
  HWND EditWindow(int n) const;
  // The look of the pages: see TForm2.cpp.
  void FitBoxes();
  HBRUSH PageBrush();
  void AlignPageBrush(HDC dc, HWND drawn) const;
  void DropPageBrush();
  bool OnPage(HWND control) const;
  HWND hwnd_ = nullptr;
  HBITMAP pageBitmap_ = nullptr;
  HBRUSH pageBrush_ = nullptr;
  SIZE pageBrushSize_{};
  bool takingPage_ = false;
  TConvertSettings* settings_ = nullptr;
  TNameOptions* options_ = nullptr;
  TViewSettings* view_ = nullptr;
  TNameOptions ownOptions_;
  TViewSettings ownView_;
  bool keepEmpty_ = false, confirm_ = true;
  bool modal_ = false;
  bool loading_ = false;
  bool accepted_ = false;
  void CentreOnOwner();
  POINT position_{64, 64};
};

}  // namespace veltrano::win32
