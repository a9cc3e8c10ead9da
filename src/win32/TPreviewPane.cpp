/*
 * Shows a drawing as a picture with a two-level list of groups and layers under it, and turns
 * clicks there into calls on the model. A model change arrives at PreviewChanged, which copies the
 * rows for the list and asks for a new picture. RequestImage compares the wanted key with the
 * shown and the requested one, then hands a self-contained request to the drawer's thread. The
 * finished pixels come back through post_ and are swapped in, and Paint copies them out. The
 * window procedure finds the pane through the window's user data, which is set after creation and
 * cleared before destruction.
 */
#include "win32/TPreviewPane.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "app/BatchConvert.h"
#include "text/ProgramTexts.h"
#include "win32/Win32Ids.h"
#include "win32/Win32Text.h"

namespace veltrano::win32 {

namespace {

constexpr wchar_t kPreviewClass[] = L"VeltranoPreview";

}  // namespace

// The controls start at 10 by 10 pixels and get their real places from Place. The order matters at
// the end: the model receives this pane as its view, so the windows it may cause to be updated
// exist first.
TPreviewPane::TPreviewPane(HWND parent, std::function<void(std::function<void()>)> post)
    : post_(std::move(post)), parent_(parent) {
  static bool registered = false;
  // A window class is registered once per process, so a second pane reuses the first one's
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
  // Messages sent while CreateWindowExW runs come before this line and find a null pointer, which
  // is why PreviewProc tests it.
  SetWindowLongPtrW(preview_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  dark_check_ = CreateWindowExW(0, WC_BUTTONW, Wide(TTextId::PreviewDarkCheck).c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 10, 10, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PREVIEW_DARK)), instance, nullptr);
  SendMessageW(dark_check_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  hidden_check_ = CreateWindowExW(0, WC_BUTTONW, Wide(TTextId::PreviewShowHidden).c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 10, 10, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PREVIEW_HIDDEN)), instance, nullptr);
  SendMessageW(hidden_check_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // With LVS_OWNERDATA the list stores no texts. It knows only an item count and asks for each
  // cell through LVN_GETDISPINFOW, so new rows need a repaint and no item updates.
  overview_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL |
                                  LVS_SHOWSELALWAYS,
                              0, 0, 10, 10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_OVERVIEW)),
                              instance, nullptr);
  SendMessageW(overview_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // A mask of 0 in wParam makes the call set the extended styles as a whole, not just selected
  // bits.
  SendMessageW(overview_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  const TTextId captions[] = {TTextId::OverviewColumnNumber, TTextId::OverviewColumnCount,
                              TTextId::OverviewColumnName, TTextId::OverviewColumnNewName,
                              TTextId::OverviewColumnState};
  // The state as a mark, so that the names keep the width.
  const int widths[] = {84, 52, 96, 120, 40};
  const int dpi = WindowDpi(parent);
  for (int c = 0; c < 5; ++c) {
    const Text caption = ProgramText(captions[c]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
    column.fmt = c == 1 ? LVCFMT_RIGHT : c == 4 ? LVCFMT_CENTER : LVCFMT_LEFT;
    // The widths are meant for 96 dots per inch: at 144 the first column's 84 becomes 126 pixels.
    column.cx = Scaled(widths[c], dpi);
    // The structure's member is not const because it also serves for reading columns back;
    // inserting only reads it. The caption has to live until the message returns.
    column.pszText = const_cast<wchar_t*>(W(caption));
    column.iSubItem = c;
    SendMessageW(overview_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  model_ = std::make_unique<TPreviewModel>(*this);
}

TPreviewPane::~TPreviewPane() {
  // Once the model is gone, Wanted and RequestImage see a null model_ and ask nothing more of it.
  model_.reset();  // no build is left to post to the window
  // The flag is raised before the queue is stopped, so that a drawing under way can give up early.
  if (stop_) stop_->store(true);
  drawer_.Stop();
  if (IsWindow(preview_)) {
    // Destroying the window still sends it messages; with the pointer cleared they go to the
    // default handling instead of a half-destroyed pane.
    SetWindowLongPtrW(preview_, GWLP_USERDATA, 0);
    DestroyWindow(preview_);
  }
}

// Splits the area from top to bottom. For a height of 400 at 96 dots per inch the picture gets
// 180, the check boxes 20 and the list starts at 204 with 196 left. For a height of 100 the
// picture keeps its minimum of 80, the list would start at 104, and its height is held at 0
// instead of going negative.
void TPreviewPane::Place(int x, int y, int width, int height) {
  const int dpi = WindowDpi(parent_);
  const int checkHeight = Scaled(20, dpi), gap = Scaled(4, dpi);
  // The picture takes the upper part, the overview the rest: at least a few rows of each.
  const int previewHeight = std::max(height * 45 / 100, Scaled(80, dpi));
  MoveWindow(preview_, x, y, std::max(width, 0), std::max(previewHeight, 0), TRUE);
  // The two check boxes side by side under the picture.
  const int half = std::max(width / 2 - gap, 0);
  MoveWindow(dark_check_, x + gap, y + previewHeight + Scaled(2, dpi), half, checkHeight, TRUE);
  MoveWindow(hidden_check_, x + gap + width / 2, y + previewHeight + Scaled(2, dpi), half, checkHeight, TRUE);
  const int overviewTop = y + previewHeight + checkHeight + Scaled(4, dpi);
  MoveWindow(overview_, x, overviewTop, std::max(width, 0), std::max(y + height - overviewTop, 0), TRUE);
  // If the size changed, MoveWindow has already caused a request through WM_SIZE; this one then
  // has the same key and is dropped.
  RequestImage();
}

void TPreviewPane::Show(bool shown) {
  // Set before the request below, because RequestImage does nothing while the pane is hidden.
  // Changes made in the meantime are caught up when it is shown again.
  shown_ = shown;
  for (HWND hwnd : {preview_, dark_check_, hidden_check_, overview_}) ShowWindow(hwnd, shown ? SW_SHOW : SW_HIDE);
  if (shown) RequestImage();
}

void TPreviewPane::SetDark(bool dark) {
  dark_ = dark;
  SendMessageW(dark_check_, BM_SETCHECK, dark ? BST_CHECKED : BST_UNCHECKED, 0);
  RequestImage();
  InvalidateRect(preview_, nullptr, FALSE);
}

void TPreviewPane::Command(int id) {
  // An automatic check box has already switched itself when its click is reported, so the state
  // read here is the new one.
  if (id == IDC_PREVIEW_DARK) SetDark(SendMessageW(dark_check_, BM_GETCHECK, 0, 0) == BST_CHECKED);
  if (id == IDC_PREVIEW_HIDDEN) model_->SetShowHidden(SendMessageW(hidden_check_, BM_GETCHECK, 0, 0) == BST_CHECKED);
}

// The list has 32 rows: the groups, with the chosen group's 16 layers inserted right after it.
// With group 2 chosen, rows 0 to 2 are groups 0 to 2, rows 3 to 18 are indexes 48 to 63 (16 + 2 *
// 16 + 0..15), and row 19 is group 3 again.
int TPreviewPane::RowIndex(int row) const {
  const int chosen = model_->ChosenGroup();
  if (row <= chosen) return row;
  if (row <= chosen + 16) return 16 + chosen * 16 + (row - chosen - 1);
  return row - 16;
}

bool TPreviewPane::Notify(NMHDR* header, LRESULT& result) {
  // False leaves notifications of other controls to the parent.
  if (header->hwndFrom != overview_) return false;
  result = 0;
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
      if (!(info->item.mask & LVIF_TEXT) || info->item.cchTextMax <= 0) return true;
      const int index = RowIndex(info->item.iItem);
      const bool group = index < 16;
      const std::vector<TOverviewRow>& rows = group ? groupRows_ : layerRows_;
      // layerRows_ holds one group's layers only, so the group part of the index is taken off:
      // index 50 gives (50 - 16) % 16 = 2.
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
        case 3: text = row.NewCell(); break;
        case 4: text = LayerStateMark(row.State); break;
      }
      // Copies at most cchTextMax - 1 characters and ends the text, so a long name is cut to the
      // list's buffer.
      lstrcpynW(info->item.pszText, W(text), info->item.cchTextMax);
      return true;
    }
    case NM_CLICK: {
      const int row = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
      // The row is -1 when the click hit no item.
      if (row < 0 || !model_->Picture()) return true;
      // The model counts layers from 0 across all groups, so 16 is taken off a layer's index: 50
      // becomes layer 34, the third of group 2.
      const int index = RowIndex(row);
      if (index < 16)
        model_->ClickGroup(index);
      else
        model_->ClickLayer(index - 16);
      return true;
    }
    case NM_CUSTOMDRAW: {
      auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
      if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        // Custom drawing goes down by stages, and each stage must ask for the next: without these
        // two answers the per-cell stage below would never come.
        result = CDRF_NOTIFYITEMDRAW;
      } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        result = CDRF_NOTIFYSUBITEMDRAW;
      } else if (draw->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
        const int index = RowIndex(static_cast<int>(draw->nmcd.dwItemSpec));
        const bool group = index < 16;
        const std::vector<TOverviewRow>& rows = group ? groupRows_ : layerRows_;
        const std::size_t at = static_cast<std::size_t>(group ? index : (index - 16) % 16);
        // Both colours are set afresh for each cell, since the list would otherwise carry one
        // cell's colours on to the next.
        draw->clrText = GetSysColor(COLOR_WINDOWTEXT);
        draw->clrTextBk = group ? RGB(0xEE, 0xF2, 0xF8) : GetSysColor(COLOR_WINDOW);
        if (at < rows.size()) {
          const TOverviewRow& row = rows[at];
          const bool highlighted = group ? model_->HighlightedGroup() == row.Index
                                         : model_->HighlightedLayer() == row.Index;
          if (highlighted) draw->clrTextBk = RGB(0xFF, 0xF0, 0xB0);
          if (row.Empty() || !row.Shown) draw->clrText = RGB(0x90, 0x90, 0x90);  // as the Qt overview
          // The new name in another colour where converting changes it.
          if (draw->iSubItem == 3 && row.Changes) draw->clrText = row.Erased ? RGB(0x90, 0x60, 0x00) : RGB(0xC0, 0x30, 0x00);
        }
        result = CDRF_DODEFAULT;
      }
      return true;
    }
  }
  return true;
}

