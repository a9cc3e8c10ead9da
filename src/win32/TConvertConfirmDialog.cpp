/*
 * Asks the user to confirm a batch before it runs, listing the name changes and warnings that the
 * model has already worked out. Init turns the model's lines into four-cell rows once, when the
 * window opens, and from then on the list reads texts and colours from those rows. The model must
 * therefore be filled before Execute is called. Init passes on to FitToScreen and Layout, and the
 * button that closes the dialog becomes Execute's result.
 */
#include "win32/TConvertConfirmDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "text/ProgramTexts.h"
#include "win32/Win32Ids.h"
#include "win32/Win32Text.h"

namespace veltrano::win32 {

namespace {

// CLR_DEFAULT tells the custom draw code to keep the list's own text colour. There is no default
// case: a tone without a case leaves the switch and ends there too.
COLORREF ToneColour(TConfirmTone tone) {
  switch (tone) {
    case TConfirmTone::Failure: return RGB(0xB0, 0x00, 0x00);
    case TConfirmTone::Warning: return RGB(0x90, 0x60, 0x00);
    case TConfirmTone::NewName: return RGB(0x00, 0x40, 0xA0);
    case TConfirmTone::Plain: break;
  }
  return CLR_DEFAULT;
}

}  // namespace

int TConvertConfirmDialog::S(int n) const { return Scaled(n, WindowDpi(hwnd_)); }

// EndDialog passes the button's id through to here. Cancel, the window's close button and a dialog
// that could not be created (-1) all give false, so a batch never starts by accident of a failure.
bool TConvertConfirmDialog::Execute(HWND owner) {
  const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CONFIRM), owner, DialogProc,
                                         reinterpret_cast<LPARAM>(this));
  hwnd_ = nullptr;
  return result == IDOK;
}

INT_PTR CALLBACK TConvertConfirmDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TConvertConfirmDialog* self = nullptr;
  // DWLP_USER is filled here for the messages that follow; those that come before WM_INITDIALOG
  // find it empty and are left to the dialog manager.
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<TConvertConfirmDialog*>(lParam);
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    self->hwnd_ = hwnd;
  } else {
    self = reinterpret_cast<TConvertConfirmDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  }
  return self ? self->Handle(message, wParam, lParam) : FALSE;
}

// Fonts come first because the columns are measured in them, then the rows, whose texts decide the
// widths, and last the window size, which needs the sum of the widths.
void TConvertConfirmDialog::Init() {
  HFONT font = WindowFont(WindowDpi(hwnd_));
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SetChildFonts(hwnd_, font);
  SetText(hwnd_, ProgramText(TTextId::ConfirmTitle));
  SetText(GetDlgItem(hwnd_, IDOK), ProgramText(TTextId::ConfirmConvertButton));
  SetText(GetDlgItem(hwnd_, IDCANCEL), ProgramText(TTextId::CancelButton));

  const std::vector<TConfirmLine> lines = Model.Lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TConfirmLine& line = lines[i];
    TRow row{line.Tone, {}};
    // The last column takes the line's shown text for each kind; only a file line with nothing
    // below it replaces this.
    row.Cells[3] = line.Shown;
    switch (line.Kind) {
      case TConfirmLine::TKind::File: {
        row.Cells[0] = line.FileName;
        // A file stands alone when the list ends after it or another File or Failure line follows,
        // so it has no Change or Warning of its own. For File A, Change, File B the change keeps A
        // from being alone, while B is alone and is marked as unchanged.
        const bool alone = i + 1 == lines.size() || lines[i + 1].Kind == TConfirmLine::TKind::File ||
                           lines[i + 1].Kind == TConfirmLine::TKind::Failure;
        if (alone)
          row.Cells[3] = line.Replaces.empty() ? ProgramText(TTextId::ConfirmNoChange)
                                               : ProgramText(TTextId::ConfirmNoChange) + u"　" + line.Replaces;
        break;
      }
      case TConfirmLine::TKind::Failure:
        row.Cells[0] = line.FileName;
        break;
      case TConfirmLine::TKind::Change:
        // Column 0 stays empty for changes and warnings, so that they read as belonging to the
        // file line above them.
        row.Cells[1] = line.Label;
        row.Cells[2] = line.Old;
        break;
      case TConfirmLine::TKind::Warning:
        row.Cells[1] = line.Label;
        break;
    }
    rows_.push_back(std::move(row));
  }
  SetText(GetDlgItem(hwnd_, IDC_CONFIRM_SUMMARY), Model.Summary());

  HWND list = GetDlgItem(hwnd_, IDC_CONFIRM_LIST);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP);
  const TTextId captions[] = {TTextId::ReportColumnFile, TTextId::ConfirmColumnName, TTextId::ConfirmColumnOld,
                              TTextId::ConfirmColumnNew};
  const auto textWidth = [list](const Text& t) {
    return static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(W(t))));
  };
  for (int c = 0; c < 4; ++c) {
    const Text caption = ProgramText(captions[c]);
    int width = textWidth(caption);
    // Measures the finished cells and not the model's lines, so the "no change" text put in above
    // counts as well.
    for (const TRow& row : rows_) width = std::max(width, textWidth(row.Cells[c]));
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    // A tenth more: a face put in place of another can draw Japanese wider than measured.
    column.cx = std::min(width + width / 10 + S(16), S(320));
    // Sums the capped widths for FitToScreen. At 96 dpi a text 200 wide gives 200 + 20 + 16 = 236;
    // one of 300 would give 346 and is held to 320.
    columnsWidth_ += column.cx;
    column.pszText = const_cast<wchar_t*>(W(caption));
    column.iSubItem = c;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  // Only the number of rows goes to the list; Handle supplies the cells when they are drawn.
  SendMessageW(list, LVM_SETITEMCOUNT, rows_.size(), 0);
  FitToScreen();
}

