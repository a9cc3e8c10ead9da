/*
 * Runs the settings dialog, modal or modeless, as a thin layer between its Win32 controls and the
 * models behind it. Start loads the models from the caller's settings and Init fills the controls
 * from the models. After that, control messages go through Handle to OnCommand or OnNotify, which
 * change a model and then refresh the controls that depend on it. Finish(true) copies the edited
 * values into the caller's objects. While code fills the controls, loading_ is raised so that
 * their change notifications are not taken for typing. The pages' background comes from a cached
 * brush that is dropped when the tab control's size, the theme or the colours change.
 */
#include "win32/TForm2.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "desktop/WindowFacts.h"
#include "util/FileUtils.h"
#include "win32/Win32Ids.h"
#include "win32/Win32Text.h"

namespace veltrano::win32 {

namespace {

// Box numbers do not run page by page: 1 to 16 with 33 and 34 lie on the first page, 17 to 32 with
// 35 and 36 on the second, higher ones on the third. Box 20 gives IDC_FORM2_PAGE2, box 34
// IDC_FORM2_PAGE1.
int PageOfEdit(int n) {
  if (n <= 16 || n == 33 || n == 34) return IDC_FORM2_PAGE1;
  if (n <= 32 || n == 35 || n == 36) return IDC_FORM2_PAGE2;
  return IDC_FORM2_PAGE3;
}

// Button 12 is the first page's undo button and stands apart from the run of 3 to 5; its
// counterpart 13 falls to the second page along with 6 to 11.
int PageOfButton(int n) { return n <= 5 || n == 12 ? IDC_FORM2_PAGE1 : IDC_FORM2_PAGE2; }

// The two halves are tested as separate ranges, so the ids of marks 16 and 17 need not be
// adjacent.
bool IsMark(int id) {
  return (id >= IDC_FORM2_MARK(1) && id <= IDC_FORM2_MARK(16)) || (id >= IDC_FORM2_MARK(17) && id <= IDC_FORM2_MARK(32));
}

}  // namespace

// The span points into a function-local static, so it stays valid after the call; the texts are
// looked up once, on the first call.
std::span<const TControlText> Form2TemplateTexts() {
  using enum TTextId;
  static const std::vector<TControlText> texts = [] {
    std::vector<TControlText> t;
    auto add = [&t](int id, TTextId text) { t.push_back({id, ProgramText(text)}); };
    for (int page : {IDC_FORM2_PAGE1, IDC_FORM2_PAGE2}) {
      // The sixteen labels take 2501 to 2516 on the first page but 3502 to 3517 on the second,
      // where 3501 is already the label of the group choice.
      const int first = page == IDC_FORM2_PAGE1 ? 2501 : 3502;  // the digit labels
      for (int i = 0; i < 16; ++i) t.push_back({first + i, FullWidthDigitLabel(i)});
    }
    add(2103, ClearBoxesButton), add(2517, PrefixLabel), add(2518, SuffixLabel), add(2104, Number0To15Button);
    add(2105, Number0ToFButton), add(2519, GroupNoteJwc), add(2520, GroupNoteJww), add(2112, UndoButton);
    add(3501, GroupChoiceLabel), add(3106, ClearBoxesButton), add(3518, PrefixLabel), add(3519, SuffixLabel);
    add(3107, Number0To15Button), add(3108, Number0ToFButton), add(3111, ClearAllLayersButton);
    add(3520, AllLayersLabel), add(3109, Number0To255Button), add(3110, Number00ToFFButton);
    add(3521, LayerNoteJwc), add(3522, LayerNoteJww), add(3113, UndoButton);
    add(IDC_FORM2_CHECK1, SxfColorCheck), add(4501, SxfColorPrefixLabel), add(4502, SxfNumberNote);
    add(IDC_FORM2_CHECK2, SxfLineTypeCheck), add(4503, SxfLineTypePrefixLabel), add(4504, SxfNumberNote);
    add(IDC_FORM2_CHECK3, UnicodeCheck), add(IDC_FORM2_LABEL47, UnicodeNote), add(IDOK, OkButton);
    add(IDCANCEL, CancelButton);
    add(1401, SetRowLabel), add(IDC_FORM2_SETLOAD, SetLoadButton), add(IDC_FORM2_SETSAVE, SetSaveButton);
    add(IDC_FORM2_SETREMOVE, SetRemoveButton), add(IDC_FORM2_SETDRAWING, SetFromDrawingButton);
    add(IDC_FORM2_SETCSVIN, SetCsvInButton), add(IDC_FORM2_SETCSVOUT, SetCsvOutButton);
    add(IDC_FORM2_KEEPEMPTY, KeepEmptyCheck), add(IDC_FORM2_CONFIRM, ConfirmBeforeConvertCheck);
    add(IDC_FORM2_BACKUPSLABEL, BackupGenerationsLabel), add(IDC_FORM2_BACKUPSNOTE, BackupGenerationsNote);
    add(IDC_FORM2_RULESON, RulesOnCheck), add(IDC_FORM2_RULEADD, RulesAddButton);
    add(IDC_FORM2_RULEDELETE, RulesDeleteButton), add(IDC_FORM2_RULEUP, RulesUpButton);
    add(IDC_FORM2_RULEDOWN, RulesDownButton);
    return t;
  }();
  return texts;
}

// Must run before the window is created, because WM_INITDIALOG fills the controls from what is set
// here. The three references are kept as pointers for Finish, so the caller's objects must live as
// long as the dialog. FormShow comes before Sets is built on the same Model.
void TForm2::Start(TConvertSettings& settings, TNameOptions& options, TViewSettings& view, const Text& setsFolder) {
  settings_ = &settings;
  options_ = &options;
  view_ = &view;
  accepted_ = false;
  Model.FormShow(settings);
  Sets = std::make_unique<TNameSetsModel>(*this, Model, setsFolder);
  if (!setsFolder.empty()) {
    Sets->Refresh();
    Sets->SelectSetInEffect();
  }
  // The rules are edited in a copy, like keepEmpty_ and confirm_, so a cancelled dialog leaves the
  // caller's options as they were. The first row starts selected; -1 stands for no row.
  Rules = {options.Rules, options.RulesOn, options.Rules.empty() ? -1 : 0};
  keepEmpty_ = options.KeepEmpty;
  confirm_ = view.ConfirmBeforeConvert;
}

// Returns whether the dialog was accepted, with position updated to where the window stood when it
// closed.
bool TForm2::Execute(HWND owner, TConvertSettings& settings, TNameOptions& options, TViewSettings& view,
                     const Text& setsFolder, POINT& position) {
  modal_ = true;
  Start(settings, options, view, setsFolder);
  // The position is applied once the dialog exists (WM_INITDIALOG reads it back).
  position_ = position;
  // Blocks until Finish calls EndDialog. If the dialog cannot be created, accepted_ is still false
  // from Start and position comes back unchanged.
  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_FORM2), owner, DialogProc,
                  reinterpret_cast<LPARAM>(this));
  position = position_;
  Model.FormClose();
  // These point at the caller's objects, which need not outlive this call.
  settings_ = nullptr;
  options_ = nullptr;
  view_ = nullptr;
  return accepted_;
}

