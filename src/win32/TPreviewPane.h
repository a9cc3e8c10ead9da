// The main window's preview pane over TPreviewModel: the focus row's drawing fitted to the
// pane, and below it the layer overview (the 16 groups, the chosen group's 16 layers under
// it). The picture is drawn into a pixel buffer on a thread of the pane's own when it, the
// highlight, the colours or the size change (a newer request abandons the one under way);
// the window's thread only swaps a finished image in, and WM_PAINT only copies it.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "desktop/PreviewModel.h"
#include "desktop/WorkQueue.h"
#include "win32/PreviewBitmap.h"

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
  // The image the pane shows (top-down rows of 0x00RRGGBB), and its background.
  const std::uint32_t* Bits() const { return image_.Bits.empty() ? nullptr : image_.Bits.data(); }
  int BitsWidth() const { return image_.Width; }
  int BitsHeight() const { return image_.Height; }
  std::uint32_t Background() const { return PreviewBackground(dark_, model_ ? model_->Picture() : nullptr); }
  // The image shown is the one of the current drawing, state, size, colours and highlight.
  bool ImageReady() const { return !image_.Bits.empty() && imageFor_ == Wanted(); }
  // Called on the window's thread whenever a finished image has been swapped in.
  std::function<void()> OnImage;

  // IPreviewView
  void PreviewChanged() override;
  void PostToWindowThread(std::function<void()> call) override;

 private:
  // What an image is drawn for; the file's address only while imageFile_/requestedFile_ keep it.
  struct TImageKey {
    const TPictureOfFile* File = nullptr;
    TPreviewState State = TPreviewState::Empty;
    int Width = 0, Height = 0;
    TPreviewLook Look;
    bool operator==(const TImageKey&) const = default;
  };
  static LRESULT CALLBACK PreviewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  TImageKey Wanted() const;
  void RequestImage();
  void Paint();

  std::function<void(std::function<void()>)> post_;
  HWND parent_ = nullptr, preview_ = nullptr, dark_check_ = nullptr, hidden_check_ = nullptr, overview_ = nullptr;
  TPanePixels image_;
  TImageKey imageFor_, requested_;
  std::shared_ptr<const TPictureOfFile> imageFile_, requestedFile_;
  std::uint64_t generation_ = 0;
  std::shared_ptr<std::atomic<bool>> stop_;
  std::vector<TOverviewRow> groupRows_, layerRows_;
  bool dark_ = false;
  bool shown_ = true;
  TWorkQueue drawer_;  // its jobs use nothing of the pane's but what they were given
  std::unique_ptr<TPreviewModel> model_;  // last: its thread ends before the rest goes
};

}  // namespace veltrano::win32
