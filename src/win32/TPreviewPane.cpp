/*
 * Shows a drawing's picture with a dark check box and, below, a list of 16 groups with the layers
 * of one chosen group opened beneath it. Render draws the model's picture into an off-screen
 * bitmap, and Paint just copies that bitmap to the window. PreviewChanged takes fresh rows from
 * the model before it redraws, and the list's callbacks read those copies by way of RowIndex.
 * Clicks on the list go to the model, while the check box changes colours here alone. The windows
 * must exist before the model is made, and the model goes first on destruction.
 */
#include "win32/TPreviewPane.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "app/BatchConvert.h"
#include "text/ProgramTexts.h"
#include "win32/Win32Ids.h"
#include "win32/Win32Text.h"

namespace veltrano::win32 {

namespace {

constexpr wchar_t kPreviewClass[] = L"VeltranoPreview";
// In pixels, kept free on each side of the picture and not scaled by the dpi.
constexpr int kMargin = 8;
// GDI takes long calls in one piece, but a bounded batch keeps each call's memory small.
constexpr std::size_t kBatchPoints = 16384;

// The input is 0xRRGGBB but a COLORREF is 0x00BBGGRR, so red and blue change places: 0xFF8000
// becomes 0x000080FF.
COLORREF ToColorRef(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// A quarter of the colour over the background: the entities outside the highlight.
std::uint32_t Dimmed(std::uint32_t rgb, std::uint32_t background) {
  // Each 8-bit channel is mixed by itself with integer division: black over white gives (0 + 3 *
  // 255) / 4 = 191, a light grey.
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t c = (rgb >> shift) & 0xFF, b = (background >> shift) & 0xFF;
    out |= ((c + 3 * b) / 4) << shift;
  }
  return out;
}

// The polylines lie end to end in Points, and Counts holds the length of each one, so the counts
// must add up to Points.size().
struct TPolyBatch {
  std::vector<POINT> Points;
  std::vector<DWORD> Counts;
};

// Draws the batch with one pen and leaves it empty for reuse. A batch flushed while collecting may
// come back here with nothing in it, hence the early return. The pen must be out of the DC before
// it is deleted.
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

}  // namespace

TPreviewPane::TPreviewPane(HWND parent, std::function<void(std::function<void()>)> post)
    : post_(std::move(post)), parent_(parent) {
  static bool registered = false;
  // A window class is registered once per process, so later panes reuse the first one's
  // registration.
  if (!registered) {
    registered = true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = PreviewProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kPreviewClass;
    RegisterClassExW(&wc);
  }
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  HFONT font = WindowFont(WindowDpi(parent));
  preview_ = CreateWindowExW(WS_EX_CLIENTEDGE, kPreviewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PREVIEW)), instance, nullptr);
  // Messages sent during CreateWindowExW arrive before this pointer is set, so PreviewProc has to
  // cope with a null one.
  SetWindowLongPtrW(preview_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  dark_check_ = CreateWindowExW(0, WC_BUTTONW, Wide(TTextId::PreviewDarkCheck).c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 10, 10, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PREVIEW_DARK)), instance, nullptr);
  SendMessageW(dark_check_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // With LVS_OWNERDATA the list stores no texts: it asks for them through LVN_GETDISPINFOW, and
  // PreviewChanged tells it how many rows there are.
  overview_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL |
                                  LVS_SHOWSELALWAYS,
                              0, 0, 10, 10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_OVERVIEW)),
                              instance, nullptr);
  SendMessageW(overview_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(overview_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  const TTextId captions[] = {TTextId::OverviewColumnNumber, TTextId::OverviewColumnCount,
                              TTextId::OverviewColumnName, TTextId::OverviewColumnNewName};
  const int widths[] = {84, 52, 96, 96};
  const int dpi = WindowDpi(parent);
  for (int c = 0; c < 4; ++c) {
    const Text caption = ProgramText(captions[c]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
    column.fmt = c == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    column.cx = Scaled(widths[c], dpi);
    // The struct wants a writable pointer, but inserting a column just reads the text; `caption`
    // lives until the message has returned.
    column.pszText = const_cast<wchar_t*>(W(caption));
    column.iSubItem = c;
    SendMessageW(overview_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  model_ = std::make_unique<TPreviewModel>(*this);
}

TPreviewPane::~TPreviewPane() {
  model_.reset();  // no build is left to post to the window
  // Destroying the parent destroys its child windows too, so the handle may already be gone. The
  // pointer is cleared first because DestroyWindow sends messages at once, and they must not reach
  // an object being destroyed.
  if (IsWindow(preview_)) {
    SetWindowLongPtrW(preview_, GWLP_USERDATA, 0);
    DestroyWindow(preview_);
  }
  FreeBitmap();
}

// A bitmap can't be deleted while it is selected into a DC, so the old one goes back first.
// `bits_` points into the bitmap's own memory and ends with it. The zeroed size makes the next
// Render create everything anew.
void TPreviewPane::FreeBitmap() {
  if (memory_) {
    SelectObject(memory_, oldBitmap_);
    DeleteDC(memory_);
  }
  if (bitmap_) DeleteObject(bitmap_);
  memory_ = nullptr;
  bitmap_ = nullptr;
  bits_ = nullptr;
  bitmapWidth_ = bitmapHeight_ = 0;
}

// Stacks picture, check box and overview. Where Scaled leaves its values unchanged, a height of
// 600 gives 270 for the picture and an overview from 294 down, 306 high. A height of 100 gives the
// picture its minimum of 80 and leaves the overview 0.
void TPreviewPane::Place(int x, int y, int width, int height) {
  const int dpi = WindowDpi(parent_);
  const int checkHeight = Scaled(20, dpi), gap = Scaled(4, dpi);
  // The picture takes the upper part, the overview the rest: at least a few rows of each.
  const int previewHeight = std::max(height * 45 / 100, Scaled(80, dpi));
  MoveWindow(preview_, x, y, std::max(width, 0), std::max(previewHeight, 0), TRUE);
  MoveWindow(dark_check_, x + gap, y + previewHeight + Scaled(2, dpi), std::max(width - gap, 0), checkHeight, TRUE);
  const int overviewTop = y + previewHeight + checkHeight + Scaled(4, dpi);
  MoveWindow(overview_, x, overviewTop, std::max(width, 0), std::max(y + height - overviewTop, 0), TRUE);
  RECT client;
  GetClientRect(preview_, &client);
  // A changed size has normally been rendered through WM_SIZE during MoveWindow. This catches what
  // still differs, such as an empty client area, for which the bitmap is kept at 1 pixel.
  if (client.right != bitmapWidth_ || client.bottom != bitmapHeight_) Render();
}

// Changes visibility alone: the model and the bitmap stay, and Render still works while the pane
// is hidden.
void TPreviewPane::Show(bool shown) {
  shown_ = shown;
  for (HWND hwnd : {preview_, dark_check_, overview_}) ShowWindow(hwnd, shown ? SW_SHOW : SW_HIDE);
}

// BM_SETCHECK sends no click notification, so this doesn't come back through Command. The colours
// are picked while rendering, so the model needs no rebuild.
void TPreviewPane::SetDark(bool dark) {
  dark_ = dark;
  SendMessageW(dark_check_, BM_SETCHECK, dark ? BST_CHECKED : BST_UNCHECKED, 0);
  Render();
}

void TPreviewPane::Command(int id) {
  // An automatic check box has already toggled itself when its click is reported, so the state
  // read here is the new one.
  if (id == IDC_PREVIEW_DARK) SetDark(SendMessageW(dark_check_, BM_GETCHECK, 0, 0) == BST_CHECKED);
}

// Turns a list row into an index: 0 to 15 for groups, then 16 + group * 16 + layer. The chosen
// group's 16 layers sit right below it. With group 3 chosen, row 3 is group 3, rows 4 to 19 become
// 64 to 79, and row 20 is group 4.
int TPreviewPane::RowIndex(int row) const {
  const int chosen = model_->ChosenGroup();
  if (row <= chosen) return row;
  if (row <= chosen + 16) return 16 + chosen * 16 + (row - chosen - 1);
  return row - 16;
}

// Returns whether the notification came from the overview; `result` is then the answer to it, 0
// unless custom drawing sets another.
bool TPreviewPane::Notify(NMHDR* header, LRESULT& result) {
  if (header->hwndFrom != overview_) return false;
  result = 0;
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
      if (!(info->item.mask & LVIF_TEXT) || info->item.cchTextMax <= 0) return true;
      const int index = RowIndex(info->item.iItem);
      const bool group = index < 16;
      const std::vector<TOverviewRow>& rows = group ? groupRows_ : layerRows_;
      // `layerRows_` is indexed by the layer's place within its group: index 79 gives 63 % 16 =
      // 15. The check below covers rows not filled yet.
      const std::size_t at = static_cast<std::size_t>(group ? index : (index - 16) % 16);
      if (at >= rows.size()) return true;
      const TOverviewRow& row = rows[at];
      Text text;
      switch (info->item.iSubItem) {
        case 0:
          text = group ? NameLabel(TNameKind::Group, row.Index) : u"　" + NameLabel(TNameKind::Layer, row.Index);
          break;
        case 1: text = row.Empty() ? ProgramText(TTextId::PreviewEmptyLayer) : FromUtf8(std::to_string(row.Count)); break;
        case 2: text = row.Name; break;
        case 3: text = row.Changes ? row.NewName : Text(); break;
      }
      // Copies into the list's own buffer, cut to its size with the terminator included, so the
      // local text may go away afterwards.
      lstrcpynW(info->item.pszText, W(text), info->item.cchTextMax);
      return true;
    }
    case NM_CLICK: {
      const int row = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
      // A click beside the rows reports item -1.
      if (row < 0 || !model_->Picture()) return true;
      const int index = RowIndex(row);
      // The model gets a layer's number counted through all groups: index 79 is passed as 63,
      // layer 15 of group 3.
      if (index < 16)
        model_->ClickGroup(index);
      else
        model_->ClickLayer(index - 16);
      return true;
    }
    case NM_CUSTOMDRAW: {
      auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
      // The list draws in stages and goes into finer ones only when asked: the first answer
      // requests items, the second their cells, where the colours are set.
      if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        result = CDRF_NOTIFYITEMDRAW;
      } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        result = CDRF_NOTIFYSUBITEMDRAW;
      } else if (draw->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
        const int index = RowIndex(static_cast<int>(draw->nmcd.dwItemSpec));
        const bool group = index < 16;
        const std::vector<TOverviewRow>& rows = group ? groupRows_ : layerRows_;
        const std::size_t at = static_cast<std::size_t>(group ? index : (index - 16) % 16);
        // Both colours are set afresh for each cell, so that one cell's special colour doesn't
        // carry over to the next.
        draw->clrText = GetSysColor(COLOR_WINDOWTEXT);
        draw->clrTextBk = group ? RGB(0xEE, 0xF2, 0xF8) : GetSysColor(COLOR_WINDOW);
        if (at < rows.size()) {
          const TOverviewRow& row = rows[at];
          const bool highlighted = group ? model_->HighlightedGroup() == row.Index
                                         : model_->HighlightedLayer() == row.Index;
          if (highlighted) draw->clrTextBk = RGB(0xFF, 0xF0, 0xB0);
          // The order matters: in the last column a changed name overrides the grey of an empty
          // row.
          if (row.Empty()) draw->clrText = RGB(0x90, 0x90, 0x90);
          // The new name in another colour where converting changes it.
          if (draw->iSubItem == 3 && row.Changes) draw->clrText = RGB(0xC0, 0x30, 0x00);
        }
        result = CDRF_DODEFAULT;
      }
      return true;
    }
  }
  return true;
}