// For callers with settings alone: the options and the view are reset members, so what Finish
// writes to them stays inside this object.
HWND TForm2::Create(HWND owner, TConvertSettings& settings) {
  ownOptions_ = {};
  ownView_ = {};
  return Create(owner, settings, ownOptions_, ownView_, Text());
}

// The modeless form returns at once while the dialog lives on, so settings, options and view must
// outlast the window. Finish then closes it with DestroyWindow, and the window keeps the place it
// was created at, since Handle centres the modal form alone.
HWND TForm2::Create(HWND owner, TConvertSettings& settings, TNameOptions& options, TViewSettings& view,
                    const Text& setsFolder) {
  modal_ = false;
  Start(settings, options, view, setsFolder);
  return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_FORM2), owner, DialogProc,
                            reinterpret_cast<LPARAM>(this));
}

// Without an owner, or when a rectangle cannot be read, the dialog goes to position_ instead.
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
  // Half of what the owner's width leaves over goes on each side: an owner from 100 to 1100 and a
  // dialog 600 wide give left = (100 + 1100 - 600) / 2 = 300.
  const int left = (frame.left + frame.right - width) / 2, top = (frame.top + frame.bottom - height) / 2;
  MONITORINFO monitor{};
  // GetMonitorInfoW fails unless cbSize is set first; on failure PlaceOnScreens gets an empty list
  // of work areas.
  monitor.cbSize = sizeof(monitor);
  std::vector<TScreenRect> work;
  if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor))
    work.push_back({monitor.rcWork.left, monitor.rcWork.top, monitor.rcWork.right, monitor.rcWork.bottom});
  const TScreenRect placed = PlaceOnScreens({left, top, left + width, top + height}, work);
  SetWindowPos(hwnd_, nullptr, placed.Left, placed.Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// The second button is the default, so pressing Enter without reading answers No.
bool TForm2::AskYesNo(const Text& question) {
  return MessageBoxW(hwnd_, W(question), Wide(TTextId::SettingsTitle).c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void TForm2::ShowMessage(const Text& message) {
  MessageBoxW(hwnd_, W(message), Wide(TTextId::SettingsTitle).c_str(), MB_OK);
}

namespace {

// The key and title of a set to save: a small dialog built in memory, so that it needs no
// template of its own.
struct TKeyTitle {
  Text Key, Title;
};

// The TKeyTitle behind DWLP_USER belongs to AskKeyAndTitle, whose stack frame stays alive while
// the modal dialog runs. Messages that arrive before WM_INITDIALOG find a null answer and fall
// through to FALSE without touching it.
INT_PTR CALLBACK KeyTitleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* answer = reinterpret_cast<TKeyTitle*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
      answer = reinterpret_cast<TKeyTitle*>(lParam);
      HFONT font = WindowFont(WindowDpi(hwnd));
      const int dpi = WindowDpi(hwnd);
      // Positions and sizes are given for 96 dpi and scaled here to the window's resolution. The
      // id travels in the menu argument, as it does for any child window; -1 marks labels that are
      // never looked up.
      auto make = [&](const wchar_t* cls, const Text& text, DWORD style, int id, int x, int y, int w, int h) {
        HWND c = CreateWindowExW(std::wstring(cls) == L"EDIT" ? WS_EX_CLIENTEDGE : 0, cls, W(text), WS_CHILD | WS_VISIBLE | style,
                                 Scaled(x, dpi), Scaled(y, dpi), Scaled(w, dpi), Scaled(h, dpi), hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      };
      make(L"STATIC", ProgramText(TTextId::SetKeyPrompt), SS_CENTERIMAGE, -1, 10, 12, 130, 22);
      make(L"EDIT", answer->Key, WS_TABSTOP | ES_AUTOHSCROLL, 101, 140, 12, 220, 22);
      make(L"STATIC", ProgramText(TTextId::SetTitlePrompt), SS_CENTERIMAGE, -1, 10, 42, 130, 22);
      make(L"EDIT", answer->Title, WS_TABSTOP | ES_AUTOHSCROLL, 102, 140, 42, 220, 22);
      make(L"BUTTON", ProgramText(TTextId::OkButton), WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 180, 78, 86, 26);
      make(L"BUTTON", ProgramText(TTextId::CancelButton), WS_TABSTOP, IDCANCEL, 274, 78, 86, 26);
      SetWindowTextW(hwnd, Wide(TTextId::SetSaveButton).c_str());
      // This is the client area, which AdjustWindowRectEx widens by the caption and frame. The
      // buttons end at 274 + 86 = 360 across and 78 + 26 = 104 down, which leaves margins of 12
      // and 10.
      RECT r{0, 0, Scaled(372, dpi), Scaled(114, dpi)};
      AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
      SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
      SetFocus(GetDlgItem(hwnd, 101));
      // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move
      // the focus to a control of its own choice.
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // The boxes must be read before the dialog ends, because their windows go with it.
        answer->Key = WindowText(GetDlgItem(hwnd, 101));
        answer->Title = WindowText(GetDlgItem(hwnd, 102));
        EndDialog(hwnd, IDOK);
        return TRUE;
      }
      // Esc and the caption's close button arrive here too, since the dialog manager turns them
      // into IDCANCEL. The answer is left unread.
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(hwnd, IDCANCEL);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// key and title serve as the initial texts and are overwritten only after OK; on cancel or failure
// they keep their values. KeyTitleHook replaces the dialog altogether.
bool TForm2::AskKeyAndTitle(Text& key, Text& title) {
  if (KeyTitleHook) return KeyTitleHook(key, title);
  // An empty template: a caption and a frame; the controls come in WM_INITDIALOG.
  struct alignas(4) {
    // Windows reads the menu, class and caption straight after the header. Three zero words mean
    // no menu, the standard dialog class and an empty caption. The header must start on a 4-byte
    // boundary, hence the alignas, and its zero control count means that no item templates follow.
    DLGTEMPLATE head;
    WORD menu, cls, caption;
  } templ{};
  templ.head.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  TKeyTitle answer{key, title};
  if (DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &templ.head, hwnd_, KeyTitleProc,
                              reinterpret_cast<LPARAM>(&answer)) != IDOK)
    return false;
  key = answer.Key;
  title = answer.Title;
  return true;
}

// kind is 0 for opening a drawing, 1 for opening a CSV file and 2 for saving one. path changes
// only when a file was chosen; cancelling and failing both return false.
bool TForm2::Pick(int kind, Text& path) {
  if (PickerHook) return PickerHook(kind, path);
  // The filter's two parts, each ending with a nul, and a nul after the last.
  const Text shown = ProgramText(kind == 0 ? TTextId::DrawingFilter : TTextId::CsvFilter);
  const Text patterns = kind == 0 ? Text(u"*.jww;*.jwc") : Text(u"*.csv");
  Text filter = shown + Text(1, u'\0') + patterns + Text(1, u'\0');
  // The buffer also supplies the initial file name, so it has to start with a nul. It is large
  // enough for long paths, where MAX_PATH would make the dialog fail.
  std::vector<wchar_t> file(32768, L'\0');
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = hwnd_;
  ofn.lpstrFilter = W(filter);
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  // Saving appends "csv" to a name typed without an extension and asks before overwriting; opening
  // insists on an existing file instead.
  ofn.lpstrDefExt = kind == 2 ? L"csv" : nullptr;
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | (kind == 2 ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
  if (!(kind == 2 ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn))) return false;
  path = Text(reinterpret_cast<const char16_t*>(file.data()));
  return true;
}

bool TForm2::PickDrawing(Text& path) { return Pick(0, path); }
bool TForm2::PickCsvToOpen(Text& path) { return Pick(1, path); }
bool TForm2::PickCsvToSave(Text& path) { return Pick(2, path); }

// The combo box's index serves as the index into Sets->Sets(), here and when OnCommand stores the
// choice, so the list must keep the order in which it is filled.
void TForm2::LoadSets() {
  HWND list = GetDlgItem(hwnd_, IDC_FORM2_SETLIST);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  if (!Sets) return;
  for (const TNameSetEntry& set : Sets->Sets()) SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(set.Title())));
  // A Selected of -1 clears the choice, and the cue text set in Init shows instead. CB_SETCURSEL
  // sends no CBN_SELCHANGE, so this needs no loading_ guard.
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(Sets->Selected), 0);
}

