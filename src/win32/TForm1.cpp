/*
 * Runs the main window: it creates and places the controls, turns window messages into calls on
 * the model, and carries out what the model asks of the view. The list stores no rows of its own
 * and reads them from the model when it paints, so the Rows... methods keep its count, selection
 * and focus in step with the model. Work from other threads reaches the window as boxed calls
 * posted to its message queue. Closing goes through Close or EndSession, which stop the model and
 * save the state while the window still exists. The DPI, font and placement helpers used by the
 * dialogs are here as well.
 */
#include "win32/TForm1.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <map>

#include "desktop/WindowFacts.h"
#include "names/NameSets.h"
#include "text/ProgramTexts.h"
#include "util/FileUtils.h"
#include "util/fOpen.h"
#include "desktop/WorkQueue.h"
#include "win32/Win32Ids.h"
#include "win32/Win32Text.h"

namespace veltrano::win32 {

namespace {

constexpr wchar_t kClassName[] = L"VeltranoForm1";
constexpr UINT_PTR kTimer1 = 1;
// These sizes are meant for 96 dpi. The preview width is stored in the same units, which is why
// OnMouseMove can compare it with kMinPaneWidth unscaled.
constexpr int kLabel1Height = 16;
constexpr int kPanel3Height = 102;
constexpr int kSplitterWidth = 4;
constexpr int kMinListWidth = 380;  // the buttons above the list side by side, as at the first start
constexpr int kMinPaneWidth = 160;

// The 10 by 10 size is a placeholder until Layout places the control. For a child window the menu
// argument carries the control id, by which the rest of the code finds it.
HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id, DWORD exStyle = 0) {
  HWND hwnd = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont(WindowDpi(parent))), FALSE);
  return hwnd;
}

// The callback cannot capture, so the vector travels through the LPARAM. A monitor that gives no
// information is skipped, and TRUE keeps the enumeration going to the next one.
std::vector<TScreenRect> MonitorWorkAreas() {
  std::vector<TScreenRect> areas;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (GetMonitorInfoW(monitor, &info))
          reinterpret_cast<std::vector<TScreenRect>*>(data)->push_back(
              {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&areas));
  return areas;
}

// The status bar hands the clicks of its Cancel button on to the window.
LRESULT CALLBACK StatusBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR window) {
  // A button sends WM_COMMAND to its direct parent, here the status bar, so without this the
  // window would never hear of Cancel.
  if (message == WM_COMMAND) return SendMessageW(reinterpret_cast<HWND>(window), message, wParam, lParam);
  // The subclass has to come off before its window is gone; the message itself still goes on to
  // the bar below.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, StatusBarProc, 0);
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// The start folder can be selected only once the picker reports that it is initialised. TRUE says
// that data is a path and not an item id list.
int CALLBACK PickerStart(HWND hwnd, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data) SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

}  // namespace

int WindowDpi(HWND hwnd) {
  // Windows 10's call, looked up so that the program still starts on older systems.
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  // Looked up once and kept, null included, so later calls cost no search.
  static const auto getDpiForWindow = reinterpret_cast<TGetDpiForWindow>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow && hwnd)
    if (const UINT dpi = getDpiForWindow(hwnd)) return static_cast<int>(dpi);
  // Reached without the newer call, without a window, or when the call returns 0. The screen's
  // resolution then serves, and 96 if even that is not known.
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

void SetChildFonts(HWND parent, HFONT font) {
  // EnumChildWindows also visits the children of children, so the progress bar and Cancel inside
  // the status bar get the font too.
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM font) -> BOOL {
        SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(font));
}

// Sizes and places a dialog on the monitor of its owner, or on its own monitor without one.
// PlaceDialog gets the owner's frame and the monitor's work area and returns the final rectangle,
// which may differ from the size asked for.
void PlaceDialogWindow(HWND dialog, int width, int height) {
  HWND owner = GetWindow(dialog, GW_OWNER);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(owner ? owner : dialog, MONITOR_DEFAULTTONEAREST), &monitor);
  const TScreenRect area{monitor.rcWork.left, monitor.rcWork.top, monitor.rcWork.right, monitor.rcWork.bottom};
  // Stands in for the owner's frame when there is no owner or its frame cannot be read.
  TScreenRect around = area;
  RECT frame;
  if (owner && GetWindowRect(owner, &frame)) around = {frame.left, frame.top, frame.right, frame.bottom};
  const TScreenRect placed = PlaceDialog(width, height, around, area);
  SetWindowPos(dialog, nullptr, placed.Left, placed.Top, placed.Width(), placed.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Keeps one font per resolution for the life of the program. Controls in several windows share the
// handle, so callers must not delete it.
HFONT WindowFont(int dpi) {
  static std::map<int, HFONT> fonts;
  // A resolution asked for the first time gets a null entry here; the reference lets the code
  // below fill that entry in place.
  HFONT& font = fonts[dpi];
  if (font) return font;
  HFONT tahoma = CreateFontW(-Scaled(13, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             L"Tahoma");
  // Where Tahoma is not there at all, the system's message font serves.
  HDC dc = GetDC(nullptr);
  // CreateFontW succeeds even for a face that is not installed. Selecting the font and asking for
  // its face name shows what the system really took.
  HGDIOBJ old = SelectObject(dc, tahoma);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  // A font must not be deleted while it is selected, and the screen's DC has to go back as it
  // came.
  SelectObject(dc, old);
  // Kept for rescaling the message font below: a height of -12 given at 96 dpi becomes -18 for
  // 144.
  const int systemDpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  // Tahoma is kept when it is really there, and also when the message font cannot be read, so the
  // function still has a font to return.
  if (lstrcmpiW(face, L"Tahoma") == 0 || !SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    font = tahoma;
    return font;
  }
  DeleteObject(tahoma);
  // The message font is given at the system's resolution.
  if (systemDpi > 0) metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi, systemDpi);
  font = CreateFontIndirectW(&metrics.lfMessageFont);
  return font;
}

void RegisterWindowClasses() {
  static bool done = false;
  // The window class can be registered only once per process, while each TForm1 calls this from
  // its constructor.
  if (done) return;
  done = true;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES |
                                            ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = TForm1::WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(IDI_VELTRANO));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
}

