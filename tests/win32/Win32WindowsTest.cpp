// The Win32 windows created in this process and driven by their messages, as a user's
// clicks and typing would send them; message boxes are answered through a hook.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "JwwDrawingBytes.h"
#include "JwcFileBuilder.h"
#include "TestKit.h"
#include "desktop/AppSession.h"
#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "names/NameSets.h"
#include "util/FileUtils.h"
#include "util/Platform.h"
#include "win32/TForm1.h"
#include "win32/TBatchReportDialog.h"
#include "win32/TForm2.h"
#include "win32/Win32Ids.h"
#include "win32/Win32Text.h"

using namespace veltrano;
using namespace veltrano::win32;
using namespace veltrano::testkit;

namespace {

struct TBox {
  Text text;
  bool yesNo;
};
std::vector<TBox> gBoxes;
bool gAnswerYes = true;
// Called when a dialog other than a message box opens (the settings dialog, run modally).
std::function<void(HWND)> gOnDialog;

// Answers every message box of this thread as it opens: Yes (or No) to questions, OK to the rest.
LRESULT CALLBACK AnswerBoxes(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wParam);
    wchar_t cls[16] = {};
    GetClassNameW(box, cls, 16);
    HWND textControl = GetDlgItem(box, 0xFFFF);
    if (lstrcmpW(cls, L"#32770") == 0 && textControl) {
      const bool yesNo = GetDlgItem(box, IDYES) != nullptr;
      gBoxes.push_back({WindowText(textControl), yesNo});
      PostMessageW(box, WM_COMMAND, yesNo ? (gAnswerYes ? IDYES : IDNO) : IDOK, 0);
    } else if (lstrcmpW(cls, L"#32770") == 0 && gOnDialog) {
      gOnDialog(box);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Runs the message loop until `done` holds or five seconds pass.
bool PumpUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

Text ItemText(HWND list, int row, int column) {
  wchar_t buffer[512] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 512;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return reinterpret_cast<const char16_t*>(buffer);
}

std::vector<Text> ColumnTexts(HWND list, int column) {
  std::vector<Text> texts;
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int r = 0; r < count; ++r) texts.push_back(ItemText(list, r, column));
  return texts;
}

void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

void Choose(HWND combo, int index) {
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
}

class Win32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    gBoxes.clear();
    gAnswerYes = true;
    gOnDialog = nullptr;
    hook_ = SetWindowsHookExW(WH_CBT, AnswerBoxes, nullptr, GetCurrentThreadId());
  }
  void TearDown() override {
    gOnDialog = nullptr;
    form.reset();
    if (session) session->FreeDocuments();
    session.reset();
    UnhookWindowsHookEx(hook_);
  }
  Text Folder(const std::string& name) const { return dir.File(FromUtf8(name)); }
  std::string Native(const std::string& name) const { return dir.NativeFile(name); }
  void MakeFolder(const std::string& name) const { CreateDirectoryW(W(Folder(name)), nullptr); }

  // Starts the program's session in the test folder and opens the main window.
  void Open() {
    session = std::make_unique<TAppSession>(dir.Path(), true);
    session->Start();
    // "変換の確認" only where a test asks for it; the tests of the batch itself go straight on.
    const Text view = JoinPath(FolderOf(session->SettingsPath), u"veltrano-view.ini");
    if (!IsFile(view)) {
      TViewSettings settings;
      settings.ConfirmBeforeConvert = confirm;
      settings.PreviewDark = false;  // the pane tests look for ink on white
      ASSERT_TRUE(SaveViewSettings(view, settings));
    }
    form = std::make_unique<TForm1>(*session);
    form->OnListingFinished = [this] { ++listings; };
    form->OnBatchFinished = [this] { ++batches; };
    form->FolderPickerHook = [this](const Text& caption, const Text&) {
      pickerCaption = caption;
      return pickerAnswer;
    };
    ShowWindow(form->Handle(), SW_SHOW);
    // The start-up listing (the user's folder at a first start) ends before the test acts,
    // so that its end is not taken for the end of the test's own listing.
    ASSERT_TRUE(PumpUntil([&] { return !form->Model().Listing(); }));
  }
  // Closes as ButtonX does: the state is saved, the window goes.
  void CloseByButtonX() {
    Click(form->Control(IDC_BUTTONX));
    EXPECT_FALSE(IsWindow(form->Handle()));
    form.reset();
    session.reset();
  }
  Text Status() const {
    wchar_t buffer[512] = {};
    SendMessageW(form->Control(IDC_STATUS), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(buffer));
    return reinterpret_cast<const char16_t*>(buffer);
  }
  // Waits for the listing started by the last action.
  void WaitListing(int before) { ASSERT_TRUE(PumpUntil([&] { return listings > before; })); }

  TTempDir dir;
  std::unique_ptr<TAppSession> session;
  std::unique_ptr<TForm1> form;
  int listings = 0, batches = 0;
  bool confirm = false;
  Text pickerCaption, pickerAnswer;
  HHOOK hook_ = nullptr;
};