// Marks the 32 name boxes on show, but the two totals are counted from the complete faults, so
// they may include layers of a group that is not displayed.
void TForm2::ShowFaults() {
  if (!Sets) return;
  const TNameFaults faults = Sets->Faults();
  for (int n = 1; n <= 32; ++n) {
    const bool group = n <= 16;
    // Groups use slots 0 to 15 directly. The layer boxes show the sixteen layers of the group
    // chosen in Model.cb1: with cb1 = 2, box 20 is slot 2 * 16 + 20 - 17 = 35.
    const std::size_t slot = group ? static_cast<std::size_t>(n - 1) : static_cast<std::size_t>(Model.cb1 * 16 + n - 17);
    Text mark;
    // A name can be duplicate and too long at once; its mark then carries both texts.
    if (group ? faults.GroupDuplicate[slot] : faults.LayerDuplicate[slot]) mark += ProgramText(TTextId::NameDuplicateMarker);
    if (group ? faults.GroupTooLong[slot] : faults.LayerTooLong[slot]) mark += ProgramText(TTextId::NameTooLongMarker);
    SetText(GetDlgItem(hwnd_, IDC_FORM2_MARK(n)), mark);
  }
  const TNameFaultCounts counts = CountNameFaults(faults);
  auto text = [](int duplicates, int tooLong) {
    return ProgramText(TTextId::NameFaultCounts, TLanguage::Japanese, {IntToText(duplicates), IntToText(tooLong)});
  };
  SetText(GetDlgItem(hwnd_, IDC_FORM2_FAULTS1), text(counts.GroupDuplicates, counts.GroupsTooLong));
  SetText(GetDlgItem(hwnd_, IDC_FORM2_FAULTS2), text(counts.LayerDuplicates, counts.LayersTooLong));
}

