/*
 * Renders a picture, or a line of text in its place, into a 32-bit memory bitmap and hands back a
 * copy of the pixels. DrawPaneImage sets up the bitmap and background, FitTransform works out how
 * the picture fits, and DrawPicture walks the primitives through that transform. Lines are
 * collected by colour in TPolyBatch and sent to GDI by Flush, while points, solids and texts are
 * drawn as they are met. The stop flag is looked at during the walk and once more at the end, and
 * a stopped drawing yields empty pixels instead of a partial image.
 */
#include "win32/PreviewBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace veltrano::win32 {

namespace {

constexpr int kMargin = 8;
// GDI takes long calls in one piece, but a bounded batch keeps each call's memory small
// and lets a newer request stop the drawing between batches.
constexpr std::size_t kBatchPoints = 16384;

// Colours travel here as 0xRRGGBB, but a COLORREF keeps red in its low byte: 0xFF8000 becomes
// 0x0080FF.
COLORREF ToColorRef(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// A quarter of the colour over the background: the entities outside the highlight.
std::uint32_t Dimmed(std::uint32_t rgb, std::uint32_t background) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t c = (rgb >> shift) & 0xFF, b = (background >> shift) & 0xFF;
    // Each channel is mixed by itself: black over white gives (0 + 3 * 255) / 4 = 191, so
    // 0xBFBFBF.
    out |= ((c + 3 * b) / 4) << shift;
  }
  return out;
}

// Polylines of one colour laid end to end: each entry of Counts takes that many of the next
// Points. The counts must add up to the number of points whenever the batch is flushed.
struct TPolyBatch {
  std::vector<POINT> Points;
  std::vector<DWORD> Counts;
};

void Flush(HDC dc, std::uint32_t rgb, TPolyBatch& batch) {
  if (batch.Counts.empty()) return;
  HPEN pen = CreatePen(PS_SOLID, 1, ToColorRef(rgb));
  HGDIOBJ old = SelectObject(dc, pen);
  PolyPolyline(dc, batch.Points.data(), batch.Counts.data(), static_cast<DWORD>(batch.Counts.size()));
  // The pen has to leave the DC before it is deleted, since GDI does not delete an object that is
  // still selected.
  SelectObject(dc, old);
  DeleteObject(pen);
  batch.Points.clear();
  batch.Counts.clear();
}

// The drawing's coordinates to the bitmap's: fitted with a margin, centred, y upwards.
struct TPaneTransform {
  double MinX = 0, MinY = 0, Scale = 1, Left = 0, Bottom = 0;
  // To be asked before a point is converted: clamp lets a NaN through, and lround has no defined
  // result for it.
  bool Maps(const TPicturePoint& p) const { return std::isfinite(p.x) && std::isfinite(p.y); }
  POINT operator()(const TPicturePoint& p) const {
    // The clamp to a million pixels keeps far-off points within a LONG, at the price of bending
    // lines that leave the bitmap by that much.
    const double x = Left + (p.x - MinX) * Scale, y = Bottom - (p.y - MinY) * Scale;
    return POINT{static_cast<LONG>(std::lround(std::clamp(x, -1e6, 1e6))),
                 static_cast<LONG>(std::lround(std::clamp(y, -1e6, 1e6)))};
  }
};

// The smaller of the two scales wins, so the whole extent fits. For a 100 x 100 extent in 216 x
// 116 pixels the room is 200 x 100, the scale min(2, 1) = 1, Left 58 and Bottom 108, which puts
// the top edge at y = 8, right on the margin.
bool FitTransform(const TPictureExtent& e, int w, int h, TPaneTransform& t) {
  const double dx = e.MaxX - e.MinX, dy = e.MaxY - e.MinY;
  if (e.Empty || !std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(e.MinX) || !std::isfinite(e.MinY))
    return false;
  const double roomX = std::max(w - 2 * kMargin, 1), roomY = std::max(h - 2 * kMargin, 1);
  // A direction without size gives HUGE_VAL and leaves the choice to the other one, so a
  // horizontal line is fitted by its width alone.
  double scale = std::min(dx > 0 ? roomX / dx : HUGE_VAL, dy > 0 ? roomY / dy : HUGE_VAL);
  if (!std::isfinite(scale) || scale <= 0) scale = 1;  // a single point, or an extent of no width
  t = {e.MinX, e.MinY, scale, (w - dx * scale) / 2, (h + dy * scale) / 2};
  return true;
}