// The top-level items of the folder tree: their texts and paths, in order.
std::vector<std::pair<Text, Text>> TopItems(TFolderTree& tree) {
  std::vector<std::pair<Text, Text>> items;
  HWND hwnd = tree.Handle();
  for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
       item = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    wchar_t text[MAX_PATH] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT | TVIF_IMAGE;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = MAX_PATH;
    SendMessageW(hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    SendMessageW(hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    items.push_back({reinterpret_cast<const char16_t*>(text), tree.SelectFolder()});
  }
  return items;
}

TEST_F(Win32Test, AFirstStartSelectsTheUsersFolderAmongTheExplorersPlacesAndListsIt) {
  const platform::TUserFolders user = platform::UserFolders();
  ASSERT_FALSE(user.Home.empty());
  WriteFileBytes(NativePath(JoinPath(user.Home, u"veltrano-first-start.txt")), {1});
  Open();
  ASSERT_TRUE(PumpUntil([&] { return listings > 0; }));
  EXPECT_EQ(form->Tree().SelectFolder(), user.Home);
  EXPECT_EQ(WindowText(form->Control(IDC_LABEL1)), u"参照フォルダ：" + user.Home);
  const std::vector<Text> rows = ColumnTexts(form->Control(IDC_LIST), 0);
  EXPECT_NE(std::find(rows.begin(), rows.end(), u"veltrano-first-start.txt"), rows.end());
  RemoveFile(JoinPath(user.Home, u"veltrano-first-start.txt"));
  // The image list is the system's, shared: it must outlive the tree.
  EXPECT_NE(SendMessageW(form->Tree().Handle(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0), 0);

  const std::vector<std::pair<Text, Text>> top = TopItems(form->Tree());
  ASSERT_GE(top.size(), 4u);
  EXPECT_EQ(top[0], std::make_pair(Text(u"デスクトップ"), user.Desktop));
  EXPECT_EQ(top[1], std::make_pair(FileNameOf(user.Home), user.Home));
  EXPECT_EQ(top[2], std::make_pair(Text(u"ドキュメント"), user.Documents));
  wchar_t drives[512];
  const DWORD length = GetLogicalDriveStringsW(511, drives);
  ASSERT_GT(length, 0u);
  std::vector<Text> expected;
  for (const wchar_t* d = drives; *d; d += wcslen(d) + 1) expected.push_back(reinterpret_cast<const char16_t*>(d));
  std::vector<Text> shown;
  for (std::size_t i = 3; i < top.size(); ++i) {
    shown.push_back(top[i].second);
    const Text drive = top[i].second.substr(0, 2);
    EXPECT_EQ(top[i].first.substr(top[i].first.size() - 4), u"(" + drive + u")") << ToUtf8(top[i].first);
  }
  EXPECT_EQ(shown, expected) << "every drive, in order, after the user's places";
}

TEST_F(Win32Test, FirstStartShowsTheDefaultsAndTheStateIsRestoredAtTheNextStart) {
  Open();
  EXPECT_EQ(WindowText(form->Handle()), u"Veltrano Ver.1.10");
  EXPECT_EQ(WindowText(form->Control(IDC_LABEL1)), u"参照フォルダ：" + platform::UserFolders().Home);
  EXPECT_EQ(SendMessageW(form->Control(IDC_COMBO1), CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageW(form->Control(IDC_COMBO1), CB_GETCOUNT, 0, 0), kFileFilterCount);
  EXPECT_EQ(WindowText(form->Control(IDC_EDIT1)), u"");
  EXPECT_EQ(WindowText(form->Control(IDC_BUTTONT)), u"変換 (&T)");
  EXPECT_TRUE(GetWindowLongW(form->Control(IDC_EDIT1), GWL_STYLE) & ES_READONLY);
  HWND list = form->Control(IDC_LIST);
  EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & LVS_OWNERDATA);
  EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT),
            LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);

  MakeFolder("dest");
  pickerAnswer = Folder("dest");
  Click(form->Control(IDC_BUTTON1));
  EXPECT_EQ(pickerCaption, u"変換後のファイルを保存するフォルダを指定して下さい");
  EXPECT_EQ(WindowText(form->Control(IDC_EDIT1)), Folder("dest"));
  Choose(form->Control(IDC_COMBO1), 3);
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, 137);
  MoveWindow(form->Handle(), 40, 50, 700, 540, TRUE);
  const Text settingsPath = session->SettingsPath;
  CloseByButtonX();
  ASSERT_TRUE(GetFileAttributesW(W(settingsPath)) != INVALID_FILE_ATTRIBUTES);

  Open();
  EXPECT_EQ(WindowText(form->Control(IDC_EDIT1)), Folder("dest"));
  EXPECT_EQ(SendMessageW(form->Control(IDC_COMBO1), CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(SendMessageW(form->Control(IDC_LIST), LVM_GETCOLUMNWIDTH, 2, 0), 137);
  RECT r;
  GetWindowRect(form->Handle(), &r);
  EXPECT_EQ(r.right - r.left, 700);
  EXPECT_EQ(r.bottom - r.top, 540);
}

TEST_F(Win32Test, RealDrawingsAreListedWithEachFilterAndSortedByHeaderClicks) {
  VELTRANO_REQUIRE_CORPUS();
  MakeFolder("ref");
  for (const char* name : {"sample.jww", "S12.jws", "jdo.jws"})
    WriteFileBytes(Native(std::string("ref/") + name), ReadFileBytes(CorpusFile(name)));
  WriteFileBytes(Native("ref/plan.jwc"), JwcDrawingOfEveryKind().Build());
  WriteFileBytes(Native("ref/note.txt"), TBytes(12000, 'n'));
  Open();
  HWND list = form->Control(IDC_LIST);
  // The tree's selection is followed: the folder is listed once the timer sees it.
  int before = listings;
  form->Tree().SetSelectFolder(Folder("ref"));
  ASSERT_EQ(form->Tree().SelectFolder(), TFolderTree::Normalized(Folder("ref")));
  WaitListing(before);
  EXPECT_EQ(WindowText(form->Control(IDC_LABEL1)), u"参照フォルダ：" + TFolderTree::Normalized(Folder("ref")));

  struct Case {
    int filter;
    std::vector<Text> names;
  };
  const Case cases[] = {
      {1, {u"S12.jws", u"jdo.jws", u"plan.jwc", u"sample.jww"}},
      {2, {u"sample.jww"}},
      {3, {u"S12.jws", u"jdo.jws"}},
      {4, {u"plan.jwc"}},
      {5, {}},
      {0, {u"S12.jws", u"jdo.jws", u"note.txt", u"plan.jwc", u"sample.jww"}},
  };
  for (const Case& c : cases) {
    before = listings;
    Choose(form->Control(IDC_COMBO1), c.filter);
    WaitListing(before);
    std::vector<Text> names = ColumnTexts(list, 0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.names) << "filter " << c.filter;
    EXPECT_EQ(Status(), u"ファイル検索しました（ファイル数：" + FromUtf8(std::to_string(c.names.size())) + u"）");
  }
  const std::vector<Text> names = ColumnTexts(list, 0);
  const auto row = [&](const Text& name) { return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin()); };
  EXPECT_EQ(ItemText(list, row(u"plan.jwc"), 5), u"DOS");
  EXPECT_FALSE(ItemText(list, row(u"sample.jww"), 5).empty());
  EXPECT_EQ(ItemText(list, row(u"note.txt"), 1), u".txt");

  // Header clicks, as the list reports them to its window.
  const auto clickHeader = [&](int column) {
    NMLISTVIEW nm{};
    nm.hdr = {list, IDC_LIST, LVN_COLUMNCLICK};
    nm.iItem = -1;
    nm.iSubItem = column;
    SendMessageW(form->Handle(), WM_NOTIFY, IDC_LIST, reinterpret_cast<LPARAM>(&nm));
  };
  clickHeader(4);  // first click on a column: descending, sizes by value
  const std::vector<Text> sizes = ColumnTexts(list, 4);
  for (std::size_t r = 1; r < sizes.size(); ++r)
    EXPECT_GE(std::stoll(ToUtf8(sizes[r - 1])), std::stoll(ToUtf8(sizes[r]))) << r;
  clickHeader(0);  // another column: ascending, by name without case
  EXPECT_EQ(ColumnTexts(list, 0), (std::vector<Text>{u"jdo.jws", u"note.txt", u"plan.jwc", u"S12.jws", u"sample.jww"}));
  clickHeader(0);  // the same column again: the other direction
  EXPECT_EQ(ColumnTexts(list, 0), (std::vector<Text>{u"sample.jww", u"S12.jws", u"plan.jwc", u"note.txt", u"jdo.jws"}));
}

TEST_F(Win32Test, ConvertFromButtonTWithItsMessages) {
  MakeFolder("ref");
  MakeFolder("dest");
  WriteFileBytes(Native("ref/a.jww"), SmallDrawing(700));
  WriteFileBytes(Native("ref/b.txt"), {1});
  WriteFileBytes(Native("ref/c.jwc"), JwcDrawingOfEveryKind().Build());
  if (CorpusAvailable()) WriteFileBytes(Native("ref/sample.jww"), ReadFileBytes(CorpusFile("sample.jww")));
  Open();
  int before = listings;
  form->Tree().SetSelectFolder(Folder("ref"));
  ASSERT_EQ(form->Tree().SelectFolder(), TFolderTree::Normalized(Folder("ref")));
  WaitListing(before);
  HWND list = form->Control(IDC_LIST);
  const auto selectAll = [&] {
    LVITEMW state{};
    state.state = state.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  };

  // No destination yet: refused with an error box, the focus on the destination button.
  selectAll();
  Click(form->Control(IDC_BUTTONT));
  PumpUntil([] { return !gBoxes.empty(); });
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0].text, u"保存先フォルダを指示して下さい。");
  EXPECT_EQ(GetFocus(), form->Control(IDC_BUTTON1));

  pickerAnswer = Folder("dest");
  Click(form->Control(IDC_BUTTON1));
  session->Settings.GroupNames[0] = u"平面図";
  session->Settings.LayerNames[1] = u"壁";
  gBoxes.clear();
  Text reportSummary;
  gOnDialog = [&](HWND dialog) {
    reportSummary = WindowText(GetDlgItem(dialog, IDC_REPORT_SUMMARY));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  };
  selectAll();
  Click(form->Control(IDC_BUTTONT));
  EXPECT_FALSE(IsWindowEnabled(form->Control(IDC_BUTTONT)));  // while the batch runs
  ASSERT_TRUE(PumpUntil([&] { return batches == 1; }));
  EXPECT_TRUE(IsWindowEnabled(form->Control(IDC_BUTTONT)));
  const int drawings = CorpusAvailable() ? 3 : 2;
  EXPECT_EQ(Status(), FromUtf8(std::to_string(drawings)) + u"個のファイルを変換しました。");
  EXPECT_TRUE(gBoxes.empty()) << "b.txt goes into the report, not into a box of its own";
  EXPECT_EQ(reportSummary, u"変換：" + FromUtf8(std::to_string(drawings)) + u"　対象外：1　失敗：0　未変換：0　警告：0");
  TJwwData out;
  ASSERT_TRUE(out.FileIn(Folder("dest/a.jww")));
  EXPECT_EQ(out.EntLgrp[0].aStrGLayName, u"平面図");
  EXPECT_EQ(out.EntLay[1].aStrLayName, u"壁");
  EXPECT_EQ(ReadFileBytes(Native("ref/a.jww")), SmallDrawing(700));
  if (CorpusAvailable()) {
    TJwwData real;
    ASSERT_TRUE(real.FileIn(Folder("dest/sample.jww")));
    EXPECT_EQ(real.EntLay[1].aStrLayName, u"壁");
  }
}