// Rebuilds the whole list from Rules, then the edit boxes and the fault line below it. Emptying
// the list and selecting a row send LVN_ITEMCHANGED, which without loading_ would reach OnNotify
// and change Rules.Selected halfway through.
void TForm2::LoadRules() {
  HWND list = GetDlgItem(hwnd_, IDC_FORM2_RULES);
  loading_ = true;
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  for (int row = 0; row < static_cast<int>(Rules.Rules.size()); ++row) {
    const TRenameRule& rule = Rules.Rules[static_cast<std::size_t>(row)];
    // The label needs a variable of its own because item.pszText points into it until the insert
    // message has been handled.
    Text scope = RuleScopeLabel(rule.Scope);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<wchar_t*>(W(scope));
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    const Text* cells[] = {&rule.From, &rule.To};
    for (int c = 0; c < 2; ++c) {
      LVITEMW sub{};
      sub.iSubItem = c + 1;
      sub.pszText = const_cast<wchar_t*>(W(*cells[c]));
      SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
    }
  }
  // Emptying the list has also lost its selection, so the model's is put back and scrolled into
  // view.
  if (Rules.Selected >= 0) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(Rules.Selected), reinterpret_cast<LPARAM>(&state));
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(Rules.Selected), FALSE);
  }
  CheckDlgButton(hwnd_, IDC_FORM2_RULESON, Rules.On ? BST_CHECKED : BST_UNCHECKED);
  // Lowered before LoadRuleBoxes, which raises and lowers the flag itself. The flag does not nest:
  // a call to LoadRuleBoxes inside a guarded stretch would end the guard early.
  loading_ = false;
  LoadRuleBoxes();
  ShowRuleFaults();
}

// Shows the selected rule in the boxes below the list. With no valid selection it shows a default
// rule and disables the boxes, so there is nothing to type into without a row to receive it.
void TForm2::LoadRuleBoxes() {
  const bool any = Rules.Selected >= 0 && Rules.Selected < static_cast<int>(Rules.Rules.size());
  loading_ = true;
  const TRenameRule rule = any ? Rules.Rules[static_cast<std::size_t>(Rules.Selected)] : TRenameRule{};
  SendDlgItemMessageW(hwnd_, IDC_FORM2_RULESCOPE, CB_SETCURSEL,
                      static_cast<WPARAM>(RuleScopeChoice(rule.Scope)), 0);
  SetText(GetDlgItem(hwnd_, IDC_FORM2_RULEFROM), rule.From);
  SetText(GetDlgItem(hwnd_, IDC_FORM2_RULETO), rule.To);
  for (int id : {IDC_FORM2_RULESCOPE, IDC_FORM2_RULEFROM, IDC_FORM2_RULETO}) EnableWindow(GetDlgItem(hwnd_, id), any);
  loading_ = false;
}

// The fault of the rules file comes first, then those of the rows, parted by a full-width space.
void TForm2::ShowRuleFaults() {
  Text text = RulesFileFault;
  for (const auto& [row, fault] : Rules.Faults()) {
    if (!text.empty()) text += u"　";
    // Rows count from 0 in the model and from 1 for the user, so a fault in row 0 is reported as
    // row 1.
    text += ProgramText(TTextId::RulesRowFault, TLanguage::Japanese, {IntToText(row + 1), ProgramText(fault)});
  }
  SetText(GetDlgItem(hwnd_, IDC_FORM2_RULEFAULTS), text);
}

HWND TForm2::EditWindow(int n) const { return GetDlgItem(hwnd_, IDC_FORM2_EDIT(PageOfEdit(n), n)); }

// WM_INITDIALOG brings the object in lParam and later messages take it from DWLP_USER. Messages
// sent before WM_INITDIALOG find no object and get FALSE, the default handling.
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

