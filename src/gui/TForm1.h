// The main window "Veltrano Ver.…": folder tree, filter, destination, settings and
// convert buttons, the file list and the status bar, over TForm1Model. Handlers are one
// call into the model; the listing and the batch run off this window's thread.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>

#include "desktop/AppSession.h"
#include "desktop/ConvertConfirmModel.h"
#include "desktop/Form1Model.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableView;
class QTimer;

namespace veltrano::gui {

class TBatchReportDialog;
class TConvertConfirmDialog;
class TPreviewPane;
class TFileTableModel;
class TForm2;
class TplExplorerFolderTree;

// Where a window of this size and position goes so that it lies on one of the screens:

class TForm1 : public QMainWindow, public IForm1View {
  Q_OBJECT

 public:
  // `session` has been started; the window applies its state and lists the reference folder.
  explicit TForm1(TAppSession& session, QWidget* parent = nullptr);
  ~TForm1() override;

  // Hooks for tests and the screenshots: opening a file, and the folder picker.
  static void SetOpenFileHook(std::function<void(const Text&)> hook);
  static void SetFolderPickerHook(std::function<QString(const QString& caption, const QString& start)> hook);
  // Instead of a modal report: the report window is shown and handed to the hook, and
  // closed when it returns.
  static void SetReportHook(std::function<void(TBatchReportDialog&)> hook);
  // Instead of a modal "変換の確認": the window is shown and handed to the hook, and the
  // batch starts when the hook has accepted it (its 変換).
  static void SetConfirmHook(std::function<void(TConvertConfirmDialog&)> hook);

  // The system asks the program to end (SIGTERM and the like): the close that follows asks
  // nothing, and a batch stops after its current file.
  void EndRequested() { endRequested_ = true; }

  TForm1Model& Model() { return *model_; }
  TForm2* SettingsDialog() const { return Form2; }

  // IForm1View
  void ShowMessage(const Text& message) override;
  void ShowErrorBeep(const Text& message) override;
  bool AskYesNo(const Text& question) override;
  void ShowBatchReport(const TBatchReport& report) override;
  void SetStatusText(const Text& text) override;
  void SetReferenceLabel(const Text& text) override;
  void OpenFile(const Text& path) override;
  void FocusDestinationButton() override;
  void RowsAboutToBeReset() override;
  void RowsReset() override;
  void RowsAboutToBeAppended(std::size_t count) override;
  void RowsAppended() override;
  void RowsAboutToMove() override;
  void RowsMoved(const std::vector<std::size_t>& newPlace) override;
  void ListingFinished() override;
  void RowsChanged() override;
  void BatchStarted(int files) override;
  void BatchProgress(int done, int files) override;
  void BatchFinished(const TBatchReport& report) override;
  void CloseWindow() override;
  void SetBatchControls(const TBatchControls& controls) override;
  void PostToWindowThread(std::function<void()> call) override;
  bool ConfirmBatch(const Text& referenceFolder, const Text& destFolder, const std::vector<TBatchItem>& items,
                    const TConvertSettings& settings) override;

  QLabel* Label1;
  QWidget* Panel1;
  TplExplorerFolderTree* plExplorerFolderTree1;
  QSplitter* Splitter1;
  QWidget *Panel2, *Panel3;
  QLabel *Label2, *Label3, *Label4;
  QComboBox* ComboBox1;
  QPushButton *Button1, *Button2, *ButtonT, *ButtonX;
  QLineEdit* Edit1;
  QTableView* ListView1;
  QLabel* StatusBar1;  // the status bar's one text
  QProgressBar* ProgressBar1;
  QPushButton* ButtonCancel;
  QTimer* Timer1;
  TForm2* Form2;
  // The preview pane beside the list, shown or hidden by ButtonPreview in the status bar.
  QSplitter* SplitterPreview;
  TPreviewPane* Preview;
  QPushButton* ButtonPreview;

 signals:
  void listingFinished();
  void batchFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The window, step by step.
  QWidget* BuildCentral();
  QWidget* BuildCommandPanel();
  QTableView* BuildFileList();
  void BuildStatusBar();
  void WireSignals();
  void RestoreState();
  void Timer1Timer();
  void Button1Click();
  void Button2Click();
  void ButtonTClick();
  void ApplyNamePlan();  // the session's keep-empty and rules into the model
  std::vector<std::size_t> Selection() const;
  TWindowState CurrentState() const;
  // The preview follows the focus row while it is shown.
  void FocusPreview();
  void ShowPreview(bool shown);
  TViewSettings viewSettings_;

  TAppSession& session_;
  std::unique_ptr<TForm1Model> model_;
  void ShowSortArrow();
  // A selection the user changes ends Ctrl+A's following of a listing.
  void SelectionChanged();

  TFileTableModel* table_;
  bool ownSelection_ = false;  // the window itself changes the selection
  int appendedFrom_ = 0;
  int dialogLeft_, dialogTop_;
  bool closed_ = false;
  bool shown_ = false;
  bool endRequested_ = false;
};

}  // namespace veltrano::gui