// Every primitive of the picture, the dimmed ones first and the highlighted ones over them.
// False when `stop` was raised on the way.
bool DrawPicture(HDC dc, const TDrawingPicture& picture, const TPaneTransform& at, const TPaneLook& look,
                 const wchar_t* faceName, const std::atomic<bool>* stop) {
  const std::uint32_t background = PaneBackground(look.Dark);
  const bool highlighting = look.HighlightGroup >= 0 || look.HighlightLayer >= 0;
  // A highlighted layer takes precedence over a highlighted group; with neither set, everything
  // counts as highlighted.
  const auto highlighted = [&](const TPrimitive& p) {
    if (look.HighlightLayer >= 0) return p.LayerIndex() == look.HighlightLayer;
    if (look.HighlightGroup >= 0) return p.Group == look.HighlightGroup;
    return true;
  };
  const auto colourOf = [&](const TPrimitive& p, bool full) {
    std::uint32_t rgb = (look.Dark ? p.ScreenColor : p.PrintColor) & 0xFFFFFF;
    // Compared before dimming, so the grey is dimmed as well: on white it ends as (128 + 765) / 4
    // = 223 per channel, still apart from the background.
    if (rgb == background) rgb = 0x808080;  // never invisible
    return full ? rgb : Dimmed(rgb, background);
  };
  const auto stopped = [&] { return stop && stop->load(std::memory_order_relaxed); };
  // Without a highlight the dimmed pass would match nothing, so a single pass in full colour is
  // enough.
  for (int pass = highlighting ? 0 : 1; pass < 2; ++pass) {
    const bool highlightPass = pass == 1;
    // One set of batches per pass, flushed at its end: dimmed lines held over to the next pass
    // would cover highlighted ones.
    std::map<std::uint32_t, TPolyBatch> batches;
    bool aborted = false;
    const bool walked = picture.ForEachPrimitive([&](const TPrimitive& p) {
      // The callback returns nothing to end the walk with, so once aborted it ignores the
      // primitives that still come.
      if (aborted || highlighted(p) != highlightPass) return;
      const std::uint32_t rgb = colourOf(p, highlightPass);
      const std::size_t count = p.PointCount;
      const TPicturePoint* points = p.Points;
      switch (p.Kind) {
        case TPrimitiveKind::Line:
        case TPrimitiveKind::Polyline: {
          TPolyBatch& batch = batches[rgb];
          DWORD run = 0;  // a point that cannot be placed ends the run before it
          // One step past the last point, so the final run is closed by the same code as a broken
          // one. Of five points with the second unplaceable, the first is taken back as a run of
          // one and the last three become a run of three.
          for (std::size_t i = 0; i <= count; ++i) {
            if (i < count && at.Maps(points[i])) {
              batch.Points.push_back(at(points[i]));
              ++run;
              continue;
            }
            if (run >= 2) batch.Counts.push_back(run);
            else batch.Points.resize(batch.Points.size() - run);
            run = 0;
          }
          // Tested after a whole primitive, so a long polyline is never split, and a batch may
          // grow past the limit.
          if (batch.Points.size() >= kBatchPoints) {
            Flush(dc, rgb, batch);
            aborted = stopped();
          }
          break;
        }
        case TPrimitiveKind::Point: {
          if (count < 1 || !at.Maps(points[0])) break;
          const POINT q = at(points[0]);
          const COLORREF c = ToColorRef(rgb);
          // A block of 2 x 2 pixels. It is drawn at once, as solids and texts are, so lines of the
          // same pass still waiting in a batch come out over it.
          for (int yy = 0; yy < 2; ++yy)
            for (int xx = 0; xx < 2; ++xx) SetPixelV(dc, q.x + xx, q.y + yy, c);
          break;
        }
        case TPrimitiveKind::Solid: {
          std::vector<POINT> corners;
          for (std::size_t i = 0; i < count; ++i)
            if (at.Maps(points[i])) corners.push_back(at(points[i]));
          // Corners that cannot be placed were left out above, and fewer than three enclose no
          // area.
          if (corners.size() < 3) break;
          HBRUSH brush = CreateSolidBrush(ToColorRef(rgb));
          HPEN pen = CreatePen(PS_SOLID, 1, ToColorRef(rgb));
          HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
          Polygon(dc, corners.data(), static_cast<int>(corners.size()));
          SelectObject(dc, oldBrush);
          SelectObject(dc, oldPen);
          DeleteObject(brush);
          DeleteObject(pen);
          break;
        }
        case TPrimitiveKind::Text: {
          if (count < 1 || !at.Maps(points[0]) || p.Text == nullptr) break;
          const TPictureText& t = *p.Text;
          // Written as a negated range so that a NaN height is refused too.
          const double pixels = t.Height * at.Scale;
          // Too small to read: left out, as a drawing program does at this zoom.
          if (!(pixels >= 4 && pixels <= 2000) || t.String.empty() || !std::isfinite(t.AngleDeg)) break;
          // GDI counts angles in tenths of a degree; 450 degrees is first reduced to 90 and gives
          // 900.
          const int escapement = static_cast<int>(std::lround(std::fmod(t.AngleDeg, 360.0) * 10));
          // A negative height asks for the character height, without the internal leading that a
          // positive one would include.
          HFONT font = CreateFontW(-static_cast<int>(std::lround(pixels)), 0, escapement, escapement, FW_NORMAL,
                                   FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, faceName);
          HGDIOBJ old = SelectObject(dc, font);
          SetTextColor(dc, ToColorRef(rgb));
          SetTextAlign(dc, TA_BASELINE | TA_LEFT);
          const POINT q = at(points[0]);
          TextOutW(dc, q.x, q.y, reinterpret_cast<const wchar_t*>(t.String.data()), static_cast<int>(t.String.size()));
          SelectObject(dc, old);
          DeleteObject(font);
          break;
        }
      }
    }, stop);
    // What is still in the batches is dropped, as the caller discards the image anyway.
    if (!walked || aborted) return false;
    for (auto& [rgb, batch] : batches) Flush(dc, rgb, batch);
  }
  return true;
}

}  // namespace