// Runs once per window, before it is shown. The order matters: fonts come before FitBoxes, which
// measures them, the lists' columns and choices before LoadSets, LoadRules and Load, which select
// among them, and ShowPage last, to hide the controls of the other pages.
void TForm2::Init() {
  HFONT font = WindowFont(WindowDpi(hwnd_));
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SetChildFonts(hwnd_, font);
  HWND tabs = GetDlgItem(hwnd_, IDC_FORM2_TABS);
  const TTextId captions[] = {TTextId::GroupsPage, TTextId::LayersPage, TTextId::OtherPage, TTextId::RulesPage};
  for (int i = 0; i < 4; ++i) {
    std::wstring caption = Wide(captions[i]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  // The tab control is drawn under the pages' controls.
  SetWindowPos(tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  FitBoxes();
  for (int n = 1; n <= kForm2EditCount; ++n) SendMessageW(EditWindow(n), EM_SETLIMITTEXT, Form2BoxLength(n), 0);
  HWND scopes = GetDlgItem(hwnd_, IDC_FORM2_RULESCOPE);
  // The index in this list is an index into kRuleScopeChoices, which RuleScopeChanged relies on.
  for (const TRuleScope scope : kRuleScopeChoices) SendMessageW(scopes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(RuleScopeLabel(scope))));
  for (int id : {IDC_FORM2_RULEFROM, IDC_FORM2_RULETO}) SendDlgItemMessageW(hwnd_, id, EM_SETLIMITTEXT, kRulePatternLimit, 0);
  SetText(GetDlgItem(hwnd_, IDC_FORM2_RULENOTE), ProgramText(TTextId::RulesNote));
  HWND backups = GetDlgItem(hwnd_, IDC_FORM2_BACKUPS);
  // Entry 0 stands for one generation, so Load subtracts 1 from the model's number and OnCommand
  // adds it back.
  for (int n = 1; n <= kMaxBackupGenerations; ++n)
    SendMessageW(backups, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(IntToText(n))));
  HWND rules = GetDlgItem(hwnd_, IDC_FORM2_RULES);
  SendMessageW(rules, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  RECT area;
  GetClientRect(rules, &area);
  const TTextId columns[] = {TTextId::RulesScopeColumn, TTextId::RulesFromColumn, TTextId::RulesToColumn};
  for (int c = 0; c < 3; ++c) {
    std::wstring caption = Wide(columns[c]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    // One fifth and twice two fifths, less 2 pixels for each wide column, keep the columns within
    // the list: a client width of 500 gives 100 + 198 + 198 = 496, so no horizontal scroll bar is
    // needed.
    column.cx = c == 0 ? area.right / 5 : area.right * 2 / 5 - 2;
    column.pszText = caption.data();
    SendMessageW(rules, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  // Loading and removing need a set to act on; SetButtonClicked repeats this test after its
  // clicks, which may add or remove the last one.
  for (int id : {IDC_FORM2_SETLOAD, IDC_FORM2_SETREMOVE}) EnableWindow(GetDlgItem(hwnd_, id), Sets && !Sets->Sets().empty());
  // Shown while no set is chosen.
  SendDlgItemMessageW(hwnd_, IDC_FORM2_SETLIST, CB_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(Wide(TTextId::SetNoneInEffect).c_str()));
  CheckDlgButton(hwnd_, IDC_FORM2_KEEPEMPTY, keepEmpty_ ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hwnd_, IDC_FORM2_CONFIRM, confirm_ ? BST_CHECKED : BST_UNCHECKED);
  LoadSets();
  LoadRules();
  Load();
  ShowPage(Model.PageIndex);
}

// Single-line boxes as high as their font's line with a pixel above and below it (an edit
// control starts its line at the top of its client area, below such a pixel), each on the
// middle of its row in the template; the labels beside them are centred on the same rows.
// The template's dialog units come from its own font, which need not be the one shown.
void TForm2::FitBoxes() {
  RECT row{0, 0, 0, 12};  // the template's rows of boxes and labels
  // Turns the 12 dialog units into pixels. Combo boxes are centred on this height without being
  // resized: one 24 pixels high in a row of 20 moves up by 2.
  MapDialogRect(hwnd_, &row);
  HDC dc = GetDC(hwnd_);
  for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    RECT frame, client;
    GetWindowRect(child, &frame);
    GetClientRect(child, &client);
    // SetWindowPos places a child in its parent's client coordinates, while GetWindowRect answers
    // in screen coordinates.
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&frame), 2);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    if (lstrcmpiW(name, WC_EDITW) == 0 && !(GetWindowLongW(child, GWL_STYLE) & ES_MULTILINE)) {
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(child, WM_GETFONT, 0, 0)));
      TEXTMETRICW metrics{};
      GetTextMetricsW(dc, &metrics);
      SelectObject(dc, old);
      // height - client.bottom is what the borders take. A box 24 high with a client area of 20
      // and a font line of 16 becomes 4 + 16 + 2 = 22 high and moves down by (24 - 22) / 2 = 1.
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

// The result belongs to the dialog or to the system, so callers must not delete it, and it holds
// only until the next DropPageBrush. A tab control without an area gets the plain face colour,
// which is not cached.
HBRUSH TForm2::PageBrush() {
  HWND tabs = GetDlgItem(hwnd_, IDC_FORM2_TABS);
  RECT r;
  GetClientRect(tabs, &r);
  if (r.right <= 0 || r.bottom <= 0) return GetSysColorBrush(COLOR_BTNFACE);
  if (pageBrush_ && r.right == pageBrushSize_.cx && r.bottom == pageBrushSize_.cy) return pageBrush_;
  DropPageBrush();
  HDC screen = GetDC(tabs);
  HDC dc = CreateCompatibleDC(screen);
  // The bitmap is made compatible with the screen's DC, because a fresh memory DC holds a
  // monochrome bitmap and would yield one without colours.
  pageBitmap_ = CreateCompatibleBitmap(screen, r.right, r.bottom);
  ReleaseDC(tabs, screen);
  HGDIOBJ old = SelectObject(dc, pageBitmap_);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  // A themed tab control fetches its background through WM_ERASEBKGND to the dialog.
  // OnEraseBackground would then call PageBrush again before the brush exists, and so on without
  // end; the flag makes it paint the face colour alone.
  takingPage_ = true;  // the tab control may ask the dialog for what lies under it
  SendMessageW(tabs, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_ERASEBKGND | PRF_CLIENT);
  takingPage_ = false;
  // The bitmap has to leave the DC before the DC is deleted and before a brush is made from it.
  SelectObject(dc, old);
  DeleteDC(dc);
  pageBrush_ = CreatePatternBrush(pageBitmap_);
  pageBrushSize_ = {r.right, r.bottom};
  return pageBrush_;
}

// The brush's origin in `dc`, which draws in `drawn`'s client area, on the tab control's corner.
void TForm2::AlignPageBrush(HDC dc, HWND drawn) const {
  // With the tab control at (10, 10) in the dialog and a label at (50, 40), the corner is (-40,
  // -30) in the label, so the label's first pixel shows the brush's pixel (40, 30).
  POINT corner{0, 0};
  MapWindowPoints(GetDlgItem(hwnd_, IDC_FORM2_TABS), drawn, &corner, 1);
  // Brush origins are in device units, and a DC lent for drawing a control's background may have
  // its own shifted origin.
  LPtoDP(dc, &corner, 1);
  SetBrushOrgEx(dc, corner.x, corner.y, nullptr);
}

// Resetting the handles and the size makes repeated calls harmless and forces the next PageBrush
// to build anew.
void TForm2::DropPageBrush() {
  if (pageBrush_) DeleteObject(pageBrush_);
  if (pageBitmap_) DeleteObject(pageBitmap_);
  pageBrush_ = nullptr;
  pageBitmap_ = nullptr;
  pageBrushSize_ = {};
}

// Copies Model into the controls, after opening and after model calls that may change many boxes.
// Setting an edit's text sends EN_CHANGE, which without loading_ would go back into Model.Type as
// if typed. The rules page has its own LoadRules.
void TForm2::Load() {
  loading_ = true;
  for (int n = 1; n <= kForm2EditCount; ++n) SetText(EditWindow(n), Model.Edit(n));
  CheckDlgButton(hwnd_, IDC_FORM2_CHECK1, Model.CheckBox1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hwnd_, IDC_FORM2_CHECK2, Model.CheckBox2 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hwnd_, IDC_FORM2_CHECK3, Model.CheckBox3 ? BST_CHECKED : BST_UNCHECKED);
  SendDlgItemMessageW(hwnd_, IDC_FORM2_BACKUPS, CB_SETCURSEL, static_cast<WPARAM>(Model.BackupGenerations - 1), 0);
  ShowGroupChoices();
  loading_ = false;
  ShowFaults();
  ShowUndo();
}

// Refilled as a whole, because the entries depend on the group names being edited; emptying the
// list drops the choice, so cb1 is selected again.
void TForm2::ShowGroupChoices() {
  HWND combo = GetDlgItem(hwnd_, IDC_FORM2_COMBO);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (int g = 0; g < 16; ++g) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(Model.GroupChoice(g))));
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(Model.cb1), 0);
}

