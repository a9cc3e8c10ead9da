// The preview pane's picture drawn with GDI into a 32-bit pixel buffer, on whatever thread
// calls it: every GDI object it uses (bitmap, memory DC, pens, brushes, fonts) is created
// and deleted inside the call, so the window's thread and the drawing thread share none.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "desktop/PreviewModel.h"
#include "picture/DrawingPicture.h"
#include "util/TextUtils.h"

namespace veltrano::win32 {

// One image to draw: the picture, or without one the pane's text (its state's), at a size.
struct TPaneImageRequest {
  const TDrawingPicture* Picture = nullptr;
  Text PaneText;
  Text Notice;  // over the picture (a drawing read only in part), empty for none
  int Width = 0, Height = 0;
  TPreviewLook Look;
  LOGFONTW Face{};  // the windows' font, at the pane's resolution, for the pane's text
};

// Rows of 0x00RRGGBB, top-down.
struct TPanePixels {
  std::vector<std::uint32_t> Bits;
  int Width = 0, Height = 0;
};

// Empty pixels when `stop` was raised before the image was finished, or GDI refused a bitmap.
TPanePixels DrawPaneImage(const TPaneImageRequest& request, const std::atomic<bool>* stop = nullptr);

}  // namespace veltrano::win32