void TConvertConfirmDialog::FitToScreen() {
  HWND list = GetDlgItem(hwnd_, IDC_CONFIRM_LIST);
  // Held between 3 and 24: one row still gets the height of three, and 60 rows get that of 24 and
  // scroll.
  const int rows = std::min<int>(std::max<int>(static_cast<int>(rows_.size()), 3), 24);
  const DWORD span =
      static_cast<DWORD>(SendMessageW(list, LVM_APPROXIMATEVIEWRECT, static_cast<WPARAM>(rows), MAKELPARAM(-1, -1)));
  const int listWidth = columnsWidth_ + GetSystemMetrics(SM_CXVSCROLL) + S(4);
  // Of the 92 in height, Layout takes 8 + 20 + 4 above the list and 8 + 26 + 8 below it, 74 in
  // all. The two must be changed together.
  RECT frame{0, 0, std::max(listWidth + 2 * S(8), S(480)), S(92) + HIWORD(span)};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_EXSTYLE)));
  PlaceDialogWindow(hwnd_, frame.right - frame.left, std::max<int>(frame.bottom - frame.top, S(240)));
  // Needed even after the move above, since an unchanged size brings no WM_SIZE.
  Layout();
}

void TConvertConfirmDialog::Layout() {
  RECT client;
  GetClientRect(hwnd_, &client);
  const int w = client.right, h = client.bottom, margin = S(8), buttonHeight = S(26), buttonWidth = S(104);
  auto place = [this](int id, int x, int y, int cx, int cy) {
    // Negative sizes are raised to 0, as the space left for the list can go below zero in a very
    // low window.
    MoveWindow(GetDlgItem(hwnd_, id), x, y, std::max(cx, 0), std::max(cy, 0), TRUE);
  };
  const int summaryHeight = S(20);
  place(IDC_CONFIRM_SUMMARY, margin, margin, w - 2 * margin, summaryHeight);
  const int buttonsTop = h - margin - buttonHeight;
  const int listTop = margin + summaryHeight + S(4);
  place(IDC_CONFIRM_LIST, margin, listTop, w - 2 * margin, buttonsTop - S(8) - listTop);
  // Both buttons are counted from the right edge. At a width of 480 and 96 dpi convert starts at
  // 480 - 8 - 208 - 6 = 258 and cancel at 480 - 8 - 104 = 368, with a gap of 6 between them.
  place(IDOK, w - margin - 2 * buttonWidth - S(6), buttonsTop, buttonWidth, buttonHeight);
  place(IDCANCEL, w - margin - buttonWidth, buttonsTop, buttonWidth, buttonHeight);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

INT_PTR TConvertConfirmDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Init();
      SetFocus(GetDlgItem(hwnd_, IDOK));
      // The focus is already on the convert button; FALSE keeps the dialog manager from moving it.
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
      if (header->idFrom != IDC_CONFIRM_LIST) break;
      if (header->code == LVN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
        const auto row = static_cast<std::size_t>(info->item.iItem);
        const int column = info->item.iSubItem;
        // The column is checked too, because it indexes the fixed array of four cells directly.
        if ((info->item.mask & LVIF_TEXT) && row < rows_.size() && column >= 0 && column < 4 &&
            info->item.cchTextMax > 0)
          lstrcpynW(info->item.pszText, W(rows_[row].Cells[column]), info->item.cchTextMax);
        return TRUE;
      }
      if (header->code == NM_CUSTOMDRAW) {
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
        LRESULT result = CDRF_DODEFAULT;
        // Asks for a notification per item; the colour is then set in the item stage below.
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
          result = CDRF_NOTIFYITEMDRAW;
        } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
          const auto row = static_cast<std::size_t>(draw->nmcd.dwItemSpec);
          if (row < rows_.size() && ToneColour(rows_[row].Tone) != CLR_DEFAULT) draw->clrText = ToneColour(rows_[row].Tone);
        }
        // The list reads its answer from DWLP_MSGRESULT; the TRUE returned only marks the message
        // as handled.
        SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, result);
        return TRUE;
      }
      break;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
          // Escape and the close box arrive as IDCANCEL, so each way out passes through here with
          // its own id.
          EndDialog(hwnd_, LOWORD(wParam));
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace veltrano::win32
