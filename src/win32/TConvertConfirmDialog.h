// "変換の確認" from the resource script: per selected drawing the names that change (old ->
// new) and the warnings, from the batch's own dry run. "変換" (IDOK) starts the batch,
// "キャンセル" writes nothing. Sized to its rows, never past its monitor's work area, resizable.
#pragma once

#include <windows.h>

#include <vector>

#include "desktop/ConvertConfirmModel.h"

namespace veltrano::win32 {

class TConvertConfirmDialog {
 public:
  // Modal; true for "変換".
  bool Execute(HWND owner);

  TConvertConfirmModel Model;
  HWND Window() const { return hwnd_; }

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Init();
  void Layout();
  void FitToScreen();
  int S(int n) const;
  struct TRow {
    TConfirmTone Tone;
    Text Cells[4];
  };
  std::vector<TRow> rows_;
  HWND hwnd_ = nullptr;
  int columnsWidth_ = 0;
};

}  // namespace veltrano::win32