void TPreviewPane::PreviewChanged() {
  // The list's texts and colours are read from these copies, so they are renewed before the
  // repaint is asked for.
  groupRows_ = model_->GroupRows();
  layerRows_ = model_->LayerRows();
  // A new count makes the list work out its scroll bars again: only when it changes.
  const int count = groupRows_.empty() ? 0 : 32;
  if (SendMessageW(overview_, LVM_GETITEMCOUNT, 0, 0) != count)
    SendMessageW(overview_, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), LVSICF_NOSCROLL);
  InvalidateRect(overview_, nullptr, FALSE);
  RequestImage();
  InvalidateRect(preview_, nullptr, FALSE);
}

void TPreviewPane::PostToWindowThread(std::function<void()> call) { post_(std::move(call)); }

TPreviewPane::TImageKey TPreviewPane::Wanted() const {
  TImageKey key;
  RECT client{};
  GetClientRect(preview_, &client);
  key.Width = client.right;
  key.Height = client.bottom;
  key.Look.Dark = dark_;
  key.Look.Background = PreviewBackground(dark_);
  if (!model_) return key;
  key.State = model_->State();
  // The address serves as the drawing's identity and is only compared, never followed.
  key.File = model_->File().get();
  // The highlight changes a picture only; the pane's text stays as it is.
  if (key.File) key.Look = model_->Look(dark_);
  return key;
}

