#include "win32/TForm2.h"

#include <commctrl.h>

#include <vector>

#include "desktop/WindowFacts.h"
#include "win32/Win32Ids.h"
#include "win32/Win32Text.h"

namespace veltrano::win32 {

namespace {

int PageOfEdit(int n) {
  if (n <= 16 || n == 33 || n == 34) return IDC_FORM2_PAGE1;
  if (n <= 32 || n == 35 || n == 36) return IDC_FORM2_PAGE2;
  return IDC_FORM2_PAGE3;
}

int PageOfButton(int n) { return n <= 5 ? IDC_FORM2_PAGE1 : IDC_FORM2_PAGE2; }

}  // namespace

std::span<const TControlText> Form2TemplateTexts() {
  using enum TTextId;
  static const std::vector<TControlText> texts = [] {
    std::vector<TControlText> t;
    auto add = [&t](int id, TTextId text) { t.push_back({id, ProgramText(text)}); };
    for (int page : {IDC_FORM2_PAGE1, IDC_FORM2_PAGE2}) {
      const int first = page == IDC_FORM2_PAGE1 ? 2501 : 3502;  // the digit labels
      for (int i = 0; i < 16; ++i) t.push_back({first + i, FullWidthDigitLabel(i)});
    }
    add(2103, ClearBoxesButton), add(2517, PrefixLabel), add(2518, SuffixLabel), add(2104, Number0To15Button);
    add(2105, Number0ToFButton), add(2519, GroupNoteJwc), add(2520, GroupNoteJww);
    add(3501, GroupChoiceLabel), add(3106, ClearBoxesButton), add(3518, PrefixLabel), add(3519, SuffixLabel);
    add(3107, Number0To15Button), add(3108, Number0ToFButton), add(3111, ClearAllLayersButton);
    add(3520, AllLayersLabel), add(3109, Number0To255Button), add(3110, Number00ToFFButton);
    add(3521, LayerNoteJwc), add(3522, LayerNoteJww);
    add(IDC_FORM2_CHECK1, SxfColorCheck), add(4501, SxfColorPrefixLabel), add(4502, SxfNumberNote);
    add(IDC_FORM2_CHECK2, SxfLineTypeCheck), add(4503, SxfLineTypePrefixLabel), add(4504, SxfNumberNote);
    add(IDC_FORM2_CHECK3, UnicodeCheck), add(IDC_FORM2_LABEL47, UnicodeNote), add(IDOK, OkButton);
    add(IDCANCEL, CancelButton);
    return t;
  }();
  return texts;
}

bool TForm2::Execute(HWND owner, TConvertSettings& settings, POINT& position) {
  settings_ = &settings;
  modal_ = true;
  accepted_ = false;
  Model.FormShow(settings);
  // The position is applied once the dialog exists (WM_INITDIALOG reads it back).
  position_ = position;
  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_FORM2), owner, DialogProc,
                  reinterpret_cast<LPARAM>(this));
  position = position_;
  Model.FormClose();
  settings_ = nullptr;
  return accepted_;
}

HWND TForm2::Create(HWND owner, TConvertSettings& settings) {
  settings_ = &settings;
  modal_ = false;
  accepted_ = false;
  Model.FormShow(settings);
  return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_FORM2), owner, DialogProc,
                            reinterpret_cast<LPARAM>(this));
}

