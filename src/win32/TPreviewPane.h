// The main window's preview pane over TPreviewModel: the focus row's drawing fitted to the
// pane, and below it the layer overview (the 16 groups, the chosen group's 16 layers under
// it). The picture is drawn once into a memory bitmap when it, the highlight, the colours or
// the size change; WM_PAINT only copies that bitmap.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "desktop/PreviewModel.h"

namespace veltrano::win32 {

class TPreviewPane : public IPreviewView {
 public:
  // Creates the pane's controls as children of `parent`; `post` runs a call on its thread.
  TPreviewPane(HWND parent, std::function<void(std::function<void()>)> post);
  ~TPreviewPane() override;
  TPreviewPane(const TPreviewPane&) = delete;
  TPreviewPane& operator=(const TPreviewPane&) = delete;

  void Place(int x, int y, int width, int height);
  void Show(bool shown);
  void SetDark(bool dark);
  bool Dark() const { return dark_; }
  // The parent hands on the overview's notifications and the check box's clicks.
  bool Notify(NMHDR* header, LRESULT& result);
  void Command(int id);

  TPreviewModel& Model() { return *model_; }
  HWND PreviewWindow() const { return preview_; }
  HWND Overview() const { return overview_; }
  // The overview's row `row` as the model's index: a group (0..15) or a layer (16 + g * 16 + l).
  int RowIndex(int row) const;
  // The memory bitmap the pane shows (top-down rows of 0x00RRGGBB), and its background.
  const std::uint32_t* Bits() const { return bits_; }
  int BitsWidth() const { return bitmapWidth_; }
  int BitsHeight() const { return bitmapHeight_; }
  std::uint32_t Background() const { return dark_ ? 0x000000 : 0xFFFFFF; }

  // IPreviewView
  void PreviewChanged() override;
  void PostToWindowThread(std::function<void()> call) override;

 private:
  static LRESULT CALLBACK PreviewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Render();
  void Paint();
  void FreeBitmap();

  std::function<void(std::function<void()>)> post_;
  HWND parent_ = nullptr, preview_ = nullptr, dark_check_ = nullptr, overview_ = nullptr;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  int bitmapWidth_ = 0, bitmapHeight_ = 0;
  std::vector<TOverviewRow> groupRows_, layerRows_;
  bool dark_ = false;
  bool shown_ = true;
  std::unique_ptr<TPreviewModel> model_;  // last: its thread ends before the rest goes
};

}  // namespace veltrano::win32
