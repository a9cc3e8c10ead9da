#include "gui/PreviewImage.h"

#include <QFont>
#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "gui/QtText.h"

namespace veltrano::gui {
namespace {

constexpr std::size_t kBatch = 8192;  // lines of one colour drawn at once

QColor Rgb(std::uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Gathers lines and points by colour to spare pen changes and draw calls. Between two flushes the
// order among colours is not kept, and points land over lines. Nothing is flushed on destruction,
// so the user must call Flush at the end and before painting anything directly.
class TPainterBatches {
 public:
  explicit TPainterBatches(QPainter& painter) : painter_(painter) {}
  void Line(std::uint32_t colour, const QPointF& a, const QPointF& b) {
    std::vector<QLineF>& lines = lines_[colour];
    lines.emplace_back(a, b);
    // A full batch goes out early, which bounds the memory a drawing with very many lines takes.
    if (lines.size() >= kBatch) FlushLines(colour, lines);
  }
  void Point(std::uint32_t colour, const QPointF& p) { points_[colour].push_back(p); }
  void Flush() {
    for (auto& [colour, lines] : lines_) FlushLines(colour, lines);
    for (auto& [colour, points] : points_) {
      if (points.empty()) continue;
      painter_.setPen(QPen(Rgb(colour), 2));
      painter_.drawPoints(points.data(), static_cast<int>(points.size()));
      points.clear();
    }
  }

 private:
  void FlushLines(std::uint32_t colour, std::vector<QLineF>& lines) {
    if (lines.empty()) return;
    // Width 0 is Qt's cosmetic pen, one pixel wide under any transformation.
    painter_.setPen(QPen(Rgb(colour), 0));
    painter_.drawLines(lines.data(), static_cast<int>(lines.size()));
    lines.clear();
  }
  QPainter& painter_;
  std::unordered_map<std::uint32_t, std::vector<QLineF>> lines_;
  std::unordered_map<std::uint32_t, std::vector<QPointF>> points_;
};

}  // namespace

QColor PreviewBackgroundColour(const TPreviewLook& look) { return Rgb(look.Background); }

QImage DrawPreviewImage(const TDrawingPicture& picture, QSize size, const TPreviewLook& look,
                        const std::atomic<bool>* stop) {
  if (size.width() < 1 || size.height() < 1) return {};
  QImage image(size, QImage::Format_RGB32);
  image.fill(PreviewBackgroundColour(look));
  const std::optional<TPreviewFit> fit = FitPreview(picture.Extent, size.width(), size.height());
  if (!fit) return image;
  const double scale = fit->Scale;
  auto at = [&](const TPicturePoint& p) {
    const TPicturePoint q = (*fit)(p);
    return QPointF(q.x, q.y);
  };

  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Dimmed entities first, the highlighted ones over them.
  for (int pass = look.Highlighting() ? 0 : 1; pass < 2; ++pass) {
    TPainterBatches batches(painter);
    const bool finished = picture.ForEachPrimitive(
        [&](const TPrimitive& p) {
          if (look.Highlighted(p) != (pass == 1)) return;
          const TPicturePoint* pts = p.Points;
          const std::uint32_t colour = look.ColourOf(p);
          switch (p.Kind) {
            case TPrimitiveKind::Line:
            case TPrimitiveKind::Polyline:
              for (std::uint32_t i = 1; i < p.PointCount; ++i) batches.Line(colour, at(pts[i - 1]), at(pts[i]));
              break;
            case TPrimitiveKind::Point:
              batches.Point(colour, at(pts[0]));
              break;
            case TPrimitiveKind::Solid: {
              QPolygonF polygon;
              for (std::uint32_t i = 0; i < p.PointCount; ++i) polygon << at(pts[i]);
              if (polygon.size() < 3) break;
              batches.Flush();  // keep the order of what is drawn over what
              painter.setPen(Qt::NoPen);
              painter.setBrush(Rgb(colour));
              painter.drawPolygon(polygon);
              painter.setBrush(Qt::NoBrush);
              break;
            }
            case TPrimitiveKind::Text: {
              if (p.Text == nullptr) break;
              const TPictureText& t = *p.Text;
              const double px = t.Height * scale;
              // Too small to read, or larger than the pane: left out.
              if (!(px >= 4) || px > 2.0 * size.height() || !std::isfinite(t.AngleDeg)) break;
              batches.Flush();
              painter.save();
              QFont font = painter.font();
              font.setPixelSize(std::max(1, static_cast<int>(px)));
              painter.setFont(font);
              painter.setPen(Rgb(colour));
              painter.translate(at(pts[0]));
              painter.rotate(-t.AngleDeg);
              painter.drawText(QPointF(0, 0), Shown(Text(t.String)));
              painter.restore();
              break;
            }
          }
        },
        stop);
    if (!finished) return {};
    batches.Flush();
  }
  return image;
}

}  // namespace veltrano::gui
