// The picture of a drawing drawn into an image of a given size: fitted with a margin, in
// screen colours on black or print colours on white, a highlighted layer or group drawn
// over the rest dimmed. Runs on any thread (QImage, not a widget).
#pragma once

#include <QImage>
#include <QSize>
#include <atomic>

#include "desktop/PreviewModel.h"
#include "picture/DrawingPicture.h"

namespace veltrano::gui {

// A null image when `stop` was raised before it was finished.
QImage DrawPreviewImage(const TDrawingPicture& picture, QSize size, const TPreviewLook& look,
                        const std::atomic<bool>* stop = nullptr);

QColor PreviewBackgroundColour(const TPreviewLook& look);

}  // namespace veltrano::gui
