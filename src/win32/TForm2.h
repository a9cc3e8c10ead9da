// The settings dialog "変換設定" from the resource script, over TForm2Model: the boxes show
// the model's texts, typing goes back into it, and every button is one call into it.
#pragma once

#include <windows.h>

#include <span>

#include "desktop/Form2Model.h"
#include "text/ProgramTexts.h"

namespace veltrano::win32 {

// The texts the dialog template holds, by control: the resource compiler needs them in the
// template itself, so they are a copy of the table's, which a test compares.
struct TControlText {
  int Id;
  Text Caption;
};
std::span<const TControlText> Form2TemplateTexts();

class TForm2 : public IForm2View {
 public:
  TForm2() : Model(*this) {}
  // Modal: true after OK (the settings were written), false after Cancel or Esc.
  bool Execute(HWND owner, TConvertSettings& settings, POINT& position);
  // Modeless, for driving the dialog by messages; closes by DestroyWindow.
  HWND Create(HWND owner, TConvertSettings& settings);

  bool AskYesNo(const Text& question) override;

  TForm2Model Model;
  HWND Window() const { return hwnd_; }
  bool Accepted() const { return accepted_; }

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Init();
  void Load();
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
  bool modal_ = false;
  bool loading_ = false;
  bool accepted_ = false;
  void CentreOnOwner();
  POINT position_{64, 64};
};

}  // namespace veltrano::win32