TEST_F(Win32Test, SettingsDialogSplitterAndDoubleClickThroughTheMainWindow) {
  MakeFolder("ref");
  WriteFileBytes(Native("ref/a.jww"), SmallDrawing(700));
  Open();
  int before = listings;
  form->Tree().SetSelectFolder(Folder("ref"));
  WaitListing(before);
  HWND list = form->Control(IDC_LIST);
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);

  // A double-click opens the file under the pointer with its program.
  Text opened;
  form->OpenFileHook = [&](const Text& path) { opened = path; };
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  NMITEMACTIVATE activate{};
  activate.hdr = {list, IDC_LIST, static_cast<UINT>(NM_DBLCLK)};
  activate.iItem = 0;
  SendMessageW(form->Handle(), WM_NOTIFY, IDC_LIST, reinterpret_cast<LPARAM>(&activate));
  EXPECT_EQ(opened, IncludeTrailingSeparator(TFolderTree::Normalized(Folder("ref"))) + u"a.jww");

  // The settings dialog runs modally over the window; what OK stores is the session's.
  bool dialogSeen = false;
  gOnDialog = [&](HWND dialog) {
    dialogSeen = true;
    SetText(GetDlgItem(dialog, IDC_FORM2_EDIT(IDC_FORM2_PAGE1, 1)), u"基礎伏図");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  };
  Click(form->Control(IDC_BUTTON2));
  gOnDialog = nullptr;
  EXPECT_TRUE(dialogSeen);
  EXPECT_EQ(session->Settings.GroupNames[0], u"基礎伏図");

  // And Cancel stores nothing.
  gOnDialog = [&](HWND dialog) {
    SetText(GetDlgItem(dialog, IDC_FORM2_EDIT(IDC_FORM2_PAGE1, 1)), u"捨てる");
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  Click(form->Control(IDC_BUTTON2));
  gOnDialog = nullptr;
  EXPECT_EQ(session->Settings.GroupNames[0], u"基礎伏図");

  // The splitter between the tree and the rest, dragged with the mouse.
  const auto treeWidth = [&] {
    RECT r;
    GetWindowRect(form->Control(IDC_TREE), &r);
    return static_cast<int>(r.right - r.left);
  };
  const int x = treeWidth() + 1, y = 200;
  SendMessageW(form->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(form->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(260, y));
  SendMessageW(form->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(260, y));
  EXPECT_EQ(treeWidth(), 260);
  SendMessageW(form->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(300, y));  // released: no longer follows
  EXPECT_EQ(treeWidth(), 260);

  CloseByButtonX();
  Open();
  EXPECT_EQ(treeWidth(), 260);
  EXPECT_EQ(session->Settings.GroupNames[0], u"基礎伏図");
}

// Wine's picker fills its tree bit by bit and does not always reach the folder it is asked
// to start at before a test could press OK, so this test does not ask where it started.
TEST_F(Win32Test, TheSystemsFolderPickerShowsItsCaptionAndOnlyOkChangesTheDestination) {
  MakeFolder("dest");
  Open();
  pickerAnswer = TFolderTree::Normalized(Folder("dest"));  // as the system's picker gives it
  Click(form->Control(IDC_BUTTON1));
  form->FolderPickerHook = nullptr;  // from here on the system's own dialog

  // Cancel keeps the destination.
  std::vector<Text> texts;
  gOnDialog = [&](HWND dialog) {
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM all) -> BOOL {
          reinterpret_cast<std::vector<Text>*>(all)->push_back(WindowText(child));
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  Click(form->Control(IDC_BUTTON1));
  gOnDialog = nullptr;
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"変換後のファイルを保存するフォルダを指定して下さい"), texts.end());
  EXPECT_EQ(WindowText(form->Control(IDC_EDIT1)), pickerAnswer);

  // OK: the folder the dialog gives back becomes the destination.
  gOnDialog = [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDOK, 0); };
  SetText(form->Control(IDC_EDIT1), u"");
  Click(form->Control(IDC_BUTTON1));
  gOnDialog = nullptr;
  const Text chosen = WindowText(form->Control(IDC_EDIT1));
  EXPECT_FALSE(chosen.empty());
  EXPECT_TRUE(IsFolder(chosen)) << ToUtf8(chosen);
}

TEST_F(Win32Test, CancelDuringABatchFinishesTheCurrentFileAndLeavesTheRest) {
  MakeFolder("ref");
  MakeFolder("dest");
  constexpr int kFiles = 300;
  const TBytes drawing = CorpusAvailable() ? ReadFileBytes(CorpusFile("sample.jww")) : SmallDrawing(700);
  for (int i = 0; i < kFiles; ++i) WriteFileBytes(Native("ref/d" + std::to_string(1000 + i) + ".jww"), drawing);
  Open();
  session->Settings.GroupNames[15] = u"G15";  // names to write: no question before the batch
  int before = listings;
  form->Tree().SetSelectFolder(Folder("ref"));
  WaitListing(before);
  pickerAnswer = Folder("dest");
  Click(form->Control(IDC_BUTTON1));
  HWND list = form->Control(IDC_LIST);
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), kFiles);
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));

  Text reportSummary;
  gOnDialog = [&](HWND dialog) {
    reportSummary = WindowText(GetDlgItem(dialog, IDC_REPORT_SUMMARY));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  };
  Click(form->Control(IDC_BUTTONT));
  EXPECT_EQ(Status(), u"変換を開始しています（選択したファイル数：300）…");
  // Progress and Cancel show on the status bar, inside the window, and nothing covers Cancel:
  // the window at its middle is the button itself.
  HWND cancel = form->Control(IDC_CANCEL), progress = form->Control(IDC_PROGRESS);
  EXPECT_TRUE(IsWindowVisible(cancel));
  EXPECT_TRUE(IsWindowVisible(progress));
  RECT frame, button, bar;
  GetWindowRect(form->Handle(), &frame);
  GetWindowRect(cancel, &button);
  GetWindowRect(progress, &bar);
  RECT inside;
  EXPECT_TRUE(IntersectRect(&inside, &frame, &button) && EqualRect(&inside, &button));
  EXPECT_TRUE(IntersectRect(&inside, &frame, &bar) && EqualRect(&inside, &bar));
  EXPECT_FALSE(IntersectRect(&inside, &button, &bar)) << "side by side";
  EXPECT_EQ(WindowFromPoint({(button.left + button.right) / 2, (button.top + button.bottom) / 2}), cancel);
  Click(cancel);
  EXPECT_FALSE(IsWindowEnabled(form->Control(IDC_CANCEL)));
  ASSERT_TRUE(PumpUntil([&] { return batches == 1; }));
  EXPECT_TRUE(IsWindowEnabled(form->Control(IDC_BUTTONT)));
  ASSERT_TRUE(PumpUntil([&] { return !reportSummary.empty(); }));
  EXPECT_NE(reportSummary.find(u"未変換："), Text::npos);

  // Whatever was written is a whole drawing; the rest was not touched, the sources never.
  const std::vector<std::string> written = FolderEntries(Native("dest"));
  EXPECT_LT(written.size(), static_cast<std::size_t>(kFiles));
  for (const std::string& name : written) {
    TJwwData out;
    EXPECT_TRUE(out.FileIn(Folder("dest/" + name))) << name;
  }
  EXPECT_EQ(FolderEntries(Native("ref")).size(), static_cast<std::size_t>(kFiles));
  EXPECT_EQ(ReadFileBytes(Native("ref/d1000.jww")), drawing);
}

namespace {

void SetControlKey(bool down) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

void PressCtrlA(HWND list) {
  SetControlKey(true);
  SendMessageW(list, WM_KEYDOWN, 'A', 0);
  SendMessageW(list, WM_KEYUP, 'A', 0);
  SetControlKey(false);
}

// The header arrow of each column: HDF_SORTUP, HDF_SORTDOWN or 0.
std::vector<int> Arrows(HWND list) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  std::vector<int> arrows;
  for (int c = 0; c < kFileColumnCount; ++c) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
    arrows.push_back(item.fmt & (HDF_SORTUP | HDF_SORTDOWN));
  }
  return arrows;
}

}  // namespace

// The list's keys and header: the arrow shows exactly while the rows are in a header's order,
// Ctrl+A selects all rows, also those of a listing still arriving.
TEST_F(Win32Test, TheSortArrowAndCtrlAFollowTheRows) {
  MakeFolder("ref");
  constexpr int kFiles = 2000;
  for (int i = 0; i < kFiles; ++i) WriteFileBytes(Native("ref/f" + std::to_string(1000 + i) + ".txt"), {1, 2});
  Open();
  HWND list = form->Control(IDC_LIST);
  form->Tree().SetSelectFolder(Folder("ref"));
  ASSERT_TRUE(PumpUntil([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0; }));
  const bool stillArriving = form->Model().Listing();
  PressCtrlA(list);
  EXPECT_EQ(form->Model().SelectAllFollows(), stillArriving);
  ASSERT_TRUE(PumpUntil([&] { return !form->Model().Listing(); }));
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), kFiles);
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), kFiles);

  const std::vector<int> none(kFileColumnCount, 0);
  EXPECT_EQ(Arrows(list), none);
  const auto clickHeader = [&](int column) {
    NMLISTVIEW nm{};
    nm.hdr = {list, IDC_LIST, LVN_COLUMNCLICK};
    nm.iItem = -1;
    nm.iSubItem = column;
    SendMessageW(form->Handle(), WM_NOTIFY, IDC_LIST, reinterpret_cast<LPARAM>(&nm));
  };
  clickHeader(4);
  EXPECT_EQ(Arrows(list), (std::vector<int>{0, 0, 0, 0, HDF_SORTDOWN, 0}));
  clickHeader(0);
  EXPECT_EQ(Arrows(list), (std::vector<int>{HDF_SORTUP, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ItemText(list, 0, 0), u"f1000.txt");
  const int before = listings;
  Choose(form->Control(IDC_COMBO1), 0);  // listed anew, in the folder's order
  EXPECT_EQ(Arrows(list), none);
  WaitListing(before);
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
  PressCtrlA(list);  // all there: selects them, follows nothing
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), kFiles);
  EXPECT_FALSE(form->Model().SelectAllFollows());
}