// Groups and layers are undone separately: CanUndo(0) governs the first page's button, CanUndo(1)
// the second's.
void TForm2::ShowUndo() {
  EnableWindow(GetDlgItem(hwnd_, IDC_FORM2_BUTTON(IDC_FORM2_PAGE1, 12)), Model.CanUndo(0));
  EnableWindow(GetDlgItem(hwnd_, IDC_FORM2_BUTTON(IDC_FORM2_PAGE2, 13)), Model.CanUndo(1));
}

// Stores the page in Model.PageIndex as well, which is what Init reads to choose the first page.
// TCM_SETCURSEL sends no TCN_SELCHANGE, so the call from OnNotify does not come back here.
void TForm2::ShowPage(int page) {
  Model.PageIndex = page;
  SendDlgItemMessageW(hwnd_, IDC_FORM2_TABS, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
  // Each page owns a block of 1000 ids starting at its base, so a new control must take its id
  // from the block of its page.
  const int first = IDC_FORM2_PAGE1 + page * 1000;
  for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    // Controls outside the pages' blocks are left alone and stay visible whichever tab is chosen.
    if (id < IDC_FORM2_PAGE1 || id >= IDC_FORM2_PAGE_END) continue;
    ShowWindow(child, id >= first && id < first + 1000 ? SW_SHOW : SW_HIDE);
  }
}

// The single way out for OK, Cancel and the close button. OK writes the edited state into the
// caller's objects, while Cancel leaves the options and the view untouched and tells Model through
// Button2Click.
void TForm2::Finish(bool ok) {
  if (ok && settings_) Model.Button1Click(*settings_);
  if (ok && options_) {
    options_->Rules = Rules.Rules;
    options_->RulesOn = Rules.On;
    options_->KeepEmpty = keepEmpty_;
  }
  if (ok && view_) view_->ConfirmBeforeConvert = confirm_;
  if (!ok) Model.Button2Click();
  accepted_ = ok;
  // The place has to be read while the window still exists; Execute hands it to its caller.
  RECT r;
  GetWindowRect(hwnd_, &r);
  position_ = {r.left, r.top};
  // A modal dialog must end through EndDialog so that DialogBoxParamW returns, a modeless one
  // through DestroyWindow. The latter runs WM_DESTROY before returning, which clears hwnd_, so
  // nothing after this may use the window.
  if (modal_) EndDialog(hwnd_, ok ? IDOK : IDCANCEL);
  else DestroyWindow(hwnd_);
}