// The order matters. CreateWindowExW runs Handle before it returns, so the model, the view
// settings and the panel width are set first. WM_CREATE then makes the tree, the pane and the
// other controls that the lines after the call rely on.
TForm1::TForm1(TAppSession& session) : session_(session) {
  RegisterWindowClasses();
  if (!session_.Documents) session_.CreateDocuments();
  model_ = std::make_unique<TForm1Model>(*this, *session_.ProbeDocuments, *session_.Documents, session_.WorkFolder);
  const TWindowState& state = session_.Window;
  const TRestoredWindow restored = RestoreWindow(state);
  // Without a settings file viewPath_ stays empty, and the first-start test below allows for that.
  if (!session_.SettingsPath.empty()) viewPath_ = ViewSettingsPathFor(session_.SettingsPath);
  view_ = LoadViewSettings(viewPath_);
  // At the first start the pane comes beside the window's usual size, not out of the list.
  const bool firstStart = session_.Loaded == TSettingsLoad::NoFile && (viewPath_.empty() || !IsFile(viewPath_));
  // With a preview width of 300 the first window is 300 + 4 = 304 wider than its restored width,
  // before scaling.
  const int paneExtra = firstStart && view_.PreviewShown ? view_.PreviewWidth + kSplitterWidth : 0;
  // Sizes are kept as at 96 dots per inch, so that the window looks the same on a scaled
  // screen; places are the screen's own.
  const int dpi = WindowDpi(nullptr);
  const TScreenRect placed = PlaceOnScreens(
      {restored.Left, restored.Top, restored.Left + Scaled(restored.Width + paneExtra, dpi),
       restored.Top + Scaled(restored.Height, dpi)},
      MonitorWorkAreas());
  // From here on panelWidth_ is in pixels, unlike view_.PreviewWidth, which stays in 96-dpi units.
  // OnDpiChanged has to convert the one and not the other.
  panelWidth_ = Scaled(restored.PanelWidth, dpi);
  dialog_ = {state.DialogLeft, state.DialogTop};
  hwnd_ = CreateWindowExW(0, kClassName, W(MainWindowTitle()), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, placed.Left,
                          placed.Top, placed.Width(), placed.Height(), nullptr, nullptr, GetModuleHandleW(nullptr), this);

  // Restores just the widths that are saved; the check column keeps the one given in
  // CreateControls.
  for (int c = 0; c < kFileColumnCount; ++c)
    SendMessageW(Control(IDC_LIST), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c),
                 S(restored.ColumnWidths[static_cast<std::size_t>(c)]));
  pane_->SetDark(view_.PreviewDark);
  // The window is not visible yet, so this sets the button and lays out the controls but does not
  // widen the frame.
  ShowPreview(view_.PreviewShown);
  SetText(Control(IDC_EDIT1), state.DestFolder);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so Command does not run for it; the model gets the saved
  // state through FormShow below.
  SendMessageW(Control(IDC_COMBO1), CB_SETCURSEL, static_cast<WPARAM>(restored.FilterIndex), 0);
  // A first start lists the user's folder and selects it in the tree.
  ApplyNamePlan();
  model_->FormShow(state, FirstStartFolder(tree_->Places()));
  tree_->SetSelectFolder(model_->preFolder);
  // Started last, so that the first tick finds the listing and the tree's selection in place.
  SetTimer(hwnd_, kTimer1, TForm1Model::kTimer1Interval, nullptr);
}

TForm1::~TForm1() {
  // Close and EndSession have already shut the model down; this covers a form that ends without
  // either of them. It comes before the window goes, since the model still calls into it.
  if (!closed_) model_->Shutdown();
  if (hwnd_) DestroyWindow(hwnd_);
}

// Runs inside WM_CREATE, after dpi_ has been set. Positions do not matter here because Layout
// assigns them; the order of creation is also the order in which Tab visits the controls.
void TForm1::CreateControls() {
  Child(hwnd_, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, IDC_LABEL1);
  tree_ = std::make_unique<TFolderTree>(hwnd_, IDC_TREE);
  // The tree makes its own window instead of going through Child, so its font is set here.
  SendMessageW(tree_->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont(dpi_)), FALSE);
  Child(hwnd_, WC_STATICW, Wide(TTextId::FilterLabel).c_str(), SS_LEFT, IDC_LABEL2);
  HWND combo = Child(hwnd_, WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, IDC_COMBO1);
  for (const Text& entry : FileFilterTexts()) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(entry)));
  Child(hwnd_, WC_BUTTONW, Wide(TTextId::DestinationButton).c_str(), BS_PUSHBUTTON | WS_TABSTOP, IDC_BUTTON1);
  Child(hwnd_, WC_EDITW, L"", ES_READONLY | ES_AUTOHSCROLL, IDC_EDIT1, WS_EX_CLIENTEDGE);
  Child(hwnd_, WC_BUTTONW, Wide(TTextId::SettingsButton).c_str(), BS_PUSHBUTTON | WS_TABSTOP, IDC_BUTTON2);
  Child(hwnd_, WC_BUTTONW, Wide(TTextId::PreviewToggleButton).c_str(), BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP,
        IDC_PREVIEW_BUTTON);
  Child(hwnd_, WC_STATICW, Wide(TTextId::TargetNote1).c_str(), SS_LEFT, IDC_LABEL3);
  Child(hwnd_, WC_STATICW, Wide(TTextId::TargetNote2).c_str(), SS_LEFT, IDC_LABEL4);
  Child(hwnd_, WC_BUTTONW, Wide(TTextId::ConvertButton).c_str(), BS_PUSHBUTTON | WS_TABSTOP, IDC_BUTTONT);
  Child(hwnd_, WC_BUTTONW, Wide(TTextId::ExitButton).c_str(), BS_PUSHBUTTON | WS_TABSTOP, IDC_BUTTONX);
  // LVS_OWNERDATA: the list keeps a count and the selection by index, and asks for each text with
  // LVN_GETDISPINFOW.
  HWND list = Child(hwnd_, WC_LISTVIEWW, L"", LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_TABSTOP, IDC_LIST,
                    WS_EX_CLIENTEDGE);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  const Text checkCaption = ProgramText(TTextId::CheckColumn);
  for (int c = 0; c < kFileViewColumnCount; ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
    column.fmt = c == ColSize || c == ColCheck ? LVCFMT_RIGHT : LVCFMT_LEFT;
    column.cx = c == ColCheck ? Scaled(44, dpi_) : 80;  // "設定" is not among the saved widths
    column.pszText = const_cast<wchar_t*>(W(c == ColCheck ? checkCaption : FileColumnCaptions()[static_cast<std::size_t>(c)]));
    column.iSubItem = c;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  // The pane gets a way to run calls on the window's thread without knowing the window class.
  pane_ = std::make_unique<TPreviewPane>(hwnd_, [this](std::function<void()> call) { PostToWindowThread(std::move(call)); });
  // Progress and Cancel are the status bar's own children: as siblings lying over it they
  // were painted over by it.
  HWND status = Child(hwnd_, STATUSCLASSNAMEW, L"", SBARS_SIZEGRIP | WS_CLIPCHILDREN, IDC_STATUS);
  SetWindowSubclass(status, StatusBarProc, 0, reinterpret_cast<DWORD_PTR>(hwnd_));
  HWND progress = Child(status, PROGRESS_CLASSW, L"", 0, IDC_PROGRESS);
  // Progress and Cancel start hidden; SetBatchControls shows them when the model says so.
  ShowWindow(progress, SW_HIDE);
  HWND cancel = Child(status, WC_BUTTONW, Wide(TTextId::CancelBatchButton).c_str(), BS_PUSHBUTTON, IDC_CANCEL);
  ShowWindow(cancel, SW_HIDE);
}