void TPreviewPane::RequestImage() {
  if (!model_ || !shown_) return;
  const TImageKey key = Wanted();
  if (key.Width < 1 || key.Height < 1 || key == imageFor_ || key == requested_) return;
  if (stop_) stop_->store(true);  // the image under way is for a drawing, size or look gone by
  // Each request has a flag of its own. Clearing a shared one would let an abandoned job carry on.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  stop_ = stop;
  requested_ = key;
  // Holding the file keeps its address from being reused for another drawing while requested_ is
  // compared by it.
  requestedFile_ = model_->File();
  TPaneImageRequest request;
  request.Picture = requestedFile_ ? &requestedFile_->Picture : nullptr;
  request.PaneText = model_->StateText();
  request.Notice = model_->NoticeText();
  request.Width = key.Width;
  request.Height = key.Height;
  request.Look = key.Look;
  // The drawing thread makes a font of its own from this; the window's font stays here.
  GetObjectW(WindowFont(WindowDpi(parent_)), sizeof(request.Face), &request.Face);
  const std::uint64_t generation = ++generation_;
  // The request points into the file's picture, so the job holds a share of the file too and the
  // picture outlives a change of drawing.
  drawer_.Post([this, post = post_, stop, generation, key, file = requestedFile_, request = std::move(request)] {
    if (stop->load()) return;
    TPanePixels pixels = DrawPaneImage(request, stop.get());
    if (pixels.Bits.empty()) return;
    post([this, generation, key, file, pixels = std::move(pixels)]() mutable {
      // The stop flag cannot recall a finished image whose call is already waiting. If request 5
      // is waiting when request 6 raises the counter, 5 is dropped here.
      if (generation != generation_) return;
      image_ = std::move(pixels);
      imageFor_ = key;
      imageFile_ = file;
      InvalidateRect(preview_, nullptr, FALSE);
      if (OnImage) OnImage();
    });
  });
}

