// The report at the end of a batch, from the resource script: the summary, the files with
// their result and reason and the warnings in a list that scrolls, and Copy, Save and OK.
// Sized to its rows, never past the work area of its monitor, so OK is always in reach; it
// can be resized, and its controls follow.
#pragma once

#include <windows.h>

#include <functional>

#include "desktop/BatchReportModel.h"

namespace veltrano::win32 {

class TBatchReportDialog {
 public:
  explicit TBatchReportDialog(const TBatchReport& report) : Model(report) {}
  // Modal; returns once closed.
  void Execute(HWND owner);
  // Modeless, for driving the dialog by messages; closes by DestroyWindow.
  HWND Create(HWND owner);

  // For tests and the screenshots: the file chosen for Save (empty: cancelled).
  static inline std::function<Text(const Text& caption, const Text& start)> SavePickerHook;

  void Copy();
  void Save();

  TBatchReportModel Model;
  HWND Window() const { return hwnd_; }

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Init();
  void Layout();
  void FitToScreen();
  int S(int n) const;
  HWND hwnd_ = nullptr;
  bool modal_ = false;
  int columnsWidth_ = 0;
};

}  // namespace veltrano::win32
