/*
 * Fits a drawing's extent into an image and paints its primitives in one pass, or in two when
 * something is highlighted: the dimmed rest first, then the highlighted part. Lines and points are
 * collected by colour and drawn in bulk, while solids and texts are painted directly. Each direct
 * drawing first flushes what has been collected, so it covers earlier entities and is covered by
 * later ones. A raised stop flag ends the work with a null image.
 */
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

constexpr int kMargin = 8;
constexpr std::size_t kBatch = 8192;  // lines of one colour drawn at once

QColor Rgb(std::uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Dimmed: most of the way to the background, so the highlighted layer stands out.
std::uint32_t Dim(std::uint32_t c, bool dark) {
  // Three parts colour to seven parts background for each channel: a channel of 255 becomes 76 on
  // black, and one of 0 becomes 178 on white.
  const int bg = dark ? 0 : 255;
  auto mix = [&](int shift) { return static_cast<std::uint32_t>((((c >> shift) & 0xFF) * 3 + bg * 7) / 10) << shift; };
  return mix(16) | mix(8) | mix(0);
}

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

QColor PreviewBackground(bool dark) { return dark ? QColor(0, 0, 0) : QColor(255, 255, 255); }

QImage DrawPreviewImage(const TDrawingPicture& picture, QSize size, const TPreviewLook& look,
                        const std::atomic<bool>* stop) {
  if (size.width() < 1 || size.height() < 1) return {};
  QImage image(size, QImage::Format_RGB32);
  image.fill(PreviewBackground(look.Dark));
  const TPictureExtent& e = picture.Extent;
  if (e.Empty) return image;
  const double w = e.MaxX - e.MinX, h = e.MaxY - e.MinY;
  // An infinite or NaN extent would spoil every coordinate computed below, so only the background
  // is returned.
  if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(e.MinX) || !std::isfinite(e.MinY)) return image;
  const double roomW = std::max(1, size.width() - 2 * kMargin), roomH = std::max(1, size.height() - 2 * kMargin);
  // The tighter direction decides, and a side of no length leaves the choice to the other. An
  // extent of 100 x 20 in an image of 216 x 116 has room for 200 x 100, so the scale is min(2, 5)
  // = 2.
  double scale = std::min(w > 0 ? roomW / w : HUGE_VAL, h > 0 ? roomH / h : HUGE_VAL);
  if (!std::isfinite(scale) || scale <= 0) scale = 1;  // a single point, or an extent of no width
  // Centres the picture and turns y upwards. In the same example left is 8 and bottom is 78, so
  // MinY is drawn at 78 and MaxY at 38.
  const double left = (size.width() - w * scale) / 2, bottom = (size.height() + h * scale) / 2;
  auto at = [&](const TPicturePoint& p) { return QPointF(left + (p.x - e.MinX) * scale, bottom - (p.y - e.MinY) * scale); };

  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const bool highlighting = look.HighlightGroup >= 0 || look.HighlightLayer >= 0;
  // A highlighted layer takes precedence over a highlighted group. Layer 3 of group 2 is index 35.
  auto highlighted = [&](const TPrimitive& p) {
    if (look.HighlightLayer >= 0) return p.LayerIndex() == look.HighlightLayer;
    if (look.HighlightGroup >= 0) return p.Group == look.HighlightGroup;
    return true;
  };
  // Dimmed entities first, the highlighted ones over them.
  for (int pass = highlighting ? 0 : 1; pass < 2; ++pass) {
    TPainterBatches batches(painter);
    const bool finished = picture.ForEachPrimitive(
        [&](const TPrimitive& p) {
          // Each primitive belongs to exactly one pass. Without a highlight all of them count as
          // highlighted and only pass 1 runs.
          if (highlighted(p) != (pass == 1)) return;
          const TPicturePoint* pts = p.Points;
          std::uint32_t colour = look.Dark ? p.ScreenColor : p.PrintColor;
          if (pass == 0) colour = Dim(colour, look.Dark);
          switch (p.Kind) {
            case TPrimitiveKind::Line:
            case TPrimitiveKind::Polyline:
              // Starting at 1 joins each point to the one before it, so fewer than two points draw
              // nothing.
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
              // Text height scales with the drawing. The negated comparison below also rejects a
              // NaN height.
              const double px = t.Height * scale;
              // Too small to read, or larger than the pane: left out.
              if (!(px >= 4) || px > 2.0 * size.height() || !std::isfinite(t.AngleDeg)) break;
              batches.Flush();
              // Restoring afterwards keeps the font, pen, shift and rotation from affecting later
              // primitives.
              painter.save();
              QFont font = painter.font();
              font.setPixelSize(std::max(1, static_cast<int>(px)));
              painter.setFont(font);
              painter.setPen(Rgb(colour));
              painter.translate(at(pts[0]));
              // Qt turns clockwise for positive angles because its y axis points down, hence the
              // minus sign.
              painter.rotate(-t.AngleDeg);
              painter.drawText(QPointF(0, 0), Shown(Text(t.String)));
              painter.restore();
              break;
            }
          }
        },
        stop);
    // Lines and points still waiting are dropped here, as an unfinished picture is not returned.
    if (!finished) return {};
    batches.Flush();
  }
  return image;
}

}  // namespace veltrano::gui