// A fresh tree that gets the focus with nothing selected selects its first item by itself;
// the listing does not follow that. The restored folder is selected at start.
TEST_F(Win32Test, TheTreeShowsTheRestoredFolderAndIgnoresItsOwnFirstSelection) {
  MakeFolder("ref");
  Open();
  form->Tree().SetSelectFolder(Folder("ref"));
  WaitListing(listings);
  CloseByButtonX();

  Open();
  HWND tree = form->Tree().Handle();
  EXPECT_EQ(form->Tree().SelectFolder(), TFolderTree::Normalized(Folder("ref")));
  auto selected = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  RECT shown{};
  std::memcpy(&shown, &selected, sizeof selected);  // the message takes the item in the rectangle
  EXPECT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&shown))) << "scrolled into view";
  const Text label = WindowText(form->Control(IDC_LABEL1));

  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, 0);
  SetFocus(form->Control(IDC_LIST));
  SetFocus(tree);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
  PumpUntil([&] { return std::chrono::steady_clock::now() > end; });  // several turns of the timer
  EXPECT_EQ(form->Tree().SelectFolder(), u"");
  EXPECT_EQ(WindowText(form->Control(IDC_LABEL1)), label);
}

// Every control is repainted after a resize, moved ones too (not only as Wine shows it).
TEST_F(Win32Test, EveryControlIsRepaintedAfterAResize) {
  Open();
  RedrawWindow(form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT r;
  GetWindowRect(form->Handle(), &r);
  MoveWindow(form->Handle(), r.left, r.top, r.right - r.left + 160, r.bottom - r.top + 40, TRUE);
  for (int id : {IDC_LABEL1, IDC_TREE, IDC_COMBO1, IDC_BUTTON1, IDC_BUTTON2, IDC_LABEL3, IDC_LABEL4, IDC_BUTTONT,
                 IDC_BUTTONX, IDC_LIST, IDC_STATUS, IDC_PREVIEW_BUTTON})
    EXPECT_TRUE(GetUpdateRect(form->Control(id), nullptr, FALSE)) << "control " << id;
}

TEST_F(Win32Test, TheTreeFollowsFoldersMadeRenamedAndRemoved) {
  MakeFolder("ref");
  MakeFolder("old");
  Open();
  TFolderTree& tree = form->Tree();
  tree.SetSelectFolder(Folder("ref"));  // opens the test's folder, which holds ref and old
  ASSERT_TRUE(tree.Shows(Folder("old")));
  MakeFolder("made");
  EXPECT_TRUE(PumpUntil([&] { return tree.Shows(Folder("made")); })) << "an open folder is watched";
  ASSERT_TRUE(MoveFileW(W(Folder("made")), W(Folder("renamed"))));
  ASSERT_TRUE(RemoveDirectoryW(W(Folder("old"))));
  EXPECT_TRUE(PumpUntil([&] { return tree.Shows(Folder("renamed")) && !tree.Shows(Folder("made")) && !tree.Shows(Folder("old")); }));

  // F5 reads the selected folder at once; so does the picker's answer.
  const Text top = TFolderTree::Normalized(FolderOf(Folder("ref")));
  tree.SetSelectFolder(top);
  MakeFolder("later");
  SendMessageW(tree.Handle(), WM_KEYDOWN, VK_F5, 0);
  EXPECT_TRUE(tree.Shows(Folder("later")));
  form->FolderPickerHook = [this](const Text&, const Text&) {
    MakeFolder("picked");
    return Folder("picked");
  };
  Click(form->Control(IDC_BUTTON1));
  EXPECT_TRUE(tree.Shows(Folder("picked")));

  // F5 in the file list lists its folder again: a file written since shows up.
  int before = listings;
  tree.SetSelectFolder(Folder("ref"));
  WaitListing(before);
  EXPECT_TRUE(form->Model().Rows.empty());
  WriteFileBytes(Native("ref/new.jww"), {1});
  before = listings;
  SendMessageW(form->Control(IDC_LIST), WM_KEYDOWN, VK_F5, 0);
  WaitListing(before);
  ASSERT_EQ(form->Model().Rows.size(), 1u);
  EXPECT_EQ(form->Model().Rows[0].Name, u"new.jww");
}

// The end of the session during a batch: no question, the current file is finished, the rest
// is left, the state is saved before the handler returns. Closing the window still asks.
TEST_F(Win32Test, TheSessionsEndStopsABatchWithoutAskingAndSaves) {
  MakeFolder("ref");
  MakeFolder("dest");
  constexpr int kFiles = 300;
  const TBytes drawing = CorpusAvailable() ? ReadFileBytes(CorpusFile("sample.jww")) : SmallDrawing(700);
  for (int i = 0; i < kFiles; ++i) WriteFileBytes(Native("ref/d" + std::to_string(1000 + i) + ".jww"), drawing);
  Open();
  session->Settings.GroupNames[15] = u"G15";  // names to write: no question before the batch
  const int before = listings;
  form->Tree().SetSelectFolder(Folder("ref"));
  WaitListing(before);
  pickerAnswer = Folder("dest");
  Click(form->Control(IDC_BUTTON1));
  PressCtrlA(form->Control(IDC_LIST));
  Click(form->Control(IDC_BUTTONT));
  ASSERT_TRUE(form->Model().BatchRunning());

  gAnswerYes = false;
  SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0].text, u"変換中です。中止しますか？");
  EXPECT_TRUE(IsWindow(form->Handle()));
  EXPECT_TRUE(form->Model().BatchRunning());

  const Text settingsPath = session->SettingsPath;
  DeleteFileW(W(settingsPath));
  EXPECT_EQ(SendMessageW(form->Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP), TRUE);
  SendMessageW(form->Handle(), WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
  EXPECT_EQ(gBoxes.size(), 1u) << "nothing asked";
  EXPECT_NE(GetFileAttributesW(W(settingsPath)), INVALID_FILE_ATTRIBUTES) << "the state is saved";
  const std::vector<std::string> written = FolderEntries(Native("dest"));
  EXPECT_LT(written.size(), static_cast<std::size_t>(kFiles));
  for (const std::string& name : written) {
    TJwwData out;
    EXPECT_TRUE(out.FileIn(Folder("dest/" + name))) << name;
  }
  EXPECT_EQ(ReadFileBytes(Native("ref/d1000.jww")), drawing);
}

// The report of a batch with converted, skipped and failed files and a warning: the list holds
// every file and warning, the window fits its monitor, Copy and Save give the same text.
TEST_F(Win32Test, TheReportWindowListsEverythingFitsTheScreenAndCopiesAndSaves) {
  MakeFolder("ref");
  MakeFolder("dest");
  WriteFileBytes(Native("ref/a.jww"), SmallDrawing(700));
  WriteFileBytes(Native("ref/plan.jwc"), JwcDrawingOfEveryKind().Build());
  WriteFileBytes(Native("ref/broken.jww"), TBytes(64, 'x'));
  for (int i = 0; i < 60; ++i) WriteFileBytes(Native("ref/fig" + std::to_string(100 + i) + ".jws"), {1});
  Open();
  int before = listings;
  form->Tree().SetSelectFolder(Folder("ref"));
  WaitListing(before);
  pickerAnswer = Folder("dest");
  Click(form->Control(IDC_BUTTON1));
  session->Settings.LayerNames[1] = u"通り芯補助線";  // cut for JWC
  HWND list = form->Control(IDC_LIST);
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 63);
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));

  const Text saved = Folder("結果.txt");
  TBatchReportDialog::SavePickerHook = [&](const Text& caption, const Text&) {
    EXPECT_EQ(caption, u"変換の結果を保存");
    return saved;
  };
  bool seen = false;
  Text copied, expectedText;
  gOnDialog = [&](HWND dialog) {
    seen = true;
    EXPECT_EQ(WindowText(dialog), u"変換の結果");
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_REPORT_SUMMARY)), u"変換：2　対象外：60　失敗：1　未変換：0　警告：1");
    HWND rows = GetDlgItem(dialog, IDC_REPORT_LIST);
    ASSERT_EQ(SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0), 64);  // 63 files and the warning
    std::vector<Text> lines;
    for (int r = 0; r < 64; ++r) lines.push_back(ItemText(rows, r, 0) + u"|" + ItemText(rows, r, 1) + u"|" + ItemText(rows, r, 2));
    const auto has = [&](const Text& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has(u"broken.jww|失敗|Jw_cadの図面ではないか、対応していないバージョンです。"));
    EXPECT_TRUE(has(u"fig100.jws|対象外|このファイル拡張子（種類）の変換には対応していません。（拡張子：.jws）"));
    EXPECT_TRUE(has(u"plan.jwc|警告|レイヤ 0-1：形式の上限の半角8文字分に切ります：\"通り芯補助線\" -> \"通り芯補\""));
    EXPECT_EQ(lines.front(), u"broken.jww|失敗|Jw_cadの図面ではないか、対応していないバージョンです。");
    EXPECT_EQ(lines[1].rfind(u"plan.jwc|警告|", 0), 0u) << "failures first, then the warnings";
    EXPECT_EQ(lines.back(), u"plan.jwc|変換済み|");
    // A click on the file column's header sorts by name, a second one reverses.
    const auto clickFileColumn = [&] {
      NMLISTVIEW click{};
      click.hdr = {rows, static_cast<UINT_PTR>(IDC_REPORT_LIST), static_cast<UINT>(LVN_COLUMNCLICK)};
      click.iItem = -1;
      click.iSubItem = 0;
      SendMessageW(dialog, WM_NOTIFY, IDC_REPORT_LIST, reinterpret_cast<LPARAM>(&click));
    };
    clickFileColumn();
    EXPECT_EQ(ItemText(rows, 0, 0), u"a.jww");
    EXPECT_EQ(ItemText(rows, 63, 0) + ItemText(rows, 63, 1), u"plan.jwc変換済み");
    HWND captions = reinterpret_cast<HWND>(SendMessageW(rows, LVM_GETHEADER, 0, 0));
    HDITEMW caption{};
    caption.mask = HDI_FORMAT;
    SendMessageW(captions, HDM_GETITEMW, 0, reinterpret_cast<LPARAM>(&caption));
    EXPECT_TRUE(caption.fmt & HDF_SORTUP);
    clickFileColumn();
    EXPECT_EQ(ItemText(rows, 0, 0) + ItemText(rows, 0, 1), u"plan.jwc警告");
    // Within the work area of its monitor, OK inside the window, the list scrolling for the rest.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT frame, client, ok;
    GetWindowRect(dialog, &frame);
    EXPECT_TRUE(frame.left >= monitor.rcWork.left && frame.top >= monitor.rcWork.top &&
                frame.right <= monitor.rcWork.right && frame.bottom <= monitor.rcWork.bottom);
    GetClientRect(dialog, &client);
    GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&ok), 2);
    EXPECT_TRUE(ok.left >= 0 && ok.top >= 0 && ok.right <= client.right && ok.bottom <= client.bottom);
    EXPECT_LT(SendMessageW(rows, LVM_GETCOUNTPERPAGE, 0, 0), 64);

    SendMessageW(dialog, WM_COMMAND, IDC_REPORT_COPY, 0);
    if (OpenClipboard(dialog)) {
      if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        copied = reinterpret_cast<const char16_t*>(GlobalLock(data));
        GlobalUnlock(data);
      }
      CloseClipboard();
    }
    expectedText = reinterpret_cast<TBatchReportDialog*>(GetWindowLongPtrW(dialog, DWLP_USER))->Model.AsText(u"\r\n");
    SendMessageW(dialog, WM_COMMAND, IDC_REPORT_SAVE, 0);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  };
  Click(form->Control(IDC_BUTTONT));
  ASSERT_TRUE(PumpUntil([&] { return batches == 1 && seen; }));
  TBatchReportDialog::SavePickerHook = nullptr;
  EXPECT_TRUE(copied.rfind(u"変換：2　対象外：60　失敗：1　未変換：0　警告：1\r\nファイル名\t結果\t理由・警告\r\n", 0) == 0);
  EXPECT_EQ(copied, expectedText);
  const std::string utf8 = ToUtf8(expectedText);
  EXPECT_EQ(ReadFileBytes(NativePath(saved)), TBytes(utf8.begin(), utf8.end()));
  EXPECT_TRUE(gBoxes.empty());
}


