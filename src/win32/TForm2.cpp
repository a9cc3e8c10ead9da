#include "win32/TForm2.h"

#include <commctrl.h>

#include "win32/Win32Ids.h"
#include "win32/Win32Text.h"

namespace veltrano::win32 {

namespace {

int PageOfEdit(int n) {
  if (n <= 16 || n == 33 || n == 34) return IDC_FORM2_PAGE1;
  if (n <= 32 || n == 35 || n == 36) return IDC_FORM2_PAGE2;
  return IDC_FORM2_PAGE3;
}

int MaxLength(int n) {
  if (n <= 32) return 250;
  if (n <= 36) return 16;
  return n == 37 ? 247 : 248;
}

int PageOfButton(int n) { return n <= 5 ? IDC_FORM2_PAGE1 : IDC_FORM2_PAGE2; }

}  // namespace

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

bool TForm2::AskYesNo(const Text& question) {
  return MessageBoxW(hwnd_, W(question), L"変換設定", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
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
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont()), FALSE);
  EnumChildWindows(
      hwnd_,
      [](HWND child, LPARAM) -> BOOL {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont()), TRUE);
        return TRUE;
      },
      0);
  HWND tabs = GetDlgItem(hwnd_, IDC_FORM2_TABS);
  const wchar_t* captions[] = {L"レイヤグループ(&G)", L"レイヤ(&L)", L"その他(&E)"};
  for (int i = 0; i < 3; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(captions[i]);
    SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  // The tab control is drawn under the pages' controls.
  SetWindowPos(tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  HWND combo = GetDlgItem(hwnd_, IDC_FORM2_COMBO);
  for (int g = 0; g < 16; ++g) {
    const wchar_t digit[2] = {static_cast<wchar_t>(g < 10 ? 0xFF10 + g : 0xFF21 + g - 10), 0};
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(digit));
  }
  for (int n = 1; n <= kForm2EditCount; ++n) SendMessageW(EditWindow(n), EM_SETLIMITTEXT, MaxLength(n), 0);
  Load();
  ShowPage(Model.PageIndex);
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
      if (modal_) SetWindowPos(hwnd_, nullptr, position_.x, position_.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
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
    case WM_CLOSE:
      Finish(false);
      return TRUE;
    case WM_DESTROY:
      hwnd_ = nullptr;
      return FALSE;
  }
  return FALSE;
}

}  // namespace veltrano::win32
