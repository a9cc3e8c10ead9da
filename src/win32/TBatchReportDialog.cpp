/*
 * Shows the outcome of a finished batch in a dialog built from a resource template, run either
 * modally or modelessly. The model holds the summary and the rows; the list holds only a row count
 * and asks for texts and colours while it paints, so sorting the model and repainting is enough to
 * reorder it. Opening the window runs Init, which sets fonts, measures columns and hands over to
 * FitToScreen and then Layout; later size changes run Layout alone. Copy and Save both take their
 * content from the model, not from the list.
 */
#include "win32/TBatchReportDialog.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "text/ProgramTexts.h"
#include "win32/Win32Ids.h"
#include "win32/Win32Text.h"

namespace veltrano::win32 {

namespace {

// CLR_DEFAULT stands for "no colour of its own": the custom draw code in Handle compares with it
// and then leaves the list's text colour alone. A new row kind therefore draws as normal text
// until it gets a case here.
COLORREF RowColour(TReportRowKind kind) {
  switch (kind) {
    case TReportRowKind::Failed: return RGB(0xB0, 0x00, 0x00);
    case TReportRowKind::NotReached: return RGB(0x80, 0x40, 0x00);
    case TReportRowKind::Warning: return RGB(0x90, 0x60, 0x00);
    default: return CLR_DEFAULT;
  }
}

}  // namespace

// Turns a size given for 96 dpi into pixels of this dialog's monitor. While hwnd_ is still null,
// WindowDpi falls back to the resolution of the screen.
int TBatchReportDialog::S(int n) const { return Scaled(n, WindowDpi(hwnd_)); }

void TBatchReportDialog::Execute(HWND owner) {
  // Must be set before the call below, which returns only after the dialog has closed: Handle
  // reads it to choose between EndDialog and DestroyWindow.
  modal_ = true;
  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_REPORT), owner, DialogProc,
                  reinterpret_cast<LPARAM>(this));
  hwnd_ = nullptr;
}

// Returns at once with the window's handle. The window keeps a bare pointer to this object, so the
// object must live at least as long as the window.
HWND TBatchReportDialog::Create(HWND owner) {
  modal_ = false;
  return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_REPORT), owner, DialogProc,
                            reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK TBatchReportDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TBatchReportDialog* self = nullptr;
  // The pointer given to the create call arrives with WM_INITDIALOG and is kept in DWLP_USER for
  // later messages. Messages that come earlier, WM_SETFONT for one, find no pointer there and get
  // FALSE, which leaves them to the dialog manager.
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<TBatchReportDialog*>(lParam);
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    self->hwnd_ = hwnd;
  } else {
    self = reinterpret_cast<TBatchReportDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  }
  return self ? self->Handle(message, wParam, lParam) : FALSE;
}