// Places everything anew from the client size, panelWidth_ and the preview width. It runs on every
// size change, on each step of a splitter drag and after a change of resolution, so it must stay
// cheap and free of questions to the user.
void TForm1::Layout() {
  RECT client;
  GetClientRect(hwnd_, &client);
  const int w = client.right, h = client.bottom;
  HWND status = Control(IDC_STATUS);
  // The status bar places itself along the bottom edge when it gets WM_SIZE. Its height can be
  // read only after that.
  SendMessageW(status, WM_SIZE, 0, 0);
  RECT sr;
  GetWindowRect(status, &sr);
  const int statusHeight = sr.bottom - sr.top;
  // ClampPanelWidth is given 96-dpi units, hence the conversion both ways: at 144 dpi a panel of
  // 300 pixels is passed as 200.
  const int panel = S(ClampPanelWidth(MulDiv(panelWidth_, 96, dpi_), MulDiv(w - S(kSplitterWidth), 96, dpi_)));
  auto place = [this](int id, int x, int y, int cx, int cy) { MoveWindow(Control(id), x, y, std::max(cx, 0), std::max(cy, 0), TRUE); };
  const int labelHeight = S(kLabel1Height);
  place(IDC_LABEL1, 0, 0, w, labelHeight);
  const int bodyTop = labelHeight, bodyHeight = h - labelHeight - statusHeight;
  place(IDC_TREE, 0, bodyTop, panel, bodyHeight);
  const int x0 = panel + S(kSplitterWidth);
  // The preview pane at the right, past its own splitter. The buttons above the list need
  // their width: a window too narrow for both leaves the pane out until it is wider again.
  int right = w;
  // 0 means that no pane is shown; OnPaneSplitter relies on it.
  paneLeft_ = 0;
  if (pane_) {
    // Taking the constants as pixels, a client of 1000 and a panel of 200 leave 1000 - 204 - 380 -
    // 4 = 412. A preview of 300 fits, with right at 696 and the pane from 700. At a client width
    // of 740 the room is 152, under 160, and the pane is left out.
    const int room = w - x0 - S(kMinListWidth) - S(kSplitterWidth);
    const bool fits = view_.PreviewShown && room >= S(kMinPaneWidth);
    if (fits) {
      const int pane = std::min(S(view_.PreviewWidth), room);
      right = w - pane - S(kSplitterWidth);
      paneLeft_ = right + S(kSplitterWidth);
      pane_->Place(paneLeft_, bodyTop, w - paneLeft_, bodyHeight);
    }
    pane_->Show(fits);
    // The preview is told only when the pane appears or disappears, not on each step of a resize.
    if (fits != paneShown_) {
      paneShown_ = fits;
      UpdatePreviewFocus();
    }
  }
  // Panel3: the filter's label above its combo (so that the whole filter text shows at the
  // first start's width), destination, settings, notes, convert and close.
  const int buttonTWidth = S(80), button2Width = S(100);
  // The button columns are counted back from the list's right edge and the filter takes what
  // remains. With right at 696 they start at 612 and 506 if the constants are taken as pixels.
  const int colT = right - S(4) - buttonTWidth, col2 = colT - S(6) - button2Width;
  place(IDC_LABEL2, x0 + S(4), bodyTop + S(4), col2 - S(6) - (x0 + S(4)), S(16));
  // For a combo box the height includes the dropped list, so 200 is not the height of the closed
  // control.
  place(IDC_COMBO1, x0 + S(4), bodyTop + S(22), std::max(col2 - S(6) - (x0 + S(4)), S(60)), S(200));
  place(IDC_BUTTON1, x0 + S(4), bodyTop + S(50), S(110), S(22));
  place(IDC_EDIT1, x0 + S(4), bodyTop + S(76), col2 - S(6) - (x0 + S(4)), S(22));
  place(IDC_BUTTON2, col2, bodyTop + S(22), button2Width, S(22));
  place(IDC_LABEL3, col2 + S(4), bodyTop + S(50), button2Width - S(4), S(16));
  place(IDC_LABEL4, col2 + S(4), bodyTop + S(66), button2Width - S(4), S(16));
  place(IDC_BUTTONT, colT, bodyTop + S(22), buttonTWidth, S(50));
  place(IDC_PREVIEW_BUTTON, colT, bodyTop + S(1), buttonTWidth, S(20));
  place(IDC_BUTTONX, colT, bodyTop + S(76), buttonTWidth, S(22));
  place(IDC_LIST, x0, bodyTop + S(kPanel3Height), right - x0, bodyHeight - S(kPanel3Height));
  // Progress and Cancel sit at the right of the status bar while a batch runs, left of its grip.
  RECT inner;
  GetClientRect(status, &inner);
  // Progress covers the space from 264 to 104 before the right edge and Cancel that from 98 to 24,
  // which leaves 24 for the grip. SetBatchControls ends the text part at 268, so these numbers
  // belong together.
  MoveWindow(GetDlgItem(status, IDC_PROGRESS), inner.right - S(264), S(3), S(160), inner.bottom - S(5), TRUE);
  MoveWindow(GetDlgItem(status, IDC_CANCEL), inner.right - S(98), 1, S(74), inner.bottom - 1, TRUE);
  // Moved controls keep what was drawn at their old place until they are painted again.
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT CALLBACK TForm1::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TForm1* self;
  // WM_NCCREATE brings the pointer given to CreateWindowExW. hwnd_ is set here as well, because
  // Handle uses it before the create call has returned. Messages that come even earlier, such as
  // WM_GETMINMAXINFO, go to the default procedure.
  if (message == WM_NCCREATE) {
    self = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = hwnd;
  } else {
    self = reinterpret_cast<TForm1*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  return self ? self->Handle(message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT TForm1::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // Must come before CreateControls, which takes fonts and a column width from dpi_.
      dpi_ = WindowDpi(hwnd_);
      CreateControls();
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == Control(IDC_LABEL1)) return OnLabel1Colour(reinterpret_cast<HDC>(wParam));
      break;
    case WM_SETCURSOR:
      // wParam names the window under the cursor. Over a child control the message goes on to the
      // default handling, so the control keeps its own cursor.
      if (reinterpret_cast<HWND>(wParam) == hwnd_ && OnSplitterUnderCursor()) {
        SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
      // The cast to short keeps the sign: while the mouse is captured it can be left of the
      // window, where x is negative.
      OnLButtonDown(static_cast<short>(LOWORD(lParam)));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(static_cast<short>(LOWORD(lParam)));
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp();
      return 0;
    case WM_TIMER:
      // A tick already queued when the window closes must not reach the stopped model.
      if (wParam == kTimer1 && !closed_) model_->Timer1Timer(tree_->SelectFolder());
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_COMMAND:
      Command(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case kRunCall:
      RunPostedCall(reinterpret_cast<std::function<void()>*>(lParam));
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;  // the end is not refused; a batch stops once it comes (WM_ENDSESSION)
    case WM_ENDSESSION:
      // A zero wParam means that the end of the session was called off, and then nothing is
      // closed.
      if (wParam) EndSession();
      return 0;
    case TFolderTree::kFolderChanged:
      if (tree_) tree_->FolderChanged(static_cast<int>(wParam));
      return 0;
    case WM_CLOSE:
      // During a batch the window closes once the batch has stopped after its current file.
      if (Close()) DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// Label1 on white.
LRESULT TForm1::OnLabel1Colour(HDC dc) {
  SetBkColor(dc, RGB(255, 255, 255));
  return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

// The preview pane answers its own notifications; the window the rest.
LRESULT TForm1::OnNotify(NMHDR* header) {
  // The pane's answer goes back as the message result, because some notifications, custom draw
  // among them, are controlled by it.
  LRESULT result = 0;
  if (pane_ && pane_->Notify(header, result)) return result;
  Notify(header);
  return 0;
}

// A call PostToWindowThread sent; dropped once the window is closed.
void TForm1::RunPostedCall(std::function<void()>* posted) {
  // Takes ownership before the test below, so the call is freed whether it runs, is dropped or
  // throws.
  std::unique_ptr<std::function<void()>> call(posted);
  if (!closed_) (*call)();
}

// Moved onto a monitor of another resolution: the system proposes the new frame.
void TForm1::OnDpiChanged(int dpi, const RECT& frame) {
  // Pixel sizes are converted while dpi_ still holds the old resolution: 200 pixels at 96 dpi
  // become 300 at 144. Setting dpi_ first would make each factor 1.
  panelWidth_ = MulDiv(panelWidth_, dpi, dpi_);
  // All columns are converted, the check column included, since the list holds its widths in
  // pixels.
  for (int c = 0; c < kFileViewColumnCount; ++c) {
    const auto width = SendMessageW(Control(IDC_LIST), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0);
    SendMessageW(Control(IDC_LIST), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c),
                 MulDiv(static_cast<int>(width), dpi, dpi_));
  }
  dpi_ = dpi;
  SetChildFonts(hwnd_, WindowFont(dpi_));
  SetWindowPos(hwnd_, nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // Run even if the new frame has the old size, since the fonts and the scaled distances have
  // changed anyway.
  Layout();
}

bool TForm1::OnPanelSplitter(int x) const { return x >= panelWidth_ && x < panelWidth_ + S(kSplitterWidth); }

// The strip lies directly left of the pane. With paneLeft_ at 0 there is no pane, and so nothing
// to grab.
bool TForm1::OnPaneSplitter(int x) const { return paneLeft_ > 0 && x >= paneLeft_ - S(kSplitterWidth) && x < paneLeft_; }

bool TForm1::OnSplitterUnderCursor() const {
  // WM_SETCURSOR carries no position, so the cursor is asked for and converted to client
  // coordinates.
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(hwnd_, &p);
  return OnPanelSplitter(p.x) || OnPaneSplitter(p.x);
}

void TForm1::OnLButtonDown(int x) {
  if (OnPanelSplitter(x)) {
    dragging_ = true;
    // With the capture, moves and the release of the button still arrive when the mouse leaves the
    // window, so a drag cannot be left hanging.
    SetCapture(hwnd_);
  } else if (OnPaneSplitter(x)) {
    draggingPane_ = true;
    SetCapture(hwnd_);
  }
}

void TForm1::OnMouseMove(int x) {
  if (dragging_) {
    // Only the lower limit is applied here; Layout limits the width it draws through
    // ClampPanelWidth.
    panelWidth_ = std::max(S(kMinPanelWidth), x);
    Layout();
  } else if (draggingPane_) {
    RECT client;
    GetClientRect(hwnd_, &client);
    // Half the splitter is taken off so that the pointer stays in its middle. With a client of
    // 1000, x at 698 and a splitter of 4 the pane becomes 300 wide, and Layout draws the splitter
    // from 696 to 700.
    const int width = client.right - x - S(kSplitterWidth) / 2;
    view_.PreviewWidth = std::clamp(MulDiv(width, 96, dpi_), kMinPaneWidth, 4000);
    Layout();
  }
}

void TForm1::OnLButtonUp() {
  // A release without a drag is ignored, so a capture that this form did not take is not given up.
  if (dragging_ || draggingPane_) {
    dragging_ = draggingPane_ = false;
    ReleaseCapture();
  }
}

void TForm1::OnDestroy() {
  KillTimer(hwnd_, kTimer1);
  // Calls still queued for this window are dropped with it.
  MSG msg;
  // Each of these messages owns a function on the heap. Windows discards the messages of a
  // destroyed window without knowing that, so they are taken out and freed here.
  while (PeekMessageW(&msg, hwnd_, kRunCall, kRunCall, PM_REMOVE))
    delete reinterpret_cast<std::function<void()>*>(msg.lParam);
  // Tells the rest of the form that the window is gone: PostToWindowThread frees new calls,
  // ConfirmBatch leaves its loop and the destructor does not destroy the window twice.
  hwnd_ = nullptr;
  if (QuitOnDestroy) PostQuitMessage(0);
}

// Handles what the pane did not take. F5 is dealt with first and then falls through, so the tree
// and the list still get the same key press below.
void TForm1::Notify(NMHDR* header) {
  // F5 in the tree reads its chosen folder again (the tree does that itself) and lists the
  // reference folder's files again; in the list it does both as well.
  const bool refresh = (header->idFrom == IDC_TREE && header->code == TVN_KEYDOWN &&
                        reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey == VK_F5) ||
                       (header->idFrom == IDC_LIST && header->code == LVN_KEYDOWN &&
                        reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_F5);
  if (refresh) {
    if (header->idFrom == IDC_LIST) tree_->RefreshSelected();
    model_->RefreshListing();
  }
  if (header->idFrom == IDC_TREE) return tree_->Notify(header);
  if (header->idFrom != IDC_LIST) return;
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
      const auto row = static_cast<std::size_t>(info->item.iItem);
      // The cast turns a negative index into a huge one, which the range check rejects. A list
      // with a stale count can ask for rows that are gone; those get no text.
      if ((info->item.mask & LVIF_TEXT) && row < model_->Rows.size() && info->item.cchTextMax > 0) {
        const Text& text = model_->Rows[row].Column(info->item.iSubItem);
        lstrcpynW(info->item.pszText, W(text), info->item.cchTextMax);
      }
      break;
    }
    case LVN_COLUMNCLICK:
      model_->ListView1ColumnClick(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
      break;
    case LVN_KEYDOWN:
      // The high bit of GetKeyState says that the key is down.
      if (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) SelectAllRows();
      break;
    case LVN_ITEMCHANGED: {
      const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
      // ownSelection_ is above 0 while the form itself changes the selection, and such changes are
      // not reported as the user's. The XOR leaves the bits that differ, so a notification in
      // which the selected bit stayed the same does not count.
      if (!ownSelection_ && (change->uChanged & LVIF_STATE) && ((change->uOldState ^ change->uNewState) & LVIS_SELECTED))
        model_->SelectionChangedByUser();
      // Not held back by ownSelection_: the preview follows the focused row no matter who moved
      // the focus.
      if ((change->uChanged & LVIF_STATE) && ((change->uOldState ^ change->uNewState) & LVIS_FOCUSED)) UpdatePreviewFocus();
      break;
    }
    case NM_DBLCLK:
      model_->ListView1DblClick(Selection());
      break;
  }
}

void TForm1::Command(int id, int code) {
  // Controls send other codes here too, such as focus changes. Only clicks and a new choice in the
  // filter box go on.
  if (code != BN_CLICKED && !(id == IDC_COMBO1 && code == CBN_SELCHANGE)) return;
  switch (id) {
    case IDC_COMBO1:
      model_->ComboBox1Select(static_cast<int>(SendMessageW(Control(IDC_COMBO1), CB_GETCURSEL, 0, 0)));
      break;
    case IDC_BUTTON1: Button1Click(); break;
    case IDC_BUTTON2: Button2Click(); break;
    case IDC_BUTTONT: ConvertClicked(); break;
    case IDC_PREVIEW_BUTTON:
      // The button is an automatic check box and has already switched its state when the click
      // arrives, so the state is read and not inverted.
      ShowPreview(SendMessageW(Control(IDC_PREVIEW_BUTTON), BM_GETCHECK, 0, 0) == BST_CHECKED);
      break;
    case IDC_PREVIEW_DARK:
      pane_->Command(id);
      // Copied back from the pane so that SaveView writes the present choice.
      view_.PreviewDark = pane_->Dark();
      break;
    // Takes the same way as the window's close box, including the model's chance to refuse.
    case IDC_BUTTONX: SendMessageW(hwnd_, WM_CLOSE, 0, 0); break;
    case IDC_CANCEL: model_->CancelBatch(); break;
  }
}

void TForm1::Button1Click() {
  const Text caption = ProgramText(TTextId::DestinationPickerTitle);
  Text chosen;
  if (FolderPickerHook) {
    chosen = FolderPickerHook(caption, model_->Edit1);
  } else {
    BROWSEINFOW info{};
    info.hwndOwner = hwnd_;
    info.lpszTitle = W(caption);
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = PickerStart;
    info.lParam = reinterpret_cast<LPARAM>(W(model_->Edit1));
    if (PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info)) {
      wchar_t path[MAX_PATH];
      if (SHGetPathFromIDListW(item, path)) chosen = reinterpret_cast<const char16_t*>(path);
      // The item list is allocated by the shell and has to be freed by the caller, also when it
      // has no file system path.
      CoTaskMemFree(item);
    }
  }
  // Empty after a cancel or for a place without a path; the present destination then stays.
  if (chosen.empty()) return;
  model_->BrowseForFolder1Accept(chosen);
  // Shows the model's own text after it has accepted the folder, not the raw choice.
  SetText(Control(IDC_EDIT1), model_->Edit1);
  // A folder made in the picker shows in the tree too.
  tree_->Refresh(FolderOf(model_->Edit1));
}

// Brings the model and the preview to the session's current names. It runs at the start and again
// after the settings dialog, and the pane takes the plan from the model after SetNames, so the two
// work with the same one.
void TForm1::ApplyNamePlan() {
  model_->SetNames(session_.Settings, session_.NameOptions.Plan());
  model_->NamePlanFault = session_.ConvertRefusal();
  if (pane_) pane_->Model().SetPlan(model_->NamePlan);
}

void TForm1::Button2Click() {
  // Stopped while the dialog is open, as its modal loop would go on delivering ticks to the model.
  KillTimer(hwnd_, kTimer1);
  // options and view are copies: they reach the session only if the dialog returns true. The
  // settings are handed over directly.
  TNameOptions options = session_.NameOptions;
  TViewSettings view = session_.View;
  form2_.RulesFileFault = session_.NameOptionsFault;
  if (form2_.Execute(hwnd_, session_.Settings, options, view, SetsFolderFor(session_.SettingsPath), dialog_)) {
    session_.SettingsChanged();
    // A failure is reported but does not stop the rest; the view settings and the name plan are
    // still applied.
    if (!session_.SetNameOptions(options))
      ShowMessage(ProgramText(TTextId::RulesCannotWrite, TLanguage::Japanese, {RulesPathFor(session_.SettingsPath)}));
    session_.SetView(view);
    ApplyNamePlan();
  }
  UpdatePreviewFocus();  // the new names in the overview
  // The session can end while the dialog is open. The timer is not started again for a closed or
  // destroyed window.
  if (!closed_ && hwnd_) SetTimer(hwnd_, kTimer1, TForm1Model::kTimer1Interval, nullptr);
}

void TForm1::ShowMessage(const Text& message) {
  MessageBoxW(hwnd_, W(message), Wide(TTextId::MessageCaption).c_str(), MB_OK);
}

void TForm1::ShowErrorBeep(const Text& message) {
  MessageBeep(MB_ICONERROR);
  MessageBoxW(hwnd_, W(message), Wide(TTextId::MessageCaption).c_str(), MB_OK | MB_ICONERROR);
}

bool TForm1::AskYesNo(const Text& question) {
  return MessageBoxW(hwnd_, W(question), Wide(TTextId::MessageCaption).c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void TForm1::ShowBatchReport(const TBatchReport& report) {
  TBatchReportDialog dialog(report);
  // With the hook set the dialog is modeless, so the hook can work with it while it is open. It
  // may close the dialog itself, hence the IsWindow test afterwards.
  if (ReportHook) {
    HWND window = dialog.Create(hwnd_);
    ShowWindow(window, SW_SHOW);
    ReportHook(dialog);
    if (IsWindow(window)) DestroyWindow(window);
    return;
  }
  dialog.Execute(hwnd_);
}

void TForm1::SetStatusText(const Text& text) {
  // The bar's one part holds the one text.
  SendMessageW(Control(IDC_STATUS), SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(W(text)));
}

void TForm1::SetReferenceLabel(const Text& text) { SetText(Control(IDC_LABEL1), text); }

void TForm1::OpenFile(const Text& path) {
  if (OpenFileHook) return OpenFileHook(path);
  TMisc::Open(path);
}

void TForm1::FocusDestinationButton() { SetFocus(Control(IDC_BUTTON1)); }

// The row count is unchanged, so a repaint is enough: the list asks for the texts again.
void TForm1::RowsChanged() { InvalidateRect(Control(IDC_LIST), nullptr, FALSE); }

// For a completely new set of rows. The list keeps its selection by index, so without the clearing
// the old selection would fall on rows that have nothing to do with it.
void TForm1::RowsReset() {
  ++ownSelection_;
  SendMessageW(Control(IDC_LIST), LVM_SETITEMCOUNT, model_->Rows.size(), 0);
  LVITEMW none{};
  none.stateMask = LVIS_SELECTED;
  // Index -1 addresses all items. With LVIS_SELECTED in the mask and a zero state, each of them is
  // deselected.
  SendMessageW(Control(IDC_LIST), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  --ownSelection_;
  InvalidateRect(Control(IDC_LIST), nullptr, TRUE);
  ShowSortArrow();
  UpdatePreviewFocus();
}

void TForm1::RowsAppended() {
  HWND list = Control(IDC_LIST);
  // Has to be read before the new count is set, since it marks where the added rows begin. With
  // 120 rows before and 150 now, the loop below selects 120 to 149.
  const auto before = static_cast<std::size_t>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  // The flags keep the list from repainting everything and from jumping while a long listing
  // arrives in pieces.
  SendMessageW(list, LVM_SETITEMCOUNT, model_->Rows.size(), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  if (!model_->SelectAllFollows()) return;
  // Ctrl+A during the listing takes the rows that arrive after it too.
  ++ownSelection_;
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED;
  for (std::size_t row = before; row < model_->Rows.size(); ++row)
    SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
  --ownSelection_;
}

void TForm1::SelectAllRows() {
  ++ownSelection_;
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED;
  SendMessageW(Control(IDC_LIST), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  --ownSelection_;
  // The list's own notifications were ignored during the change, so the model is told once here
  // instead of for each row.
  model_->SelectAll();
}

void TForm1::ShowSortArrow() {
  // The arrow only while the rows are in a header's order: a new listing has none.
  const TForm1Model::TSortIndicator sort = model_->SortIndicator();
  HWND header = reinterpret_cast<HWND>(SendMessageW(Control(IDC_LIST), LVM_GETHEADER, 0, 0));
  for (int c = 0; c < kFileViewColumnCount; ++c) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    if (!SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item))) continue;
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (c == sort.Column) item.fmt |= sort.Descending ? HDF_SORTDOWN : HDF_SORTUP;
    SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
  }
}

void TForm1::RowsMoved(const std::vector<std::size_t>& newPlace) {
  // The list keeps its selection and focus by index: move them with their rows.
  HWND list = Control(IDC_LIST);
  // newPlace maps an old index to its new one: with {2, 0, 1} a selection on row 0 moves to row 2.
  // An index past its end stays where it is.
  const auto moved = [&](std::size_t row) { return row < newPlace.size() ? newPlace[row] : row; };
  // Selection and focus are read before the clearing below, which would otherwise wipe out what is
  // to be moved.
  const std::vector<std::size_t> selected = Selection();
  const LRESULT focus = SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
  ++ownSelection_;
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // Clears everything first. Moving row by row could deselect a row that had just been selected as
  // the new place of another.
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  state.stateMask = LVIS_SELECTED;
  state.state = LVIS_SELECTED;
  for (std::size_t row : selected) SendMessageW(list, LVM_SETITEMSTATE, moved(row), reinterpret_cast<LPARAM>(&state));
  if (focus >= 0) {
    state.stateMask = state.state = LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, moved(static_cast<std::size_t>(focus)), reinterpret_cast<LPARAM>(&state));
  }
  --ownSelection_;
  InvalidateRect(list, nullptr, FALSE);
  UpdatePreviewFocus();
}

void TForm1::ListingFinished() {
  if (OnListingFinished) OnListingFinished();
}

void TForm1::SetBatchControls(const TBatchControls& controls) {
  // The list is not among these, so it can still be scrolled and read while the inputs are locked.
  for (int id : {IDC_TREE, IDC_COMBO1, IDC_BUTTON1, IDC_BUTTON2, IDC_BUTTONT}) EnableWindow(Control(id), controls.InputsEnabled);
  HWND progress = GetDlgItem(Control(IDC_STATUS), IDC_PROGRESS);
  ShowWindow(progress, controls.ProgressShown ? SW_SHOW : SW_HIDE);
  ShowWindow(Control(IDC_CANCEL), controls.CancelShown ? SW_SHOW : SW_HIDE);
  EnableWindow(Control(IDC_CANCEL), controls.CancelEnabled);
  // The text keeps to the part left of them.
  HWND status = Control(IDC_STATUS);
  RECT inner;
  GetClientRect(status, &inner);
  // Each entry is the right edge of a part, and -1 means up to the end of the bar. With a bar 800
  // wide at 96 dpi the text part ends at 532 while progress is shown; otherwise one part fills the
  // bar.
  int parts[2] = {controls.ProgressShown ? std::max<int>(inner.right - S(268), 0) : -1, -1};
  SendMessageW(status, SB_SETPARTS, controls.ProgressShown ? 2 : 1, reinterpret_cast<LPARAM>(parts));
}

void TForm1::BatchStarted(int files) {
  HWND progress = GetDlgItem(Control(IDC_STATUS), IDC_PROGRESS);
  // At least 1, so that a batch without files does not give the bar an empty range.
  SendMessageW(progress, PBM_SETRANGE32, 0, std::max(files, 1));
  SendMessageW(progress, PBM_SETPOS, 0, 0);
}

void TForm1::BatchProgress(int done, int files) {
  HWND progress = GetDlgItem(Control(IDC_STATUS), IDC_PROGRESS);
  SendMessageW(progress, PBM_SETRANGE32, 0, std::max(files, 1));
  SendMessageW(progress, PBM_SETPOS, static_cast<WPARAM>(done), 0);
}

void TForm1::BatchFinished(const TBatchReport&) {
  if (OnBatchFinished) OnBatchFinished();
}

void TForm1::CloseWindow() {
  // Posted and not sent: the model may be in the middle of its own work when it calls this, and
  // the closing starts only after it has returned.
  if (hwnd_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void TForm1::PostToWindowThread(std::function<void()> call) {
  // The message can carry just a pointer, so the call is boxed on the heap. The box is freed in
  // one of three places: RunPostedCall, the clearing of the queue in OnDestroy, or here if posting
  // fails.
  auto* boxed = new std::function<void()>(std::move(call));
  if (!hwnd_ || !PostMessageW(hwnd_, kRunCall, 0, reinterpret_cast<LPARAM>(boxed))) delete boxed;
}

std::vector<std::size_t> TForm1::Selection() const {
  std::vector<std::size_t> rows;
  HWND list = Control(IDC_LIST);
  // Each search starts after the row found last and -1 starts before the first. The search returns
  // -1 when no further row is selected.
  for (int i = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); i >= 0;
       i = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED)))
    rows.push_back(static_cast<std::size_t>(i));
  return rows;  // in the order the list shows
}

TWindowState TForm1::CurrentState() const {
  // Starts from the stored state, so values that are not set below keep what they had.
  TWindowState state = session_.Window;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  GetWindowPlacement(hwnd_, &placement);
  // The normal frame, also while the window is maximised or minimised, so the next start does not
  // get the size of the full screen.
  const RECT& r = placement.rcNormalPosition;
  state.Left = r.left;
  state.Top = r.top;
  // Sizes go back to 96-dpi units, the reverse of the scaling in the constructor: 1200 pixels at
  // 144 dpi are saved as 800. Left and Top stay in screen coordinates.
  const auto unscaled = [this](int n) { return MulDiv(n, 96, dpi_); };
  state.Width = unscaled(r.right - r.left);
  state.Height = unscaled(r.bottom - r.top);
  state.PanelWidth = unscaled(panelWidth_);
  model_->SaveState(state);
  for (int c = 0; c < kFileColumnCount; ++c)
    state.ColumnWidths[static_cast<std::size_t>(c)] =
        unscaled(static_cast<int>(SendMessageW(Control(IDC_LIST), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0)));
  state.DialogLeft = dialog_.x;
  state.DialogTop = dialog_.y;
  return state;
}

void TForm1::EndSession() {
  if (closed_) return;
  // As SIGTERM for the Qt program: no question, the current file is finished (Shutdown
  // waits for it), the state is saved before the system ends the process.
  model_->CloseQuery(TForm1Model::TCloseBy::EndRequest);
  // From here on the same steps as in Close, but without a way to refuse. The window itself is not
  // destroyed.
  KillTimer(hwnd_, kTimer1);
  model_->Shutdown();
  SaveView();
  session_.Shutdown(CurrentState());
  closed_ = true;
}

bool TForm1::Close() {
  // After EndSession a later WM_CLOSE gets true here and goes straight on to destroying the
  // window, without saving a second time.
  if (closed_) return true;
  // On false the window stays open with its timer running, and nothing has been saved or stopped
  // here.
  if (!model_->CloseQuery()) return false;
  KillTimer(hwnd_, kTimer1);
  model_->Shutdown();
  SaveView();
  // CurrentState reads the frame and the column widths from the live window, so this has to happen
  // before the caller destroys it.
  session_.Shutdown(CurrentState());
  closed_ = true;
  return true;
}

void TForm1::ShowPreview(bool shown) {
  view_.PreviewShown = shown;
  SendMessageW(Control(IDC_PREVIEW_BUTTON), BM_SETCHECK, shown ? BST_CHECKED : BST_UNCHECKED, 0);
  // A maximised window is not widened, and neither is one that is still hidden during
  // construction.
  if (shown && IsWindowVisible(hwnd_) && !IsZoomed(hwnd_)) {
    // Wider by the pane where the list would otherwise give it its room, as far as the screen allows.
    RECT client, frame;
    GetClientRect(hwnd_, &client);
    GetWindowRect(hwnd_, &frame);
    // With a panel of 200 and a preview of 300 this is 200 + 4 + 380 + 4 + 300 = 888 if the
    // constants are taken as pixels. A client of 700 is then 188 short, and the frame grows by
    // that much.
    const int needed = panelWidth_ + S(kSplitterWidth) + S(kMinListWidth) + S(kSplitterWidth) + S(view_.PreviewWidth);
    if (client.right < needed) {
      MONITORINFO monitor{};
      monitor.cbSize = sizeof(monitor);
      GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor);
      const int width = std::min<int>(frame.right - frame.left + needed - client.right,
                                      monitor.rcWork.right - monitor.rcWork.left);
      // Moves the window left if its wider frame would pass the right edge. The width was limited
      // to the work area just above, so the lower bound of the clamp cannot exceed the upper one.
      const int left = std::clamp<int>(frame.left, monitor.rcWork.left, monitor.rcWork.right - width);
      SetWindowPos(hwnd_, nullptr, left, frame.top, width, frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // Needed also when the frame did not change, because showing or hiding the pane divides the same
  // space differently.
  Layout();
  UpdatePreviewFocus();
}

void TForm1::UpdatePreviewFocus() {
  // Layout can call this early or late, so a missing pane and a closed form are both allowed for.
  if (!pane_ || closed_) return;
  Text path;
  const LRESULT focus = SendMessageW(Control(IDC_LIST), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
  // A hidden pane, or one the window has no room for, builds nothing.
  if (paneShown_ && focus >= 0 && static_cast<std::size_t>(focus) < model_->Rows.size())
    path = JoinPath(model_->preFolder, model_->Rows[static_cast<std::size_t>(focus)].Name);
  // An empty path is passed on too: it tells the pane that there is no drawing to show.
  pane_->Model().Focus(path, session_.Settings);
}

void TForm1::ConvertClicked() {
  // ConfirmBatch keeps dispatching messages while it waits, so a second click could get here
  // before the first has been answered.
  if (preparing_) return;
  model_->ButtonTClick(Selection(), session_.Settings);
}

// Returns true if the batch may start. With the confirm step on, the dry run goes to a work queue
// while this call keeps a message loop running, and the dialog opens when the run is done.
// Messages handled meanwhile may close the form, so closed_ and hwnd_ are checked again after the
// loop.
bool TForm1::ConfirmBatch(const Text& referenceFolder, const Text& destFolder, const std::vector<TBatchItem>& items,
                          const TConvertSettings& settings) {
  // Read again: the settings dialog may have turned the step off or on since the start.
  if (!LoadViewSettings(viewPath_).ConfirmBeforeConvert) return true;
  if (preparing_ || closed_) return false;
  // The dry run reads every drawing: off this thread, while this thread keeps the window's
  // messages flowing (as a modal window's loop does) with the inputs held still.
  preparing_ = true;
  SetBatchControls({.InputsEnabled = false});
  wchar_t before[512] = {};
  SendMessageW(Control(IDC_STATUS), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(before));
  SetStatusText(ProgramText(TTextId::ConfirmPreparing));
  // Created at the first use and kept for later confirmations.
  if (!confirmQueue_) confirmQueue_ = std::make_unique<TWorkQueue>();
  // The dialog and the two flags are shared with the job, because this function can return while
  // the job is still running; whichever ends last frees them.
  auto dialog = std::make_shared<TConvertConfirmDialog>();
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto stop = std::make_shared<TStopFlag>(false);
  // The job gets its own copies of the items, settings, folders and plan, so it does not read form
  // data that this thread may change. The window thread leaves the dialog's model alone until done
  // is true.
  confirmQueue_->Post([dialog, done, stop, items, settings, referenceFolder, destFolder, work = session_.WorkFolder,
                       plan = model_->NamePlan, hwnd = hwnd_] {
    dialog->Model.Prepare({referenceFolder}, destFolder, items, settings, work, &plan, stop.get());
    // Set before the message is posted. The other way round the loop could wake, still see false
    // and go back to waiting with nothing left to wake it.
    done->store(true);
    PostMessageW(hwnd, WM_NULL, 0, 0);  // wakes the loop below
  });
  bool quit = false;
  MSG msg;
  while (!done->load() && !closed_ && hwnd_) {
    // 0 stands for WM_QUIT and -1 for an error; both end the wait.
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      quit = true;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  preparing_ = false;
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));  // for the program's own loop
  // The wait ended early, through a quit or a closed form. The flag asks the dry run to stop, and
  // no batch starts.
  if (!done->load()) {
    stop->store(true);
    return false;
  }
  // The run can finish just as the form closes. There is then no window left to own the dialog or
  // to take the status text back.
  if (closed_ || !hwnd_) return false;
  SetStatusText(Text(reinterpret_cast<const char16_t*>(before)));
  // The inputs are released before the dialog opens. Being modal it blocks the window anyway, and
  // after a cancel nothing is left locked.
  SetBatchControls({.InputsEnabled = true});
  return dialog->Execute(hwnd_);
}

// Called from Close and EndSession before the session itself is shut down.
void TForm1::SaveView() {
  // The settings dialog keeps the confirm switch in the same file: only the pane's own
  // values are written over what is there now.
  TViewSettings saved = LoadViewSettings(viewPath_);
  saved.PreviewShown = view_.PreviewShown;
  saved.PreviewWidth = view_.PreviewWidth;
  saved.PreviewDark = view_.PreviewDark;
  SaveViewSettings(viewPath_, saved);
}

}  // namespace veltrano::win32
