/*
 * Draws one pane image into an off-screen 32-bit bitmap and hands back a copy of its pixels.
 * DrawPaneImage fills the background, then draws either the fitted picture or the pane's text,
 * then the notice on top. DrawPicture walks the primitives, gathering lines by colour into batches
 * for Flush and drawing points, solids and text at once. The stop flag is read during the drawing
 * and again before the copy, so an interrupted image comes back empty, not half drawn.
 */
#include "win32/PreviewBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace veltrano::win32 {

namespace {

// GDI takes long calls in one piece, but a bounded batch keeps each call's memory small
// and lets a newer request stop the drawing between batches.
constexpr std::size_t kBatchPoints = 16384;

// Swaps the byte order, as COLORREF keeps red in its low byte: 0xFF8000 becomes 0x000080FF.
COLORREF ToColorRef(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Polylines of one colour laid end to end in Points, with each one's length in Counts. The counts
// must add up to Points.size(): runs of 3 and 2 points give five points and Counts {3, 2}.
struct TPolyBatch {
  std::vector<POINT> Points;
  std::vector<DWORD> Counts;
};

// Puts the old pen back before deleting the new one, since a pen must not be deleted while
// selected. The batch is left empty for reuse.
void Flush(HDC dc, std::uint32_t rgb, TPolyBatch& batch) {
  if (batch.Counts.empty()) return;
  HPEN pen = CreatePen(PS_SOLID, 1, ToColorRef(rgb));
  HGDIOBJ old = SelectObject(dc, pen);
  PolyPolyline(dc, batch.Points.data(), batch.Counts.data(), static_cast<DWORD>(batch.Counts.size()));
  SelectObject(dc, old);
  DeleteObject(pen);
  batch.Points.clear();
  batch.Counts.clear();
}

// The drawing's coordinates to the bitmap's, as whole pixels GDI can take.
struct TPaneTransform {
  TPreviewFit Fit;
  // Has to be asked before operator(), because the clamp there lets NaN through and lround has no
  // defined result for it.
  bool Maps(const TPicturePoint& p) const { return std::isfinite(p.x) && std::isfinite(p.y); }
  POINT operator()(const TPicturePoint& p) const {
    const TPicturePoint q = Fit(p);
    // The clamp keeps the rounded value within LONG at any zoom: 5e9 becomes 1000000.
    return POINT{static_cast<LONG>(std::lround(std::clamp(q.x, -1e6, 1e6))),
                 static_cast<LONG>(std::lround(std::clamp(q.y, -1e6, 1e6)))};
  }
};

// Every primitive of the picture, the dimmed ones first and the highlighted ones over them.
// False when `stop` was raised on the way.
bool DrawPicture(HDC dc, const TDrawingPicture& picture, const TPaneTransform& at, const TPreviewLook& look,
                 const wchar_t* faceName, const std::atomic<bool>* stop) {
  const auto stopped = [&] { return stop && stop->load(std::memory_order_relaxed); };
  // With highlighting, pass 0 draws the primitives that are not highlighted and pass 1 the others.
  // Without it only pass 1 runs.
  for (int pass = look.Highlighting() ? 0 : 1; pass < 2; ++pass) {
    const bool highlightPass = pass == 1;
    // Fresh for each pass and emptied at its end, so no dimmed line is left to be drawn over a
    // highlighted one.
    std::map<std::uint32_t, TPolyBatch> batches;
    bool aborted = false;
    const bool walked = picture.ForEachPrimitive([&](const TPrimitive& p) {
      // Returning skips just this primitive, so once aborted is set every later call of the pass
      // ends here.
      if (aborted || look.Highlighted(p) != highlightPass) return;
      const std::uint32_t rgb = look.ColourOf(p);
      const std::size_t count = p.PointCount;
      const TPicturePoint* points = p.Points;
      switch (p.Kind) {
        case TPrimitiveKind::Line:
        case TPrimitiveKind::Polyline: {
          TPolyBatch& batch = batches[rgb];
          DWORD run = 0;  // a point that cannot be placed ends the run before it
          // The extra step at i == count closes the last run. Points A, B, NaN, C, D, E give the
          // counts 2 and 3.
          for (std::size_t i = 0; i <= count; ++i) {
            if (i < count && at.Maps(points[i])) {
              batch.Points.push_back(at(points[i]));
              ++run;
              continue;
            }
            // A single point makes no line, so it is taken off again. Left in Points, it would
            // shift every later run of the batch.
            if (run >= 2) batch.Counts.push_back(run);
            else batch.Points.resize(batch.Points.size() - run);
            run = 0;
          }
          if (batch.Points.size() >= kBatchPoints) {
            Flush(dc, rgb, batch);
            aborted = stopped();
          }
          break;
        }
        // Drawn at once as a 2 by 2 pixel block, while lines wait in their batch, so lines flushed
        // later in the pass cover it.
        case TPrimitiveKind::Point: {
          if (count < 1 || !at.Maps(points[0])) break;
          const POINT q = at(points[0]);
          const COLORREF c = ToColorRef(rgb);
          for (int yy = 0; yy < 2; ++yy)
            for (int xx = 0; xx < 2; ++xx) SetPixelV(dc, q.x + xx, q.y + yy, c);
          break;
        }
        case TPrimitiveKind::Solid: {
          std::vector<POINT> corners;
          for (std::size_t i = 0; i < count; ++i)
            if (at.Maps(points[i])) corners.push_back(at(points[i]));
          if (corners.size() < 3) break;
          HBRUSH brush = CreateSolidBrush(ToColorRef(rgb));
          // The outline takes the fill's colour; otherwise Polygon would use the DC's default
          // black pen.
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
          // The test below is written as a negation so that a NaN height is left out too. A height
          // of 2.5 at scale 4 gives 10 pixels and is drawn; 0.5 gives 2 and is not.
          const double pixels = t.Height * at.Fit.Scale;
          // Too small to read: left out, as a drawing program does at this zoom.
          if (!(pixels >= 4 && pixels <= 2000) || t.String.empty() || !std::isfinite(t.AngleDeg)) break;
          // GDI takes tenths of a degree. Whole turns are removed first, which keeps the value
          // small: 450 degrees become 90, passed as 900.
          const int escapement = static_cast<int>(std::lround(std::fmod(t.AngleDeg, 360.0) * 10));
          // The negative height asks for the character height, not the taller cell height with its
          // internal leading.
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
    if (!walked || aborted) return false;
    // Draws what stayed below kBatchPoints, in ascending order of colour value, which decides the
    // overlap between colours here.
    for (auto& [rgb, batch] : batches) Flush(dc, rgb, batch);
  }
  return true;
}

}  // namespace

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
  // The bitmap owns the memory behind `bits`, so the pixels must be copied out before it is
  // deleted.
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  if (!bitmap || !dc || !bits) {
    if (dc) DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
    return {};
  }
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  const TPreviewLook& look = request.Look;
  HBRUSH fill = CreateSolidBrush(ToColorRef(look.Background));
  RECT all{0, 0, w, h};
  FillRect(dc, &all, fill);
  DeleteObject(fill);
  SetBkMode(dc, TRANSPARENT);

  bool finished = true;
  // No fit, for want of a picture or because FitPreview gives none, leads to the pane's text.
  const std::optional<TPreviewFit> fit = request.Picture ? FitPreview(request.Picture->Extent, w, h) : std::nullopt;
  if (fit) {
    finished = DrawPicture(dc, *request.Picture, TPaneTransform{*fit}, look, request.Face.lfFaceName, stop);
  } else if (!request.PaneText.empty()) {
    HFONT font = CreateFontIndirectW(&request.Face);
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, look.Dark ? RGB(0xC0, 0xC0, 0xC0) : RGB(0x60, 0x60, 0x60));
    RECT box{kPreviewMargin, kPreviewMargin, w - kPreviewMargin, h - kPreviewMargin};
    DrawTextW(dc, reinterpret_cast<const wchar_t*>(request.PaneText.c_str()), -1, &box,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    DeleteObject(font);
  }
  if (finished && !request.Notice.empty()) {
    // On a plate of its own, so that no line of the drawing hides it.
    HFONT font = CreateFontIndirectW(&request.Face);
    HGDIOBJ old = SelectObject(dc, font);
    const auto* notice = reinterpret_cast<const wchar_t*>(request.Notice.c_str());
    // DT_CALCRECT only measures. A notice of 100 by 15 moves to {12, 9, 112, 24}, and its plate,
    // wider by 6 and taller by 3 on each side, is {6, 6, 118, 27}.
    RECT plate{0, 0, 0, 0};
    DrawTextW(dc, notice, -1, &plate, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    OffsetRect(&plate, 12, 9);
    RECT back{plate.left - 6, plate.top - 3, plate.right + 6, plate.bottom + 3};
    HBRUSH plateFill = CreateSolidBrush(RGB(0xFF, 0xF0, 0xB0));
    FillRect(dc, &back, plateFill);
    DeleteObject(plateFill);
    HBRUSH edge = CreateSolidBrush(RGB(0xB0, 0x20, 0x00));
    FrameRect(dc, &back, edge);
    DeleteObject(edge);
    SetTextColor(dc, RGB(0xB0, 0x20, 0x00));
    DrawTextW(dc, notice, -1, &plate, DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
  }
  // GDI may still hold queued calls for this thread; without the flush the copy below could miss
  // the last of them.
  GdiFlush();
  TPanePixels out;
  if (finished && !(stop && stop->load())) {
    out.Width = w;
    out.Height = h;
    out.Bits.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // Rows of 32-bit pixels have no padding, so one copy takes the whole image.
    std::memcpy(out.Bits.data(), bits, out.Bits.size() * sizeof(std::uint32_t));
  }
  // The DC must let go of the bitmap before it can be deleted.
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return out;
}

}  // namespace veltrano::win32