void TBatchReportDialog::Init() {
  // The font comes from WindowFont's cache and is shared with other windows, so the dialog must
  // not delete it. It has to be set before any text is measured, or the columns would be sized for
  // another face.
  HFONT font = WindowFont(WindowDpi(hwnd_));
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SetChildFonts(hwnd_, font);
  SetText(hwnd_, ProgramText(TTextId::ReportTitle));
  Text summary = Model.Summary;  // a static control breaks lines at CR LF
  // Expects bare LF. In "a\nb" the LF is found at 1, the CR goes in before it and p moves to 3,
  // the "b". Stepping by less than 2 would find the same LF again and never end.
  for (std::size_t p = 0; (p = summary.find(u'\n', p)) != Text::npos; p += 2) summary.insert(p, 1, u'\r');
  SetText(GetDlgItem(hwnd_, IDC_REPORT_SUMMARY), summary);
  SetText(GetDlgItem(hwnd_, IDC_REPORT_COPY), ProgramText(TTextId::ReportCopyButton));
  SetText(GetDlgItem(hwnd_, IDC_REPORT_SAVE), ProgramText(TTextId::ReportSaveButton));
  HWND list = GetDlgItem(hwnd_, IDC_REPORT_LIST);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP);
  const TTextId captions[] = {TTextId::ReportColumnFile, TTextId::ReportColumnResult, TTextId::ReportColumnDetail};
  // Each column as wide as its longest text (file names within reason); the window is made
  // as wide as the columns need, as far as the monitor allows. The list measures them in the
  // font it draws with.
  const auto textWidth = [list](const Text& t) {
    return static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(W(t))));
  };
  int widths[3] = {textWidth(ProgramText(captions[0])), textWidth(ProgramText(captions[1])),
                   textWidth(ProgramText(captions[2]))};
  // Every row is measured, not just the visible ones, so a column does not turn out too narrow
  // when the list is scrolled or sorted.
  for (const TReportRow& row : Model.Rows) {
    widths[0] = std::max(widths[0], textWidth(row.File));
    widths[1] = std::max(widths[1], textWidth(row.Result));
    widths[2] = std::max(widths[2], textWidth(row.Detail));
  }
  for (int c = 0; c < 3; ++c) {
    const Text caption = ProgramText(captions[c]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    // A tenth more: a face put in place of another (Wine's for Tahoma) can draw Japanese wider
    // than the list measures it.
    const int wanted = widths[c] + widths[c] / 10 + S(16);
    // A text 300 wide gives 300 + 30 + 16 = 346 at 96 dpi. In the file column that is cut to 260;
    // the result and detail columns keep the 346.
    column.cx = c == 0 ? std::min(wanted, S(260)) : wanted;
    columnsWidth_ += column.cx;
    column.pszText = const_cast<wchar_t*>(W(caption));
    column.iSubItem = c;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  // No items are inserted, only their number is given. The texts are fetched row by row through
  // LVN_GETDISPINFOW in Handle.
  SendMessageW(list, LVM_SETITEMCOUNT, Model.Rows.size(), 0);
  FitToScreen();
}

void TBatchReportDialog::FitToScreen() {
  // As many rows as fit, up to 20; the list scrolls for the rest.
  HWND list = GetDlgItem(hwnd_, IDC_REPORT_LIST);
  // 35 rows are counted as 20 and 4 rows as 4. With none the height asked for is small and the
  // minimum of 260 below decides.
  const int rows = std::min<int>(static_cast<int>(Model.Rows.size()), 20);
  const DWORD span = static_cast<DWORD>(SendMessageW(list, LVM_APPROXIMATEVIEWRECT, static_cast<WPARAM>(rows), MAKELPARAM(-1, -1)));
  const int listWidth = columnsWidth_ + GetSystemMetrics(SM_CXVSCROLL) + S(4);
  // Client size first. The two S(8) are Layout's side margins. Of the 110 in height, Layout uses 8
  // + 36 + 4 above the list and 8 + 26 + 8 below it, 90 in all, so a change to its heights belongs
  // here as well.
  RECT frame{0, 0, std::max(listWidth + 2 * S(8), S(560)), S(110) + HIWORD(span)};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_EXSTYLE)));
  // AdjustWindowRectEx has moved left and top below zero, so the outer size is the difference of
  // the edges and not right and bottom alone.
  PlaceDialogWindow(hwnd_, frame.right - frame.left, std::max<int>(frame.bottom - frame.top, S(260)));
  // Called directly because SetWindowPos sends no WM_SIZE when the size happens to stay the same.
  Layout();
}