// The pane's bitmap: how many pixels are not the background, and how many of those are drawn
// in full colour rather than dimmed (on white, a dimmed colour keeps every channel at 0xBF or more).
struct TInk {
  int Drawn = 0, Full = 0;
};
TInk InkOf(const TPreviewPane& pane) {
  TInk ink;
  const std::uint32_t* bits = pane.Bits();
  if (!bits) return ink;
  for (int i = 0; i < pane.BitsWidth() * pane.BitsHeight(); ++i) {
    const std::uint32_t c = bits[i] & 0xFFFFFF;
    if (c == pane.Background()) continue;
    ++ink.Drawn;
    if (((c >> 16) & 0xFF) < 0xBF || ((c >> 8) & 0xFF) < 0xBF || (c & 0xFF) < 0xBF) ++ink.Full;
  }
  return ink;
}

// Focus (and select) the row of the list holding `name`.
void FocusRow(HWND list, const Text& name) {
  const std::vector<Text> names = ColumnTexts(list, 0);
  const auto at = std::find(names.begin(), names.end(), name);
  ASSERT_NE(at, names.end()) << ToUtf8(name);
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(at - names.begin()), reinterpret_cast<LPARAM>(&state));
}

// A click on row `row` of the overview, as the list view reports it to the window.
void ClickOverview(TForm1& form, int row) {
  NMITEMACTIVATE click{};
  click.hdr.hwndFrom = form.Preview().Overview();
  click.hdr.idFrom = IDC_OVERVIEW;
  click.hdr.code = NM_CLICK;
  click.iItem = row;
  SendMessageW(form.Handle(), WM_NOTIFY, IDC_OVERVIEW, reinterpret_cast<LPARAM>(&click));
}

