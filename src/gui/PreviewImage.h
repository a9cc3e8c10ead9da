// The picture of a drawing drawn into an image of a given size: fitted with a margin, in
// screen colours on black or print colours on white, a highlighted layer or group drawn
// over the rest dimmed. Runs on any thread (QImage, not a widget).
#pragma once

#include <QImage>
#include <QSize>
#include <atomic>

#include "picture/DrawingPicture.h"

namespace veltrano::gui {

struct TPreviewLook {
  bool Dark = true;
  int HighlightGroup = -1;  // -1: none
  int HighlightLayer = -1;  // group * 16 + layer, -1: none
  bool operator==(const TPreviewLook&) const = default;
};

// A null image when `stop` was raised before it was finished.
QImage DrawPreviewImage(const TDrawingPicture& picture, QSize size, const TPreviewLook& look,
                        const std::atomic<bool>* stop = nullptr);

QColor PreviewBackground(bool dark);

}  // namespace veltrano::gui