// Works inwards from the client edges, and the list gets what is left. For a client of 560 by 400
// at 96 dpi the buttons start at 400 - 8 - 26 = 366, the list at 8 + 36 + 4 = 48, and the list is
// 366 - 8 - 48 = 310 high.
void TBatchReportDialog::Layout() {
  RECT client;
  GetClientRect(hwnd_, &client);
  const int w = client.right, h = client.bottom, margin = S(8), buttonHeight = S(26), buttonWidth = S(96);
  auto place = [this](int id, int x, int y, int cx, int cy) {
    MoveWindow(GetDlgItem(hwnd_, id), x, y, std::max(cx, 0), std::max(cy, 0), TRUE);
  };
  const int summaryHeight = S(36);
  place(IDC_REPORT_SUMMARY, margin, margin, w - 2 * margin, summaryHeight);
  const int buttonsTop = h - margin - buttonHeight;
  const int listTop = margin + summaryHeight + S(4);
  place(IDC_REPORT_LIST, margin, listTop, w - 2 * margin, buttonsTop - S(8) - listTop);
  place(IDC_REPORT_COPY, margin, buttonsTop, buttonWidth, buttonHeight);
  place(IDC_REPORT_SAVE, margin + buttonWidth + S(6), buttonsTop, buttonWidth, buttonHeight);
  place(IDOK, w - margin - buttonWidth, buttonsTop, buttonWidth, buttonHeight);
  // Every control again, not only the parts the system thinks were uncovered.
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void TBatchReportDialog::Copy() {
  const Text text = Model.AsText(u"\r\n");
  // When another window holds the clipboard open, nothing is copied and its present content stays.
  if (!OpenClipboard(hwnd_)) return;
  // Also makes this window the clipboard's owner, so it has to come between opening and setting
  // the data.
  EmptyClipboard();
  // The terminating NUL is copied too, as CF_UNICODETEXT requires: 10 characters take 22 bytes.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* data = GlobalLock(memory)) {
      std::memcpy(data, text.c_str(), bytes);
      GlobalUnlock(memory);
      // Once SetClipboardData succeeds the memory belongs to the system and must not be freed
      // here. If it fails, the block is still ours and is released.
      if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

void TBatchReportDialog::Save() {
  const Text caption = ProgramText(TTextId::ReportSaveTitle);
  Text path;
  // With the hook set no system dialog opens; the path it returns goes through the same steps
  // below.
  if (SavePickerHook) {
    path = SavePickerHook(caption, ProgramText(TTextId::ReportDefaultName));
  } else {
    wchar_t file[MAX_PATH] = {};
    // The buffer serves both ways: it offers the default name and receives the full path chosen.
    lstrcpynW(file, W(ProgramText(TTextId::ReportDefaultName)), MAX_PATH);
    // "テキストファイル (*.txt)" NUL "*.txt" NUL NUL
    Text filter = ProgramText(TTextId::ReportSaveFilter);
    // Name and pattern are separate NUL-ended strings. The last of the closing NULs is the
    // string's own terminator, so just one is added after the pattern.
    filter += u'\0';
    filter += u"*.txt";
    filter += u'\0';
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = hwnd_;
    ofn.lpstrFilter = W(filter);
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = W(caption);
    ofn.lpstrDefExt = L"txt";
    // OFN_NOCHANGEDIR keeps browsing in the picker from changing the current directory of the
    // whole process.
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (GetSaveFileNameW(&ofn)) path = reinterpret_cast<const char16_t*>(file);
  }
  // Empty after a cancel, and equally when the picker itself failed; both end without a message.
  if (path.empty()) return;
  if (!Model.SaveAs(path)) {
    MessageBeep(MB_ICONERROR);
    MessageBoxW(hwnd_, W(ProgramText(TTextId::ReportSaveFailed, TLanguage::Japanese, {path})),
                Wide(TTextId::MessageCaption).c_str(), MB_OK | MB_ICONERROR);
  }
}

INT_PTR TBatchReportDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Init();
      SetFocus(GetDlgItem(hwnd_, IDOK));
      // FALSE because the focus was just set to OK; TRUE would let the dialog manager move it to
      // the first control with a tab stop.
      return FALSE;
    case WM_SIZE:
      Layout();
      return TRUE;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = {S(360), S(200)};
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->idFrom != IDC_REPORT_LIST) break;
      if (header->code == LVN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
        const auto row = static_cast<std::size_t>(info->item.iItem);
        // A negative item number becomes a huge size_t and fails the range check. The buffer must
        // have room for at least the NUL that lstrcpynW writes.
        if ((info->item.mask & LVIF_TEXT) && row < Model.Rows.size() && info->item.cchTextMax > 0) {
          const TReportRow& r = Model.Rows[row];
          const Text& text = info->item.iSubItem == 0 ? r.File : info->item.iSubItem == 1 ? r.Result : r.Detail;
          lstrcpynW(info->item.pszText, W(text), info->item.cchTextMax);
        }
        return TRUE;
      }
      if (header->code == LVN_COLUMNCLICK) {
        // The model sorts; the list shows its rows again and an arrow on the column.
        const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
        Model.SortByClick(column);
        HWND list = header->hwndFrom;
        HWND captions = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        for (int c = 0; c < 3; ++c) {
          HDITEMW item{};
          item.mask = HDI_FORMAT;
          SendMessageW(captions, HDM_GETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
          // Both flags are cleared on each column first, so the arrow of the previous sort column
          // goes away.
          item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
          if (c == column) item.fmt |= Model.SortAscending ? HDF_SORTUP : HDF_SORTDOWN;
          SendMessageW(captions, HDM_SETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
        }
        InvalidateRect(list, nullptr, TRUE);
        return TRUE;
      }
      if (header->code == NM_CUSTOMDRAW) {
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
        LRESULT result = CDRF_DODEFAULT;
        // The list sends the per-item stage only if the answer to CDDS_PREPAINT asks for it;
        // without this no row would be coloured.
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
          result = CDRF_NOTIFYITEMDRAW;
        } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
          const auto row = static_cast<std::size_t>(draw->nmcd.dwItemSpec);
          if (row < Model.Rows.size() && RowColour(Model.Rows[row].Kind) != CLR_DEFAULT)
            draw->clrText = RowColour(Model.Rows[row].Kind);
        }
        // A dialog procedure's return value only says "handled". The answer the list reads has to
        // be put in DWLP_MSGRESULT.
        SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, result);
        return TRUE;
      }
      break;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_REPORT_COPY: Copy(); return TRUE;
        case IDC_REPORT_SAVE: Save(); return TRUE;
        case IDOK:
        case IDCANCEL:
          // EndDialog ends the modal loop in Execute. A modeless window has no such loop and is
          // destroyed directly.
          if (modal_)
            EndDialog(hwnd_, LOWORD(wParam));
          else
            DestroyWindow(hwnd_);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace veltrano::win32