TEST_F(Win32Test, ThePreviewPaneDrawsTheFocusRowAndTheOverviewHighlightsLayers) {
  MakeFolder("ref");
  // SmallDrawing: a line, an arc, a text and an insert, all on layer 1-3.
  WriteFileBytes(Native("ref/a.jww"), SmallDrawing(700));
  WriteFileBytes(Native("ref/b.jws"), {'J', 'w', 's'});
  if (CorpusAvailable()) WriteFileBytes(Native("ref/sample.jww"), ReadFileBytes(CorpusFile("sample.jww")));
  Open();
  // At the first start's 600 pixels the buttons take the width; wider, the pane has room.
  EXPECT_FALSE(IsWindowVisible(form->Preview().PreviewWindow()));
  MoveWindow(form->Handle(), 0, 0, 1000, 600, TRUE);
  TJwwData doc;
  ASSERT_TRUE(doc.FileIn(Folder("ref/a.jww")));
  session->Settings = NamesOfDrawing(doc);
  session->Settings.LayerNames[1 * 16 + 3] = u"壁";  // the one name converting changes
  int before = listings;
  form->Tree().SetSelectFolder(Folder("ref"));
  WaitListing(before);
  HWND list = form->Control(IDC_LIST);
  TPreviewPane& pane = form->Preview();
  TPreviewModel& preview = pane.Model();
  EXPECT_TRUE(IsWindowVisible(pane.PreviewWindow()));
  EXPECT_EQ(SendMessageW(form->Control(IDC_PREVIEW_BUTTON), BM_GETCHECK, 0, 0), BST_CHECKED);
  // The image is drawn off the window's thread and posted back: waited for like a listing.
  const auto drawn = [&] { return PumpUntil([&] { return pane.ImageReady(); }); };
  const auto settled = [&] {
    return PumpUntil([&] { return preview.State() != TPreviewState::Building && pane.ImageReady(); });
  };

  FocusRow(list, u"b.jws");
  ASSERT_TRUE(settled());
  EXPECT_EQ(preview.State(), TPreviewState::NoPreview);
  EXPECT_EQ(preview.StateText(), u"プレビューはありません");
  EXPECT_GT(InkOf(pane).Drawn, 0) << "the text in the pane";
  EXPECT_EQ(SendMessageW(pane.Overview(), LVM_GETITEMCOUNT, 0, 0), 0);

  FocusRow(list, u"a.jww");
  ASSERT_TRUE(settled());
  ASSERT_EQ(preview.State(), TPreviewState::Shown);
  const TInk all = InkOf(pane);
  EXPECT_GT(all.Full, 50) << "the line, the arc and the block's line";
  HWND overview = pane.Overview();
  ASSERT_EQ(SendMessageW(overview, LVM_GETITEMCOUNT, 0, 0), 32);
  // Group 0 is chosen: its row, its 16 layers under it, then groups 1..F.
  EXPECT_EQ(ItemText(overview, 0, 0), u"グループ 0");
  EXPECT_EQ(ItemText(overview, 1, 1), u"（空）");
  EXPECT_EQ(ItemText(overview, 17, 0), u"グループ 1");
  EXPECT_EQ(ItemText(overview, 17, 1), u"4");
  ClickOverview(*form, 17);  // group 1: its layers come under it, its entities highlighted
  EXPECT_EQ(preview.ChosenGroup(), 1);
  EXPECT_EQ(preview.HighlightedGroup(), 1);
  EXPECT_EQ(ItemText(overview, 2 + 3, 0), u"　レイヤ 1-3");
  EXPECT_EQ(ItemText(overview, 2 + 3, 1), u"4");
  EXPECT_EQ(ItemText(overview, 2 + 3, 2), doc.EntLay[1 * 16 + 3].aStrLayName);
  EXPECT_EQ(ItemText(overview, 2 + 3, 3), u"壁");
  EXPECT_EQ(ItemText(overview, 2 + 4, 3), u"") << "a name that stays has no new name";
  ASSERT_TRUE(drawn());
  EXPECT_EQ(InkOf(pane).Full, all.Full) << "everything is on group 1";

  ClickOverview(*form, 2 + 4);  // layer 1-4 is empty: everything else dimmed
  EXPECT_EQ(preview.HighlightedLayer(), 1 * 16 + 4);
  ASSERT_TRUE(drawn());
  const TInk dimmed = InkOf(pane);
  EXPECT_GT(dimmed.Drawn, 0);
  EXPECT_EQ(dimmed.Full, 0);
  ClickOverview(*form, 2 + 3);  // layer 1-3 holds all of it
  ASSERT_TRUE(drawn());
  EXPECT_EQ(InkOf(pane).Full, all.Full);

  // A new size is drawn on the pane's own thread: the window's thread goes on with the old
  // image and swaps in the new one once it is posted.
  MoveWindow(form->Handle(), 0, 0, 1100, 640, TRUE);
  EXPECT_FALSE(pane.ImageReady());
  ASSERT_TRUE(drawn());
  RECT client;
  GetClientRect(pane.PreviewWindow(), &client);
  EXPECT_EQ(pane.BitsWidth(), client.right);
  EXPECT_EQ(pane.BitsHeight(), client.bottom);
  EXPECT_GT(InkOf(pane).Full, 0);

  // The screen colours, on the drawing's own screen background: its pen 0.
  Click(GetDlgItem(form->Handle(), IDC_PREVIEW_DARK));
  EXPECT_TRUE(pane.Dark());
  const auto pen0 = static_cast<std::uint32_t>(doc.EntCol.at(0).aPenColor);  // COLORREF
  EXPECT_EQ(pane.Background(), ((pen0 & 0xFF) << 16) | (pen0 & 0xFF00) | ((pen0 >> 16) & 0xFF));
  ASSERT_TRUE(drawn());
  int lit = 0;
  for (int i = 0; i < pane.BitsWidth() * pane.BitsHeight(); ++i)
    lit += (pane.Bits()[i] & 0xFFFFFF) != pane.Background();
  EXPECT_GT(lit, 50);

  if (CorpusAvailable()) {
    FocusRow(list, u"sample.jww");
    ASSERT_TRUE(settled());
    ASSERT_EQ(preview.State(), TPreviewState::Shown);
    EXPECT_GT(InkOf(pane).Drawn, 1000) << "a real drawing fills the pane with lines";
  }

  // Hidden, the pane builds nothing; its state and colours are kept for the next start.
  Click(form->Control(IDC_PREVIEW_BUTTON));
  EXPECT_FALSE(IsWindowVisible(pane.PreviewWindow()));
  EXPECT_EQ(preview.State(), TPreviewState::Empty);
  CloseByButtonX();
  Open();
  EXPECT_FALSE(IsWindowVisible(form->Preview().PreviewWindow()));
  EXPECT_EQ(SendMessageW(form->Control(IDC_PREVIEW_BUTTON), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_TRUE(form->Preview().Dark());
  Click(form->Control(IDC_PREVIEW_BUTTON));
  EXPECT_TRUE(IsWindowVisible(form->Preview().PreviewWindow()));
}

TEST_F(Win32Test, ConvertConfirmationCancelWritesNothingAndConvertWritesWhatItListed) {
  confirm = true;
  MakeFolder("ref");
  MakeFolder("dest");
  WriteFileBytes(Native("ref/a.jww"), SmallDrawing(700));
  WriteFileBytes(Native("ref/b.txt"), {1});
  WriteFileBytes(Native("ref/c.jwc"), JwcDrawingOfEveryKind().Build());
  Open();
  TJwwData doc;
  ASSERT_TRUE(doc.FileIn(Folder("ref/a.jww")));
  session->Settings = NamesOfDrawing(doc);
  session->Settings.LayerNames[1 * 16 + 3] = u"壁";
  // 20 half-width units: whole in a JWW, cut to 16 with a warning in a JWC.
  session->Settings.GroupNames[2] = u"意匠図面のグループ名";
  pickerAnswer = Folder("dest");
  Click(form->Control(IDC_BUTTON1));
  int before = listings;
  form->Tree().SetSelectFolder(Folder("ref"));
  WaitListing(before);
  HWND list = form->Control(IDC_LIST);
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));

  Text summary;
  // The window's rows under the file they belong to: "!" for a warning, name, old, new or warning.
  std::map<Text, std::vector<std::vector<Text>>> files;
  RECT shown{}, work{};
  bool reported = false;
  int answer = IDCANCEL;
  gOnDialog = [&](HWND dialog) {
    HWND confirmList = GetDlgItem(dialog, IDC_CONFIRM_LIST);
    if (!confirmList) {  // the batch's report at the end
      reported = true;
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
      return;
    }
    summary = WindowText(GetDlgItem(dialog, IDC_CONFIRM_SUMMARY));
    files.clear();
    Text file;
    const std::vector<TConfirmLine> lines =
        reinterpret_cast<TConvertConfirmDialog*>(GetWindowLongPtrW(dialog, DWLP_USER))->Model.Lines();
    const int count = static_cast<int>(SendMessageW(confirmList, LVM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(count, static_cast<int>(lines.size()));
    for (int r = 0; r < count && r < static_cast<int>(lines.size()); ++r) {
      if (!ItemText(confirmList, r, 0).empty()) {
        file = ItemText(confirmList, r, 0);
        files[file];
        continue;
      }
      const bool warning = lines[static_cast<std::size_t>(r)].Kind == TConfirmLine::TKind::Warning;
      files[file].push_back({warning ? u"!" : u"", ItemText(confirmList, r, 1), ItemText(confirmList, r, 2),
                             ItemText(confirmList, r, 3)});
    }
    GetWindowRect(dialog, &shown);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor);
    work = monitor.rcWork;
    EXPECT_TRUE(GetWindowLongW(dialog, GWL_STYLE) & WS_THICKFRAME) << "resizable";
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDOK)), ProgramText(TTextId::ConfirmConvertButton));
    PostMessageW(dialog, WM_COMMAND, answer, 0);
  };

  Click(form->Control(IDC_BUTTONT));
  ASSERT_TRUE(PumpUntil([&] { return !files.empty(); })) << "the window comes before the batch";
  EXPECT_EQ(summary.substr(0, 5), u"図面：2　") << ToUtf8(summary);
  EXPECT_EQ(files.size(), 2u) << "b.txt, which the batch skips, is not listed";
  const std::vector<std::vector<Text>>& a = files[u"a.jww"];
  EXPECT_NE(std::find(a.begin(), a.end(), std::vector<Text>{u"", u"レイヤ 1-3", doc.EntLay[1 * 16 + 3].aStrLayName, u"壁"}),
            a.end());
  EXPECT_NE(std::find(a.begin(), a.end(),
                      std::vector<Text>{u"", u"グループ 2", doc.EntLgrp[2].aStrGLayName, u"意匠図面のグループ名"}),
            a.end());
  for (const auto& r : a) EXPECT_NE(r[0], u"!") << "a JWW holds the whole name";
  const std::vector<std::vector<Text>>& c = files[u"c.jwc"];
  const auto warning = std::find_if(c.begin(), c.end(), [](const std::vector<Text>& r) {
    return r[0] == u"!" && r[1] == u"グループ 2" && !r[3].empty();
  });
  EXPECT_NE(warning, c.end()) << "the cut name's warning";
  EXPECT_GE(shown.left, work.left);
  EXPECT_LE(shown.right, work.right);
  EXPECT_LE(shown.bottom, work.bottom);

  // キャンセル: nothing written, no batch.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
  EXPECT_EQ(batches, 0);
  EXPECT_FALSE(form->Model().BatchRunning());
  EXPECT_FALSE(IsFile(Folder("dest/a.jww")));
  EXPECT_FALSE(IsFile(Folder("dest/c.jwc")));
  EXPECT_TRUE(IsWindowEnabled(form->Control(IDC_BUTTONT)));

  // 変換: the batch writes the names listed.
  answer = IDOK;
  files.clear();
  Click(form->Control(IDC_BUTTONT));
  ASSERT_TRUE(PumpUntil([&] { return batches == 1; }));
  EXPECT_TRUE(PumpUntil([&] { return reported; })) << "b.txt skipped and the warning: a report";
  TJwwData outA;
  ASSERT_TRUE(outA.FileIn(Folder("dest/a.jww")));
  for (const auto& r : files[u"a.jww"])
    if (r[1] == u"レイヤ 1-3") {
      EXPECT_EQ(outA.EntLay[1 * 16 + 3].aStrLayName, r[3]);
    }
  EXPECT_EQ(outA.EntLgrp[2].aStrGLayName, u"意匠図面のグループ名");
  TJwcData outC;
  ASSERT_TRUE(outC.FileIn(Folder("dest/c.jwc")));
  int listed = 0;
  for (const auto& r : files[u"c.jwc"])
    if (r[0].empty() && r[1] == u"グループ 2") {
      ++listed;
      EXPECT_EQ(outC.EntLgrp[2].name, r[3]) << "the cut name, as listed";
    }
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(ReadFileBytes(Native("ref/a.jww")), SmallDrawing(700));
}