std::uint32_t PaneBackground(bool dark) { return dark ? 0x000000 : 0xFFFFFF; }

TPanePixels DrawPaneImage(const TPaneImageRequest& request, const std::atomic<bool>* stop) {
  const int w = request.Width, h = request.Height;
  if (w < 1 || h < 1) return {};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  // Either call can fail alone, so each handle is released by its own test.
  if (!bitmap || !dc || !bits) {
    if (dc) DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
    return {};
  }
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  const TPaneLook& look = request.Look;
  HBRUSH fill = CreateSolidBrush(ToColorRef(PaneBackground(look.Dark)));
  RECT all{0, 0, w, h};
  FillRect(dc, &all, fill);
  DeleteObject(fill);
  SetBkMode(dc, TRANSPARENT);

  bool finished = true;
  TPaneTransform at;
  // A picture with an empty or non-finite extent is not drawn, and the pane's text takes its place
  // if there is one.
  if (request.Picture && FitTransform(request.Picture->Extent, w, h, at)) {
    finished = DrawPicture(dc, *request.Picture, at, look, request.Face.lfFaceName, stop);
  } else if (!request.PaneText.empty()) {
    HFONT font = CreateFontIndirectW(&request.Face);
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, look.Dark ? RGB(0xC0, 0xC0, 0xC0) : RGB(0x60, 0x60, 0x60));
    RECT box{kMargin, kMargin, w - kMargin, h - kMargin};
    DrawTextW(dc, reinterpret_cast<const wchar_t*>(request.PaneText.c_str()), -1, &box,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    DeleteObject(font);
  }
  // GDI may hold calls back in a per-thread batch; they must have reached the bitmap before its
  // memory is read directly.
  GdiFlush();
  TPanePixels out;
  // The flag is read again because the text branch never looks at it and it may have been raised
  // after the last primitive.
  if (finished && !(stop && stop->load())) {
    out.Width = w;
    out.Height = h;
    // Rows of 32-bit pixels need no padding, so width times height covers the buffer exactly and
    // one copy is enough.
    out.Bits.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::memcpy(out.Bits.data(), bits, out.Bits.size() * sizeof(std::uint32_t));
  }
  // The bitmap must be out of the DC before it can be deleted, and its bits are gone after that,
  // hence the copy above.
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return out;
}

}  // namespace veltrano::win32