void TForm2::CentreOnOwner() {
  // Over the main window, wherever that is, and wholly on its monitor; the position is still
  // saved with the window's state.
  HWND owner = GetWindow(hwnd_, GW_OWNER);
  RECT frame, dialog;
  if (!owner || !GetWindowRect(owner, &frame) || !GetWindowRect(hwnd_, &dialog)) {
    SetWindowPos(hwnd_, nullptr, position_.x, position_.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return;
  }
  const int width = dialog.right - dialog.left, height = dialog.bottom - dialog.top;
  const int left = (frame.left + frame.right - width) / 2, top = (frame.top + frame.bottom - height) / 2;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  std::vector<TScreenRect> work;
  if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor))
    work.push_back({monitor.rcWork.left, monitor.rcWork.top, monitor.rcWork.right, monitor.rcWork.bottom});
  const TScreenRect placed = PlaceOnScreens({left, top, left + width, top + height}, work);
  SetWindowPos(hwnd_, nullptr, placed.Left, placed.Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

bool TForm2::AskYesNo(const Text& question) {
  return MessageBoxW(hwnd_, W(question), Wide(TTextId::SettingsTitle).c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

HWND TForm2::EditWindow(int n) const { return GetDlgItem(hwnd_, IDC_FORM2_EDIT(PageOfEdit(n), n)); }

INT_PTR CALLBACK TForm2::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TForm2* self = nullptr;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<TForm2*>(lParam);
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    self->hwnd_ = hwnd;
  } else {
    self = reinterpret_cast<TForm2*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  }
  return self ? self->Handle(message, wParam, lParam) : FALSE;
}

void TForm2::Init() {
  HFONT font = WindowFont(WindowDpi(hwnd_));
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SetChildFonts(hwnd_, font);
  HWND tabs = GetDlgItem(hwnd_, IDC_FORM2_TABS);
  const TTextId captions[] = {TTextId::GroupsPage, TTextId::LayersPage, TTextId::OtherPage};
  for (int i = 0; i < 3; ++i) {
    std::wstring caption = Wide(captions[i]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  // The tab control is drawn under the pages' controls.
  SetWindowPos(tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  FitBoxes();
  HWND combo = GetDlgItem(hwnd_, IDC_FORM2_COMBO);
  for (int g = 0; g < 16; ++g) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(FullWidthDigit(g))));
  for (int n = 1; n <= kForm2EditCount; ++n) SendMessageW(EditWindow(n), EM_SETLIMITTEXT, Form2BoxLength(n), 0);
  Load();
  ShowPage(Model.PageIndex);
}

// Single-line boxes as high as their font's line with a pixel above and below it (an edit
// control starts its line at the top of its client area, below such a pixel), each on the
// middle of its row in the template; the labels beside them are centred on the same rows.
// The template's dialog units come from its own font, which need not be the one shown.
void TForm2::FitBoxes() {
  RECT row{0, 0, 0, 12};  // the template's rows of boxes and labels
  MapDialogRect(hwnd_, &row);
  HDC dc = GetDC(hwnd_);
  for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    RECT frame, client;
    GetWindowRect(child, &frame);
    GetClientRect(child, &client);
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&frame), 2);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    if (lstrcmpiW(name, WC_EDITW) == 0 && !(GetWindowLongW(child, GWL_STYLE) & ES_MULTILINE)) {
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(child, WM_GETFONT, 0, 0)));
      TEXTMETRICW metrics{};
      GetTextMetricsW(dc, &metrics);
      SelectObject(dc, old);
      const int fitted = height - client.bottom + metrics.tmHeight + 2;
      SetWindowPos(child, nullptr, frame.left, frame.top + (height - fitted) / 2, width, fitted,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (lstrcmpiW(name, WC_COMBOBOXW) == 0) {
      // A drop-down list is as high as the system makes it for its font.
      SetWindowPos(child, nullptr, frame.left, frame.top + (row.bottom - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  ReleaseDC(hwnd_, dc);
}

// The pages' controls lie on the tab control as its siblings, not inside page dialogs of their
// own, so the dialog gives them what shows through around their texts: a brush holding the
// tab control as it draws itself (its theme's pane, or the face colour without themes), laid
// so that each of its pixels comes where the tab control has it.
bool TForm2::OnPage(HWND control) const {
  const int id = GetDlgCtrlID(control);
  wchar_t name[32] = {};
  GetClassNameW(control, name, 32);
  // A box asks the same when it is read-only or disabled, and then keeps the face colour.
  return GetParent(control) == hwnd_ && id >= IDC_FORM2_PAGE1 && id < IDC_FORM2_PAGE_END &&
         lstrcmpiW(name, WC_EDITW) != 0;
}

HBRUSH TForm2::PageBrush() {
  HWND tabs = GetDlgItem(hwnd_, IDC_FORM2_TABS);
  RECT r;
  GetClientRect(tabs, &r);
  if (r.right <= 0 || r.bottom <= 0) return GetSysColorBrush(COLOR_BTNFACE);
  if (pageBrush_ && r.right == pageBrushSize_.cx && r.bottom == pageBrushSize_.cy) return pageBrush_;
  DropPageBrush();
  HDC screen = GetDC(tabs);
  HDC dc = CreateCompatibleDC(screen);
  pageBitmap_ = CreateCompatibleBitmap(screen, r.right, r.bottom);
  ReleaseDC(tabs, screen);
  HGDIOBJ old = SelectObject(dc, pageBitmap_);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  takingPage_ = true;  // the tab control may ask the dialog for what lies under it
  SendMessageW(tabs, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_ERASEBKGND | PRF_CLIENT);
  takingPage_ = false;
  SelectObject(dc, old);
  DeleteDC(dc);
  pageBrush_ = CreatePatternBrush(pageBitmap_);
  pageBrushSize_ = {r.right, r.bottom};
  return pageBrush_;
}

// The brush's origin in `dc`, which draws in `drawn`'s client area, on the tab control's corner.
void TForm2::AlignPageBrush(HDC dc, HWND drawn) const {
  POINT corner{0, 0};
  MapWindowPoints(GetDlgItem(hwnd_, IDC_FORM2_TABS), drawn, &corner, 1);
  LPtoDP(dc, &corner, 1);
  SetBrushOrgEx(dc, corner.x, corner.y, nullptr);
}

void TForm2::DropPageBrush() {
  if (pageBrush_) DeleteObject(pageBrush_);
  if (pageBitmap_) DeleteObject(pageBitmap_);
  pageBrush_ = nullptr;
  pageBitmap_ = nullptr;
  pageBrushSize_ = {};
}

void TForm2::Load() {
  loading_ = true;
  for (int n = 1; n <= kForm2EditCount; ++n) SetText(EditWindow(n), Model.Edit(n));
  CheckDlgButton(hwnd_, IDC_FORM2_CHECK1, Model.CheckBox1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hwnd_, IDC_FORM2_CHECK2, Model.CheckBox2 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hwnd_, IDC_FORM2_CHECK3, Model.CheckBox3 ? BST_CHECKED : BST_UNCHECKED);
  SendDlgItemMessageW(hwnd_, IDC_FORM2_COMBO, CB_SETCURSEL, static_cast<WPARAM>(Model.cb1), 0);
  loading_ = false;
}

void TForm2::ShowPage(int page) {
  Model.PageIndex = page;
  SendDlgItemMessageW(hwnd_, IDC_FORM2_TABS, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
  const int first = IDC_FORM2_PAGE1 + page * 1000;
  for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    if (id < IDC_FORM2_PAGE1 || id >= IDC_FORM2_PAGE_END) continue;
    ShowWindow(child, id >= first && id < first + 1000 ? SW_SHOW : SW_HIDE);
  }
}

void TForm2::Finish(bool ok) {
  if (ok && settings_) Model.Button1Click(*settings_);
  if (!ok) Model.Button2Click();
  accepted_ = ok;
  RECT r;
  GetWindowRect(hwnd_, &r);
  position_ = {r.left, r.top};
  if (modal_) EndDialog(hwnd_, ok ? IDOK : IDCANCEL);
  else DestroyWindow(hwnd_);
}

INT_PTR TForm2::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Init();
      if (modal_) CentreOnOwner();
      SetFocus(EditWindow(Model.PageIndex == 1 ? 17 : Model.PageIndex == 2 ? 37 : 1));
      return FALSE;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->idFrom == IDC_FORM2_TABS && header->code == TCN_SELCHANGE)
        ShowPage(static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (id == IDOK || id == IDCANCEL) {
        Finish(id == IDOK);
        return TRUE;
      }
      if (id > IDC_FORM2_PAGE1 && id < IDC_FORM2_PAGE_END && (id % 1000) < 100 && code == EN_CHANGE) {
        if (!loading_) Model.Edit(id % 1000) = WindowText(reinterpret_cast<HWND>(lParam));
        return TRUE;
      }
      if (id == IDC_FORM2_COMBO && code == CBN_SELCHANGE) {
        Model.ComboBox1Click(static_cast<int>(SendMessageW(reinterpret_cast<HWND>(lParam), CB_GETCURSEL, 0, 0)));
        Load();
        return TRUE;
      }
      if (code == BN_CLICKED) {
        if (id == IDC_FORM2_CHECK1) Model.CheckBox1 = IsDlgButtonChecked(hwnd_, id) == BST_CHECKED;
        if (id == IDC_FORM2_CHECK2) Model.CheckBox2 = IsDlgButtonChecked(hwnd_, id) == BST_CHECKED;
        if (id == IDC_FORM2_CHECK3) Model.CheckBox3 = IsDlgButtonChecked(hwnd_, id) == BST_CHECKED;
        const int n = id % 1000 - 100;
        if (id > IDC_FORM2_PAGE1 && id < IDC_FORM2_PAGE3 && n >= 3 && n <= 11 && id == IDC_FORM2_BUTTON(PageOfButton(n), n)) {
          Model.ButtonClick(n);
          Load();
        }
        return TRUE;
      }
      return FALSE;
    }
    case WM_CTLCOLORSTATIC:  // labels, check boxes
    case WM_CTLCOLORBTN: {   // the corners of push buttons without themes
      HWND control = reinterpret_cast<HWND>(lParam);
      if (!OnPage(control)) return FALSE;
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkMode(dc, TRANSPARENT);
      HBRUSH brush = PageBrush();
      AlignPageBrush(dc, control);
      return reinterpret_cast<INT_PTR>(brush);
    }
    case WM_ERASEBKGND: {
      // Also what themed buttons and check boxes on a page draw behind their rounded parts.
      HDC dc = reinterpret_cast<HDC>(wParam);
      RECT r;
      GetClientRect(hwnd_, &r);
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      if (!takingPage_) {
        HWND tabs = GetDlgItem(hwnd_, IDC_FORM2_TABS);
        GetClientRect(tabs, &r);
        MapWindowPoints(tabs, hwnd_, reinterpret_cast<POINT*>(&r), 2);
        HBRUSH brush = PageBrush();
        AlignPageBrush(dc, hwnd_);
        FillRect(dc, &r, brush);
      }
      SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
    case WM_DPICHANGED:
      DropPageBrush();
      return FALSE;
    case WM_CLOSE:
      Finish(false);
      return TRUE;
    case WM_DESTROY:
      DropPageBrush();
      hwnd_ = nullptr;
      return FALSE;
  }
  return FALSE;
}

}  // namespace veltrano::win32