class Win32DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gBoxes.clear();
    gAnswerYes = true;
    hook_ = SetWindowsHookExW(WH_CBT, AnswerBoxes, nullptr, GetCurrentThreadId());
    RegisterWindowClasses();
    for (int g = 0; g < 16; ++g) settings.GroupNames[static_cast<std::size_t>(g)] = u"g";
    for (auto& name : settings.LayerNames) name = u"l";
    original = settings;
    hwnd = form2.Create(nullptr, settings);
    ASSERT_TRUE(hwnd);
  }
  void TearDown() override {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    UnhookWindowsHookEx(hook_);
  }
  HWND Edit(int n) const {
    const int page = n <= 16 || n == 33 || n == 34 ? IDC_FORM2_PAGE1 : n <= 32 || n == 35 || n == 36 ? IDC_FORM2_PAGE2 : IDC_FORM2_PAGE3;
    return GetDlgItem(hwnd, IDC_FORM2_EDIT(page, n));
  }
  HWND Button(int n) const { return GetDlgItem(hwnd, IDC_FORM2_BUTTON(n <= 5 ? IDC_FORM2_PAGE1 : IDC_FORM2_PAGE2, n)); }
  // Types into a box as the keyboard would: the box's own change notice carries it.
  void Type(int n, const Text& text) { SetText(Edit(n), text); }
  void Page(int page) {
    HWND tabs = GetDlgItem(hwnd, IDC_FORM2_TABS);
    SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
    NMHDR nm{tabs, IDC_FORM2_TABS, static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(hwnd, WM_NOTIFY, IDC_FORM2_TABS, reinterpret_cast<LPARAM>(&nm));
  }

  // The dialog's client area as it shows on the screen, read back from the window's DC after
  // the dialog and all its controls painted themselves.
  struct TPicture {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  };
  TPicture Picture() const {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT client;
    GetClientRect(hwnd, &client);
    TPicture picture;
    picture.width = client.right;
    picture.height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), picture.width, -picture.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC window = GetDC(hwnd);
    HDC dc = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, picture.width, picture.height, window, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* bgrx = static_cast<const std::uint32_t*>(bits);
    for (int i = 0; i < picture.width * picture.height; ++i)
      picture.pixels.push_back(RGB(bgrx[i] >> 16 & 0xFF, bgrx[i] >> 8 & 0xFF, bgrx[i] & 0xFF));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(hwnd, window);
    return picture;
  }
  // The rectangle of a control in the dialog's client area.
  RECT Place(HWND control) const {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // The middle, in rows, of the dark pixels of the picture inside `r`: where a text sits.
  static double InkMiddle(const TPicture& picture, const RECT& r) {
    int top = -1, bottom = -1;
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, picture.height); ++y)
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, picture.width); ++x) {
        const COLORREF c = picture.At(x, y);
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) {
          if (top < 0) top = y;
          bottom = y;
          break;
        }
      }
    return top < 0 ? -1000 : (top + bottom) / 2.0;
  }

  TConvertSettings settings, original;
  TForm2 form2;
  HWND hwnd = nullptr;
  HHOOK hook_ = nullptr;
};

// The dialog template keeps its own copy of the texts, which Windows needs when the
// resource is compiled: it must say what the program's table says.
TEST_F(Win32DialogTest, TheTemplatesTextsAreTheTablesTexts) {
  EXPECT_EQ(WindowText(hwnd), ProgramText(TTextId::SettingsTitle));
  ASSERT_GT(Form2TemplateTexts().size(), 60u);
  for (const TControlText& control : Form2TemplateTexts()) {
    HWND item = GetDlgItem(hwnd, control.Id);
    ASSERT_TRUE(item) << control.Id;
    EXPECT_EQ(WindowText(item), control.Caption) << control.Id;
  }
  HWND tabs = GetDlgItem(hwnd, IDC_FORM2_TABS);
  const TTextId pages[] = {TTextId::GroupsPage, TTextId::LayersPage, TTextId::OtherPage};
  for (int i = 0; i < 3; ++i) {
    wchar_t caption[64] = {};
    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = caption;
    tab.cchTextMax = 64;
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab)));
    EXPECT_EQ(Text(reinterpret_cast<const char16_t*>(caption)), ProgramText(pages[i])) << i;
  }
}