INT_PTR TForm2::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Init();
      if (modal_) CentreOnOwner();
      // Box 17 is the first layer name and 37 the first box beyond the two name pages. Returning
      // FALSE below keeps the focus set here.
      SetFocus(EditWindow(Model.PageIndex == 1 ? 17 : Model.PageIndex == 2 ? 37 : 1));
      return FALSE;
    case WM_NOTIFY:
      OnNotify(reinterpret_cast<NMHDR*>(lParam));
      return TRUE;
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    case WM_CTLCOLORSTATIC:  // labels, check boxes
    case WM_CTLCOLORBTN:     // the corners of push buttons without themes
      // The WM_CTLCOLOR messages are among the few whose answer, the brush, a dialog procedure
      // returns directly instead of through DWLP_MSGRESULT.
      return OnControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_ERASEBKGND:
      OnEraseBackground(reinterpret_cast<HDC>(wParam));
      return TRUE;
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
    case WM_DPICHANGED:
      // The brush is cached by size alone, so it would keep old colours after a change of theme.
      // FALSE lets the default handling go on.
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

void TForm2::OnNotify(NMHDR* header) {
  if (header->idFrom == IDC_FORM2_TABS && header->code == TCN_SELCHANGE)
    ShowPage(static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
  if (header->idFrom == IDC_FORM2_RULES && header->code == LVN_ITEMCHANGED && !loading_) {
    const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
    // A change of row sends one notification for the row that loses the selection and one for the
    // row that gains it; only the latter counts. Clicking empty space therefore leaves the last
    // rule in the boxes.
    if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED)) {
      Rules.Selected = change->iItem;
      LoadRuleBoxes();
    }
  }
}

// Returns whether the message was dealt with; false leaves it to the default handling.
bool TForm2::OnCommand(int id, int code, HWND control) {
  if (id == IDOK || id == IDCANCEL) {
    Finish(id == IDOK);
    return true;
  }
  if ((id == IDC_FORM2_RULEFROM || id == IDC_FORM2_RULETO) && code == EN_CHANGE) {
    RuleTextChanged(id == IDC_FORM2_RULEFROM, control);
    return true;
  }
  if (id == IDC_FORM2_RULESCOPE && code == CBN_SELCHANGE) {
    RuleScopeChanged(static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0)));
    return true;
  }
  if (id == IDC_FORM2_SETLIST && code == CBN_SELCHANGE) {
    // Choosing an entry only records it; the names change when the load button calls LoadClick.
    if (Sets) Sets->Selected = static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
    return true;
  }
  // A box's number is the last three digits of its id, so id % 1000 < 100 admits boxes while a
  // label such as 2501 (501) or a button such as 2103 (103) fails.
  if (id > IDC_FORM2_PAGE1 && id < IDC_FORM2_PAGE4 && (id % 1000) < 100 && code == EN_CHANGE) {
    if (!loading_) {
      const int n = id % 1000;
      Model.Type(n, WindowText(control));
      // Only what depends on the typed box is refreshed: faults for names, the group list for
      // group names, and undo. A full Load would reset the text under the user's caret.
      if (n <= 32) ShowFaults();
      if (n <= 16) ShowGroupChoices();
      ShowUndo();
    }
    return true;
  }
  if (id == IDC_FORM2_BACKUPS && code == CBN_SELCHANGE) {
    const int index = static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
    // CB_GETCURSEL answers -1 when nothing is selected, which would store 0 generations.
    if (index >= 0) Model.BackupGenerations = index + 1;
    return true;
  }
  if (id == IDC_FORM2_COMBO && code == CBN_SELCHANGE) {
    Model.ComboBox1Click(static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0)));
    // Another group means other names in boxes 17 to 32 and other marks beside them.
    Load();
    return true;
  }
  if (code != BN_CLICKED) return false;
  // Each helper returns true for an id of its own, so the first match ends the chain.
  if (!CheckClicked(id) && !RuleButtonClicked(id) && !SetButtonClicked(id)) PageButtonClicked(id);
  return true;
}

// Keeps rule, list cell and fault line in step with the typing. It returns early while
// LoadRuleBoxes fills the boxes, or when no valid row is selected.
void TForm2::RuleTextChanged(bool from, HWND box) {
  if (loading_ || Rules.Selected < 0 || Rules.Selected >= static_cast<int>(Rules.Rules.size())) return;
  TRenameRule& rule = Rules.Rules[static_cast<std::size_t>(Rules.Selected)];
  Text& cell = from ? rule.From : rule.To;
  cell = WindowText(box);
  LVITEMW sub{};
  sub.iSubItem = from ? 1 : 2;
  sub.pszText = const_cast<wchar_t*>(W(cell));
  // Only the one cell is rewritten. LoadRules would also refill the box being typed in and throw
  // its caret to the start.
  SendDlgItemMessageW(hwnd_, IDC_FORM2_RULES, LVM_SETITEMTEXTW, static_cast<WPARAM>(Rules.Selected), reinterpret_cast<LPARAM>(&sub));
  ShowRuleFaults();
}

