// The main window "Veltrano Ver.…" with Win32 and the common controls, over
// TForm1Model: every handler is one call into the model; the listing and the batch run
// off this window's thread and post their results back as messages.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "desktop/AppSession.h"
#include "desktop/ConvertConfirmModel.h"
#include "desktop/Form1Model.h"
#include "desktop/WorkQueue.h"
#include "win32/FolderTree.h"
#include "win32/TBatchReportDialog.h"
#include "win32/TConvertConfirmDialog.h"
#include "win32/TForm2.h"
#include "win32/TPreviewPane.h"
#include "win32/Win32Ids.h"
#include "win32/Win32Text.h"

namespace veltrano::win32 {

class TForm1 : public IForm1View {
 public:
  // `session` has been started; the window applies its state and lists the reference folder.
  explicit TForm1(TAppSession& session);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  HWND Handle() const { return hwnd_; }
  TForm1Model& Model() { return *model_; }
  TFolderTree& Tree() { return *tree_; }
  // Progress and Cancel live inside the status bar.
  HWND Control(int id) const {
    HWND control = GetDlgItem(hwnd_, id);
    return control ? control : GetDlgItem(GetDlgItem(hwnd_, IDC_STATUS), id);
  }

  // Hooks for tests: opening a file, and the folder picker (returns the chosen folder or empty).
  std::function<void(const Text&)> OpenFileHook;
  std::function<Text(const Text& caption, const Text& start)> FolderPickerHook;
  // Instead of a modal report: the report window is created modeless and handed to the
  // hook, and destroyed when it returns.
  std::function<void(TBatchReportDialog&)> ReportHook;
  TPreviewPane& Preview() { return *pane_; }
  const TViewSettings& View() const { return view_; }
  // Called on the window's thread when a listing or a batch has finished.
  std::function<void()> OnListingFinished, OnBatchFinished;
  bool QuitOnDestroy = false;  // the program's one window ends the message loop

  // IForm1View
  void ShowMessage(const Text& message) override;
  void ShowErrorBeep(const Text& message) override;
  bool AskYesNo(const Text& question) override;
  void ShowBatchReport(const TBatchReport& report) override;
  void SetStatusText(const Text& text) override;
  void SetReferenceLabel(const Text& text) override;
  void OpenFile(const Text& path) override;
  void FocusDestinationButton() override;
  void RowsReset() override;
  void RowsAppended() override;
  void RowsMoved(const std::vector<std::size_t>& newPlace) override;
  void ListingFinished() override;
  void RowsChanged() override;
  void BatchStarted(int files) override;
  void BatchProgress(int done, int files) override;
  void BatchFinished(const TBatchReport& report) override;
  void CloseWindow() override;
  void SetBatchControls(const TBatchControls& controls) override;
  // "変換の確認", when the switch is on: the dry run's changes, "変換" or "キャンセル".
  bool ConfirmBatch(const Text& referenceFolder, const Text& destFolder, const std::vector<TBatchItem>& items,
                    const TConvertSettings& settings) override;
  void PostToWindowThread(std::function<void()> call) override;

  static constexpr UINT kRunCall = WM_APP + 1;
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  // The messages Handle passes on.
  LRESULT OnLabel1Colour(HDC dc);
  LRESULT OnNotify(NMHDR* header);
  void RunPostedCall(std::function<void()>* posted);  // takes it over
  void OnDpiChanged(int dpi, const RECT& frame);
  void OnLButtonDown(int x);
  void OnMouseMove(int x);
  void OnLButtonUp();
  void OnDestroy();
  // Whether a client x lies on the splitter after the tree or on the one before the pane.
  bool OnPanelSplitter(int x) const;
  bool OnPaneSplitter(int x) const;
  bool OnSplitterUnderCursor() const;
  void CreateControls();
  void Layout();
  void Notify(NMHDR* header);
  void Command(int id, int code);
  void Button1Click();
  void Button2Click();
  void ApplyNamePlan();  // the session's keep-empty and rules into the model
  std::vector<std::size_t> Selection() const;
  TWindowState CurrentState() const;
  bool Close();  // false while a batch is still stopping
  // The session ends: a batch stops after its current file without a question, the state is saved.
  void EndSession();
  void ShowSortArrow();
  void SelectAllRows();
  // The preview pane: shown or hidden, the focus row's drawing.
  void ShowPreview(bool shown);
  void UpdatePreviewFocus();
  // "変換 (T)": the model asks ConfirmBatch first.
  void ConvertClicked();
  void SaveView();

  TAppSession& session_;
  std::unique_ptr<TForm1Model> model_;
  std::unique_ptr<TFolderTree> tree_;
  TForm2 form2_;
  HWND hwnd_ = nullptr;
  int S(int n) const { return Scaled(n, dpi_); }  // a length of the layout at this window's resolution

  int dpi_ = 96;
  int panelWidth_ = 200;
  bool dragging_ = false;
  std::unique_ptr<TPreviewPane> pane_;
  TViewSettings view_;
  Text viewPath_;
  int paneLeft_ = 0;  // where the pane's splitter ends; 0 while the pane is hidden
  bool draggingPane_ = false;
  bool paneShown_ = false;  // shown and with room in the window
  bool preparing_ = false;  // "変換の確認"'s dry run is under way
  bool closed_ = false;
  int ownSelection_ = 0;  // the window itself changes the list's selection
  POINT dialog_{64, 64};
  std::unique_ptr<TWorkQueue> confirmQueue_;  // last: its job ends before the members it uses go
};

// Registers the window class and the common controls; once per process.
void RegisterWindowClasses();

}  // namespace veltrano::win32