void TPreviewPane::PreviewChanged() {
  // The rows are replaced before the list is told to redraw, since it asks for its texts from
  // them. The count is 16 groups plus the chosen group's 16 layers, or none without group rows.
  groupRows_ = model_->GroupRows();
  layerRows_ = model_->LayerRows();
  SendMessageW(overview_, LVM_SETITEMCOUNT, groupRows_.empty() ? 0 : 32, LVSICF_NOSCROLL);
  InvalidateRect(overview_, nullptr, FALSE);
  Render();
}

// Nothing runs here: the function given to the constructor decides when and where the call is
// made.
void TPreviewPane::PostToWindowThread(std::function<void()> call) { post_(std::move(call)); }

void TPreviewPane::Render() {
  if (!model_) return;
  RECT client;
  GetClientRect(preview_, &client);
  // A DIB section can't have a zero width or height, so a collapsed pane still gets one pixel.
  const int w = std::max<int>(client.right, 1), h = std::max<int>(client.bottom, 1);
  if (w != bitmapWidth_ || h != bitmapHeight_ || !memory_) {
    FreeBitmap();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(preview_);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    memory_ = CreateCompatibleDC(screen);
    ReleaseDC(preview_, screen);
    // After a failure the size stays 0, so the next Render tries again, and Paint copies nothing
    // meanwhile.
    if (!bitmap_ || !memory_) {
      FreeBitmap();
      return;
    }
    bits_ = static_cast<std::uint32_t*>(bits);
    oldBitmap_ = SelectObject(memory_, bitmap_);
    bitmapWidth_ = w;
    bitmapHeight_ = h;
  }
  HDC dc = memory_;
  const std::uint32_t background = Background();
  HBRUSH fill = CreateSolidBrush(ToColorRef(background));
  RECT all{0, 0, w, h};
  FillRect(dc, &all, fill);
  DeleteObject(fill);
  SetBkMode(dc, TRANSPARENT);

  const TDrawingPicture* picture = model_->Picture();
  const Text stateText = model_->StateText();
  if (!picture || picture->Extent.Empty) {
    HGDIOBJ old = SelectObject(dc, WindowFont(WindowDpi(parent_)));
    SetTextColor(dc, dark_ ? RGB(0xC0, 0xC0, 0xC0) : RGB(0x60, 0x60, 0x60));
    RECT box{kMargin, kMargin, w - kMargin, h - kMargin};
    DrawTextW(dc, W(stateText), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    // GDI may hold drawing calls back in a batch; this completes them in the bitmap's memory.
    GdiFlush();
    InvalidateRect(preview_, nullptr, FALSE);
    return;
  }

  // Fitted to the pane, centred, y upwards as in the drawing.
  const TPictureExtent& e = picture->Extent;
  const double dx = e.MaxX - e.MinX, dy = e.MaxY - e.MinY;
  const double roomX = std::max(w - 2 * kMargin, 1), roomY = std::max(h - 2 * kMargin, 1);
  // The smaller ratio keeps the proportions. A drawing with no width or no height is fitted by its
  // other side, and a single point keeps scale 1, which avoids dividing by zero.
  double scale = 1;
  if (dx > 0 && dy > 0)
    scale = std::min(roomX / dx, roomY / dy);
  else if (dx > 0)
    scale = roomX / dx;
  else if (dy > 0)
    scale = roomY / dy;
  // In a 416 by 216 pane, an extent of 200 by 50 gets scale min(400 / 200, 200 / 50) = 2 and
  // offsets 8 and 58. Its lower left corner lands at (8, 158), its upper right one at (408, 58).
  const double offsetX = (w - dx * scale) / 2, offsetY = (h - dy * scale) / 2;
  const auto map = [&](const TPicturePoint& p) {
    const double x = offsetX + (p.x - e.MinX) * scale, y = h - (offsetY + (p.y - e.MinY) * scale);
    // Clamped before rounding, so that a point far outside the extent can't overflow a LONG.
    return POINT{static_cast<LONG>(std::lround(std::clamp(x, -1e6, 1e6))),
                 static_cast<LONG>(std::lround(std::clamp(y, -1e6, 1e6)))};
  };
  const auto colourOf = [&](const TPrimitive& p, bool highlighted) {
    std::uint32_t rgb = (dark_ ? p.ScreenColor : p.PrintColor) & 0xFFFFFF;
    if (rgb == background) rgb = 0x808080;  // never invisible
    return highlighted ? rgb : Dimmed(rgb, background);
  };
  // Just the face name is used from this font; each text gets its own size and angle below.
  LOGFONTW face{};
  GetObjectW(WindowFont(96), sizeof(face), &face);

  // The dimmed entities first, the highlighted ones over them.
  for (int pass = 0; pass < 2; ++pass) {
    const bool highlightPass = pass == 1;
    // One batch per colour saves changing pens. Batches are drawn when full or after the loop, so
    // within a pass most lines come out over the solids, points and texts.
    std::map<std::uint32_t, TPolyBatch> batches;
    picture->ForEachPrimitive([&](const TPrimitive& p) {
      if (model_->IsHighlighted(p) != highlightPass) return;
      const std::uint32_t rgb = colourOf(p, highlightPass);
      const std::size_t count = p.PointCount;
      switch (p.Kind) {
        case TPrimitiveKind::Line:
        case TPrimitiveKind::Polyline: {
          // PolyPolyline needs at least two points in each polyline.
          if (count < 2) break;
          TPolyBatch& batch = batches[rgb];
          for (std::size_t i = 0; i < count; ++i) batch.Points.push_back(map(p.Points[i]));
          batch.Counts.push_back(static_cast<DWORD>(count));
          // Tested after a whole polyline was added, so none is split; a long one can push the
          // batch past the limit.
          if (batch.Points.size() >= kBatchPoints) Flush(dc, rgb, batch);
          break;
        }
        case TPrimitiveKind::Point: {
          if (count < 1) break;
          const POINT q = map(p.Points[0]);
          const COLORREF c = ToColorRef(rgb);
          // A block of 2 by 2 pixels, since a single one is hard to see.
          for (int yy = 0; yy < 2; ++yy)
            for (int xx = 0; xx < 2; ++xx) SetPixelV(dc, q.x + xx, q.y + yy, c);
          break;
        }
        case TPrimitiveKind::Solid: {
          if (count < 3) break;
          std::vector<POINT> corners;
          for (std::size_t i = 0; i < count; ++i) corners.push_back(map(p.Points[i]));
          HBRUSH brush = CreateSolidBrush(ToColorRef(rgb));
          // The outline has the fill's colour; otherwise the DC's default black pen would draw it.
          // It also keeps a very thin solid visible.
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
          if (count < 1 || p.Text == nullptr) break;
          const TPictureText& t = *p.Text;
          // The height on screen decides: at scale 2 a height of 3 gives 6 pixels and is drawn,
          // 1.5 gives 3 and is left out. The negated test also rejects a NaN.
          const double pixels = t.Height * scale;
          // Too small to read: left out, as a drawing program does at this zoom.
          if (!(pixels >= 4 && pixels <= 2000) || t.String.empty()) break;
          // GDI counts angles in tenths of a degree, counterclockwise: 450 degrees becomes 90 and
          // then 900.
          const int escapement = static_cast<int>(std::lround(std::fmod(t.AngleDeg, 360.0) * 10));
          // A negative height asks for the character height, without the internal leading a
          // positive one would include.
          HFONT font = CreateFontW(-static_cast<int>(std::lround(pixels)), 0, escapement, escapement, FW_NORMAL,
                                   FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.lfFaceName);
          HGDIOBJ old = SelectObject(dc, font);
          SetTextColor(dc, ToColorRef(rgb));
          // The text's point is the left end of its baseline.
          SetTextAlign(dc, TA_BASELINE | TA_LEFT);
          const POINT q = map(p.Points[0]);
          TextOutW(dc, q.x, q.y, W(Text(t.String)), static_cast<int>(t.String.size()));
          SelectObject(dc, old);
          DeleteObject(font);
          break;
        }
      }
    });
    for (auto& [rgb, batch] : batches) Flush(dc, rgb, batch);
  }
  GdiFlush();
  InvalidateRect(preview_, nullptr, FALSE);
}

void TPreviewPane::Paint() {
  // BeginPaint is called even without a bitmap, because it validates the window; otherwise
  // WM_PAINT would keep coming.
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(preview_, &ps);
  if (memory_)
    BitBlt(dc, 0, 0, bitmapWidth_, bitmapHeight_, memory_, 0, 0, SRCCOPY);
  EndPaint(preview_, &ps);
}

LRESULT CALLBACK TPreviewPane::PreviewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null while the window is being created and again once the destructor has cleared it. WM_PAINT
  // then goes to DefWindowProcW, which validates the window.
  auto* self = reinterpret_cast<TPreviewPane*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_PAINT:
      if (!self) break;
      self->Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the bitmap covers all of it
    case WM_SIZE:
      if (self) self->Render();
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace veltrano::win32