// The bound of 3 guards the index into kRuleScopeChoices and, with index >= 0, turns away the -1
// of an empty choice. No caret is at stake here, so the whole list is reloaded.
void TForm2::RuleScopeChanged(int index) {
  if (index >= 0 && index < 3 && Rules.Selected >= 0 && Rules.Selected < static_cast<int>(Rules.Rules.size())) {
    Rules.Rules[static_cast<std::size_t>(Rules.Selected)].Scope = kRuleScopeChoices[index];
    LoadRules();
  }
}

bool TForm2::CheckClicked(int id) {
  bool* flag = id == IDC_FORM2_CHECK1      ? &Model.CheckBox1
               : id == IDC_FORM2_CHECK2    ? &Model.CheckBox2
               : id == IDC_FORM2_CHECK3    ? &Model.CheckBox3
               : id == IDC_FORM2_KEEPEMPTY ? &keepEmpty_
               : id == IDC_FORM2_CONFIRM   ? &confirm_
               : id == IDC_FORM2_RULESON   ? &Rules.On
                                           : nullptr;
  // The flag takes the state that the box shows instead of being flipped, so the two cannot drift
  // apart.
  if (flag) *flag = IsDlgButtonChecked(hwnd_, id) == BST_CHECKED;
  return flag != nullptr;
}

// Picks the model's method by button; the model changes Rules and its selection, and LoadRules
// shows both.
bool TForm2::RuleButtonClicked(int id) {
  void (TRulesPageModel::*rule)() = id == IDC_FORM2_RULEADD      ? &TRulesPageModel::Add
                                    : id == IDC_FORM2_RULEDELETE ? &TRulesPageModel::Delete
                                    : id == IDC_FORM2_RULEUP     ? &TRulesPageModel::MoveUp
                                    : id == IDC_FORM2_RULEDOWN   ? &TRulesPageModel::MoveDown
                                                                 : nullptr;
  if (!rule) return false;
  (Rules.*rule)();
  LoadRules();
  // This comes after LoadRules, which enables the box when a row is selected; a disabled window
  // should not be given the focus.
  if (id == IDC_FORM2_RULEADD) SetFocus(GetDlgItem(hwnd_, IDC_FORM2_RULEFROM));
  return true;
}

// The method's result is not used: the set list and the name boxes are reloaded whether or not the
// click changed anything, and also after a cancelled picker.
bool TForm2::SetButtonClicked(int id) {
  bool (TNameSetsModel::*set)() = id == IDC_FORM2_SETLOAD      ? &TNameSetsModel::LoadClick
                                  : id == IDC_FORM2_SETSAVE    ? &TNameSetsModel::SaveClick
                                  : id == IDC_FORM2_SETREMOVE  ? &TNameSetsModel::RemoveClick
                                  : id == IDC_FORM2_SETDRAWING ? &TNameSetsModel::FromDrawingClick
                                  : id == IDC_FORM2_SETCSVIN   ? &TNameSetsModel::CsvInClick
                                  : id == IDC_FORM2_SETCSVOUT  ? &TNameSetsModel::CsvOutClick
                                                               : nullptr;
  if (!set) return false;
  // The id still counts as handled, so it is not passed on to PageButtonClicked.
  if (!Sets) return true;
  ((*Sets).*set)();
  LoadSets();
  for (int b : {IDC_FORM2_SETLOAD, IDC_FORM2_SETREMOVE}) EnableWindow(GetDlgItem(hwnd_, b), !Sets->Sets().empty());
  Load();
  return true;
}

// Button3..Button13 of the group and layer pages.
void TForm2::PageButtonClicked(int id) {
  // Button ids carry 100 plus the button's number: 2112 gives 112 - 100 = 12.
  const int n = id % 1000 - 100;
  // Comparing with the id rebuilt from PageOfButton rejects a number that occurs in the block of
  // the wrong page.
  if (id > IDC_FORM2_PAGE1 && id < IDC_FORM2_PAGE3 && n >= 3 && n <= 13 && id == IDC_FORM2_BUTTON(PageOfButton(n), n)) {
    Model.ButtonClick(n);
    Load();
  }
}

INT_PTR TForm2::OnControlColour(HDC dc, HWND control) {
  // FALSE leaves the control its default colours.
  if (!OnPage(control)) return FALSE;
  const int controlId = GetDlgCtrlID(control);
  SetTextColor(dc, IsMark(controlId) || controlId == IDC_FORM2_RULEFAULTS ? RGB(0xC0, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
  // The text is drawn without a background box of its own, so the pattern behind it shows through.
  SetBkMode(dc, TRANSPARENT);
  HBRUSH brush = PageBrush();
  AlignPageBrush(dc, control);
  return reinterpret_cast<INT_PTR>(brush);
}

// Also what themed buttons and check boxes on a page draw behind their rounded parts.
void TForm2::OnEraseBackground(HDC dc) {
  RECT r;
  GetClientRect(hwnd_, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  // While PageBrush is capturing the tab control there is no pattern to paint yet, so the face
  // colour above has to do.
  if (!takingPage_) {
    HWND tabs = GetDlgItem(hwnd_, IDC_FORM2_TABS);
    GetClientRect(tabs, &r);
    MapWindowPoints(tabs, hwnd_, reinterpret_cast<POINT*>(&r), 2);
    HBRUSH brush = PageBrush();
    AlignPageBrush(dc, hwnd_);
    FillRect(dc, &r, brush);
  }
  // For WM_ERASEBKGND the dialog manager takes the answer from DWLP_MSGRESULT; TRUE says that the
  // background is done, so it is not erased again.
  SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, TRUE);
}

}  // namespace veltrano::win32