TEST_F(Win32DialogTest, NumberingAndGroupSwitchingThenCancelKeepsTheSettings) {
  EXPECT_EQ(WindowText(hwnd), u"変換設定");
  EXPECT_TRUE(GetWindowLongW(Edit(1), GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(GetWindowLongW(Edit(17), GWL_STYLE) & WS_VISIBLE);  // the layer page is hidden
  EXPECT_EQ(SendMessageW(Edit(1), EM_GETLIMITTEXT, 0, 0), 250);
  EXPECT_EQ(SendMessageW(Edit(33), EM_GETLIMITTEXT, 0, 0), 16);
  EXPECT_EQ(SendMessageW(Edit(37), EM_GETLIMITTEXT, 0, 0), 247);
  EXPECT_EQ(SendMessageW(Edit(38), EM_GETLIMITTEXT, 0, 0), 248);

  Type(33, u"G");
  Type(34, u"階");
  Click(Button(5));
  EXPECT_EQ(WindowText(Edit(1)), u"G0階");
  EXPECT_EQ(WindowText(Edit(16)), u"GF階");
  Click(Button(4));
  EXPECT_EQ(WindowText(Edit(16)), u"G15階");
  ASSERT_EQ(gBoxes.size(), 2u);  // each over names in the boxes: asked first
  EXPECT_EQ(gBoxes[1].text, u"名前の入っている6個の欄を書き換えます。よろしいですか？");
  HWND undo = GetDlgItem(hwnd, IDC_FORM2_BUTTON(IDC_FORM2_PAGE1, 12));
  EXPECT_EQ(WindowText(undo), u"元に戻す(&Z)");
  Click(undo);
  EXPECT_EQ(WindowText(Edit(16)), u"GF階");
  Click(Button(4));
  wchar_t choice[64] = {};
  SendDlgItemMessageW(hwnd, IDC_FORM2_COMBO, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(choice));
  EXPECT_EQ(Text(reinterpret_cast<const char16_t*>(choice)), u"１ G1階");  // the group's name beside its digit

  Page(1);
  EXPECT_TRUE(GetWindowLongW(Edit(17), GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(GetWindowLongW(Edit(1), GWL_STYLE) & WS_VISIBLE);
  Type(35, u"L");
  Click(Button(7));
  EXPECT_EQ(WindowText(Edit(32)), u"L15");
  Choose(GetDlgItem(hwnd, IDC_FORM2_COMBO), 2);  // another group: its own layers
  EXPECT_EQ(WindowText(Edit(17)), u"l");
  Type(18, u"壁");
  Choose(GetDlgItem(hwnd, IDC_FORM2_COMBO), 0);  // back: the numbers were kept
  EXPECT_EQ(WindowText(Edit(32)), u"L15");
  Choose(GetDlgItem(hwnd, IDC_FORM2_COMBO), 2);
  EXPECT_EQ(WindowText(Edit(18)), u"壁");

  Click(GetDlgItem(hwnd, IDCANCEL));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(form2.Accepted());
  EXPECT_EQ(settings, original);
}

// Labels, check boxes and notes on a page show the tab control's own page around their texts,
// not the dialog's grey face; the one-line boxes are as high as their text, which is level with
// the label beside it and in the middle of the box.
TEST_F(Win32DialogTest, PagesShowTheirOwnBackgroundAndBoxesFitTheirText) {
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  HWND tabs = GetDlgItem(hwnd, IDC_FORM2_TABS);
  RECT display;
  GetClientRect(tabs, &display);
  SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  MapWindowPoints(tabs, hwnd, reinterpret_cast<POINT*>(&display), 2);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  struct TRow {
    int page, edit, label;
  };
  for (const TRow row : {TRow{0, 2, 2502}, TRow{0, 33, 2517}, TRow{1, 17, 3502}, TRow{2, 37, 4501}}) {
    SCOPED_TRACE(row.edit);
    Page(row.page);
    Type(row.edit, u"平面図");
    const TPicture picture = Picture();
    // Beside the pages' controls, at the bottom right corner, lies the page itself.
    const COLORREF pane = picture.At(display.right - 3, display.bottom - 3);
    if (pane == face) GTEST_SKIP() << "the tab control draws its page in the face colour (no themes)";
    int grey = 0, area = 0;
    for (int y = display.top; y < display.bottom; ++y)
      for (int x = display.left; x < display.right; ++x, ++area) grey += picture.At(x, y) == face;
    EXPECT_LE(grey * 50, area) << grey << " of " << area << " pixels of the page have the face colour";

    HWND edit = Edit(row.edit);
    HDC dc = GetDC(edit);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(edit, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    RECT client;
    GetClientRect(edit, &client);
    EXPECT_GE(client.bottom, metrics.tmHeight);
    EXPECT_LE(client.bottom, metrics.tmHeight + 4);
    RECT inside = client;
    MapWindowPoints(edit, hwnd, reinterpret_cast<POINT*>(&inside), 2);
    const double text = InkMiddle(picture, inside);
    EXPECT_NEAR(text, (inside.top + inside.bottom) / 2.0, 2.0);
    EXPECT_NEAR(InkMiddle(picture, Place(GetDlgItem(hwnd, row.label))), text, 2.0);
  }
}

TEST_F(Win32DialogTest, BackupGenerationsListShowsTheSettingsFitsItsPageAndOkStoresTheChoice) {
  DestroyWindow(hwnd);
  settings.BackupGenerations = 6;
  hwnd = form2.Create(nullptr, settings);
  ASSERT_TRUE(hwnd);
  HWND backups = GetDlgItem(hwnd, IDC_FORM2_BACKUPS);
  EXPECT_FALSE(GetWindowLongW(backups, GWL_STYLE) & WS_VISIBLE);  // on the page "その他" only
  Page(2);
  EXPECT_TRUE(GetWindowLongW(backups, GWL_STYLE) & WS_VISIBLE);
  ASSERT_EQ(SendMessageW(backups, CB_GETCOUNT, 0, 0), 10);
  EXPECT_EQ(SendMessageW(backups, CB_GETCURSEL, 0, 0), 5);
  wchar_t last[8] = {};
  SendMessageW(backups, CB_GETLBTEXT, 9, reinterpret_cast<LPARAM>(last));
  EXPECT_EQ(Text(reinterpret_cast<const char16_t*>(last)), u"10");

  // The label and the note show their whole texts, inside the page and clear of the list.
  HWND tabs = GetDlgItem(hwnd, IDC_FORM2_TABS);
  RECT display;
  GetClientRect(tabs, &display);
  SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  MapWindowPoints(tabs, hwnd, reinterpret_cast<POINT*>(&display), 2);
  for (const int id : {IDC_FORM2_BACKUPSLABEL, IDC_FORM2_BACKUPSNOTE}) {
    SCOPED_TRACE(id);
    HWND label = GetDlgItem(hwnd, id);
    const Text text = WindowText(label);
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, W(text), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    const RECT place = Place(label);
    EXPECT_LE(extent.cx, place.right - place.left);
    EXPECT_LE(extent.cy, place.bottom - place.top);
    EXPECT_LE(place.right, display.right);
    EXPECT_LE(place.bottom, display.bottom);
  }
  EXPECT_LE(Place(GetDlgItem(hwnd, IDC_FORM2_BACKUPSLABEL)).right, Place(backups).left);
  EXPECT_LE(Place(backups).bottom, Place(GetDlgItem(hwnd, IDC_FORM2_BACKUPSNOTE)).top);

  Choose(backups, 0);
  Click(GetDlgItem(hwnd, IDCANCEL));
  EXPECT_EQ(settings.BackupGenerations, 6);
  hwnd = form2.Create(nullptr, settings);
  ASSERT_TRUE(hwnd);
  Page(2);
  EXPECT_EQ(SendDlgItemMessageW(hwnd, IDC_FORM2_BACKUPS, CB_GETCURSEL, 0, 0), 5);
  Choose(GetDlgItem(hwnd, IDC_FORM2_BACKUPS), 0);
  Click(GetDlgItem(hwnd, IDOK));
  EXPECT_TRUE(form2.Accepted());
  EXPECT_EQ(settings.BackupGenerations, 1);
}

TEST_F(Win32DialogTest, AllLayerButtonsAskFirstAndOkStoresTheWorkingCopy) {
  Page(1);
  gAnswerYes = false;
  Click(Button(10));
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_TRUE(gBoxes[0].yesNo);
  EXPECT_EQ(WindowText(Edit(17)), u"l");  // No changes nothing
  gAnswerYes = true;
  Click(Button(10));
  EXPECT_EQ(WindowText(Edit(17)), u"00");
  EXPECT_EQ(WindowText(Edit(32)), u"0F");
  Choose(GetDlgItem(hwnd, IDC_FORM2_COMBO), 15);
  EXPECT_EQ(WindowText(Edit(32)), u"FF");
  Page(2);
  Click(GetDlgItem(hwnd, IDC_FORM2_CHECK1));
  Click(GetDlgItem(hwnd, IDOK));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(form2.Accepted());
  EXPECT_EQ(settings.LayerNames[0], u"00");
  EXPECT_EQ(settings.LayerNames[255], u"FF");
  EXPECT_EQ(settings.GroupNames[0], u"g");
  EXPECT_NE(settings, original);
}

}  // namespace

// The set row, the markers, the rules page and the switches, driven by their messages; OK hands
// the rules and switches back, and nothing before it.
TEST_F(Win32DialogTest, SetRowRulesPageAndSwitchesComeBackOnOk) {
  DestroyWindow(hwnd);
  testkit::TTempDir dir;
  const Text sets = dir.File(u"sets\\");
  TConvertSettings office;
  office.GroupNames[0] = u"意匠";
  office.LayerNames[0] = u"壁";
  TNamesCsvInfo info;
  info.Title = u"事務所標準";
  ASSERT_EQ(SaveNameSet(sets, u"office", office, info), TSetResult::Done);
  TNameOptions options;
  TViewSettings view;
  hwnd = form2.Create(nullptr, settings, options, view, sets);
  ASSERT_TRUE(hwnd);
  HWND list = GetDlgItem(hwnd, IDC_FORM2_SETLIST);
  ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 1);
  Click(GetDlgItem(hwnd, IDC_FORM2_SETLOAD));  // nothing chosen yet
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0].text, u"名前セットを選んでください。");
  Choose(list, 0);
  Click(GetDlgItem(hwnd, IDC_FORM2_SETLOAD));
  EXPECT_EQ(WindowText(Edit(1)), u"意匠");
  EXPECT_EQ(WindowText(Edit(17)), u"壁");

  Type(2, u"意匠");
  Type(3, u"ABCDEFGHIJKLMNOPQ");
  EXPECT_EQ(WindowText(GetDlgItem(hwnd, IDC_FORM2_MARK(1))), u"重");
  EXPECT_EQ(WindowText(GetDlgItem(hwnd, IDC_FORM2_MARK(2))), u"重");
  EXPECT_EQ(WindowText(GetDlgItem(hwnd, IDC_FORM2_MARK(3))), u"長");
  EXPECT_EQ(WindowText(GetDlgItem(hwnd, IDC_FORM2_FAULTS1)), u"重複 2　長すぎ 1");
  Type(3, u"構造");
  EXPECT_EQ(WindowText(GetDlgItem(hwnd, IDC_FORM2_MARK(3))), u"");

  form2.KeyTitleHook = [](Text& key, Text& title) {
    key = u"copy";
    title = u"写し";
    return true;
  };
  Click(GetDlgItem(hwnd, IDC_FORM2_SETSAVE));
  EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 2);

  Page(3);
  HWND rules = GetDlgItem(hwnd, IDC_FORM2_RULES);
  EXPECT_TRUE(GetWindowLongW(rules, GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(GetWindowLongW(Edit(1), GWL_STYLE) & WS_VISIBLE);
  auto cell = [&](int row, int column) {
    wchar_t text[64] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(rules, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return Text(reinterpret_cast<const char16_t*>(text));
  };
  Click(GetDlgItem(hwnd, IDC_FORM2_RULEADD));
  SetText(GetDlgItem(hwnd, IDC_FORM2_RULEFROM), u"D-*");
  SetText(GetDlgItem(hwnd, IDC_FORM2_RULETO), u"C-*");
  Choose(GetDlgItem(hwnd, IDC_FORM2_RULESCOPE), 2);  // レイヤ
  Click(GetDlgItem(hwnd, IDC_FORM2_RULEADD));
  SetText(GetDlgItem(hwnd, IDC_FORM2_RULEFROM), u"壁");
  SetText(GetDlgItem(hwnd, IDC_FORM2_RULETO), u"外*");  // a "*" with nothing to stand for
  ASSERT_EQ(SendMessageW(rules, LVM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(cell(0, 0), u"レイヤ");  // the file's word "layer" shown in Japanese
  EXPECT_EQ(cell(0, 1), u"D-*");
  EXPECT_EQ(cell(1, 2), u"外*");
  EXPECT_EQ(WindowText(GetDlgItem(hwnd, IDC_FORM2_RULEFAULTS)).substr(0, 3), u"2行目");
  Click(GetDlgItem(hwnd, IDC_FORM2_RULEUP));
  EXPECT_EQ(cell(0, 1), u"壁");
  Click(GetDlgItem(hwnd, IDC_FORM2_RULEDELETE));
  ASSERT_EQ(SendMessageW(rules, LVM_GETITEMCOUNT, 0, 0), 1);
  EXPECT_EQ(WindowText(GetDlgItem(hwnd, IDC_FORM2_RULEFAULTS)), u"");
  Click(GetDlgItem(hwnd, IDC_FORM2_RULESON));
  Page(2);
  EXPECT_EQ(IsDlgButtonChecked(hwnd, IDC_FORM2_CONFIRM), BST_CHECKED);
  Click(GetDlgItem(hwnd, IDC_FORM2_KEEPEMPTY));
  Click(GetDlgItem(hwnd, IDC_FORM2_CONFIRM));
  EXPECT_EQ(options, TNameOptions{}) << "nothing is handed back before OK";

  Click(GetDlgItem(hwnd, IDOK));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(form2.Accepted());
  const TNameOptions expected{{{TRuleScope::Layer, u"D-*", u"C-*"}}, true, true};
  EXPECT_EQ(options, expected);
  EXPECT_FALSE(view.ConfirmBeforeConvert);
  EXPECT_EQ(settings.GroupNames[1], u"意匠");
  TNamesCsv copy;
  TNamesCsvError error;
  ASSERT_EQ(LoadNameSet(sets, u"copy", copy, error), TSetResult::Done);
  EXPECT_EQ(copy.Info.Title, u"写し");
}