void TPreviewPane::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(preview_, &ps);
  RECT client{};
  GetClientRect(preview_, &client);
  const TImageKey wanted = Wanted();
  // The image of this drawing (or text), stretched while the one of a new size is drawn.
  if (!image_.Bits.empty() && imageFor_.File == wanted.File && imageFor_.State == wanted.State) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = image_.Width;
    info.bmiHeader.biHeight = -image_.Height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (image_.Width == client.right && image_.Height == client.bottom) {
      SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(image_.Width), static_cast<DWORD>(image_.Height), 0, 0, 0,
                        static_cast<UINT>(image_.Height), image_.Bits.data(), &info, DIB_RGB_COLORS);
    } else {
      // Drops or repeats pixels without blending them, which is quick and enough for a passing
      // image.
      SetStretchBltMode(dc, COLORONCOLOR);
      StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, image_.Width, image_.Height, image_.Bits.data(),
                    &info, DIB_RGB_COLORS, SRCCOPY);
    }
  } else {
    const std::uint32_t rgb = Background();
    // The background is 0x00RRGGBB but a COLORREF has red in its lowest byte, so the parts are
    // taken out one by one: 0x102030 becomes RGB(0x10, 0x20, 0x30).
    HBRUSH fill = CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    FillRect(dc, &client, fill);
    DeleteObject(fill);
  }
  EndPaint(preview_, &ps);
}

LRESULT CALLBACK TPreviewPane::PreviewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TPreviewPane*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_PAINT:
      // The default handling validates the window. Returning 0 without painting would make
      // WM_PAINT come again and again.
      if (!self) break;
      self->Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers all of it
    case WM_SIZE:
      if (self) {
        self->RequestImage();
        // The class has no redraw-on-resize style, and a stretched image changes everywhere with
        // the size, so the whole window is marked.
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace veltrano::win32
