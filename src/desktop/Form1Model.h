// The main window without its window: the reference folder, the destination text, the
// filter, the rows of the file list and their sort, and the handlers of the list, the
// folder following and the convert button. Everything a handler asks of a window goes
// through IForm1View. The folder listing and the batch run on threads of their own and
// post their results to the window's thread, so the window never freezes; a new folder
// or filter abandons a listing under way, and a batch stops between files on request.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/BatchConvert.h"
#include "app/DrawingNames.h"
#include "app/FileListing.h"
#include "app/NameCheck.h"
#include "desktop/WorkQueue.h"
#include "settings/ConvertSettings.h"
#include "util/Platform.h"

namespace veltrano {

// Which controls of the main window a batch leaves usable: while it runs, the tree, the
// filter, the destination, the settings and the convert button are disabled and progress
// and Cancel are shown; Cancel is disabled once pressed.
struct TBatchControls {
  bool InputsEnabled = true;
  bool ProgressShown = false;
  bool CancelShown = false;
  bool CancelEnabled = false;
  bool operator==(const TBatchControls&) const = default;
};

class IForm1View {
 public:
  virtual ~IForm1View() = default;
  virtual void ShowMessage(const Text& message) = 0;     // plain box, OK button; returns once closed
  virtual void ShowErrorBeep(const Text& message) = 0;   // beep, then an error box with an OK button
  virtual bool AskYesNo(const Text& question) = 0;       // はい/いいえ; true for はい; returns once answered
  virtual void SetStatusText(const Text& text) = 0;
  virtual void SetReferenceLabel(const Text& text) = 0;  // Label1
  virtual void OpenFile(const Text& path) = 0;           // with the desktop's program for it
  virtual void FocusDestinationButton() = 0;
  // Each change of Rows is announced before it is made and reported after, so that a view
  // that reads Rows (Qt's) can follow it; a view that keeps no state of its own needs only
  // the calls after.
  // All rows may differ (cleared, sorted).
  virtual void RowsAboutToBeReset() {}
  virtual void RowsReset() = 0;
  // `count` rows added at the end of Rows.
  virtual void RowsAboutToBeAppended(std::size_t /*count*/) {}
  virtual void RowsAppended() = 0;
  // The rows changed places, none added or removed: newPlace[index before] = index after.
  virtual void RowsAboutToMove() {}
  virtual void RowsMoved(const std::vector<std::size_t>& newPlace) = 0;
  virtual void ListingFinished() {}
  // Texts of rows changed in place (the "設定" column), none added, removed or moved.
  virtual void RowsChanged() {}
  virtual void SetBatchControls(const TBatchControls& controls) = 0;
  // A batch began with this many drawings: the progress bar's range.
  virtual void BatchStarted(int files) = 0;
  virtual void BatchProgress(int done, int files) = 0;
  virtual void BatchFinished(const TBatchReport& report) = 0;
  // The report window of a batch that did not simply convert everything (BatchNeedsReport);
  // returns once it is closed.
  virtual void ShowBatchReport(const TBatchReport& report) = 0;
  // Closes the window as its close button would (a close asked for during a batch, once
  // the batch has stopped).
  virtual void CloseWindow() = 0;
  // Before a batch of `items` starts: the window may show what it would change and return
  // false to write nothing. Returns once answered.
  virtual bool ConfirmBatch(const Text& /*referenceFolder*/, const Text& /*destFolder*/,
                            const std::vector<TBatchItem>& /*items*/, const TConvertSettings& /*settings*/) {
    return true;
  }
  // Runs `call` on the window's thread later; callable from any thread. Calls posted by a
  // model that has since been destroyed must not run (tie them to the window's lifetime).
  virtual void PostToWindowThread(std::function<void()> call) = 0;
};

class TForm1Model {
 public:
  // `probeDocs` serve the listing thread, `convertDocs` the batch thread; `workFolder`
  // receives the images of JWW drawings during a conversion.
  TForm1Model(IForm1View& view, TJwDocuments& probeDocs, TJwDocuments& convertDocs, Text workFolder);
  ~TForm1Model();  // stops a batch after its current file and abandons a listing
  TForm1Model(const TForm1Model&) = delete;
  TForm1Model& operator=(const TForm1Model&) = delete;

  // The window's state after start-up: reference folder, destination, filter. Sets the
  // label and lists the reference folder. At a first start, when no reference folder was
  // saved, `firstStartFolder` (the user's home, FirstStartFolder) is the reference folder.
  void FormShow(const TWindowState& state, const Text& firstStartFolder = Text());
  // Writes the state this model owns (reference folder, destination, filter) into `state`.
  void SaveState(TWindowState& state) const;

  // Folder following: the tree's selection, read every kTimer1Interval ms. Empty or
  // unchanged does nothing, and so does anything during a batch.
  void Timer1Timer(const Text& selectFolder);
  static constexpr int kTimer1Interval = 200;
  // F5: the reference folder's files listed again (files added or removed since show up).
  // Nothing during a batch, whose rows must stay as they were chosen.
  void RefreshListing();
  void ComboBox1Select(int filterIndex);
  void ListView1ColumnClick(int column);
  // The column and direction the rows are sorted by, for the header's arrow: column -1 while
  // they are in the listing's order (no header click since the last listing began).
  struct TSortIndicator {
    int Column = -1;
    bool Descending = false;
    bool operator==(const TSortIndicator&) const = default;
  };
  TSortIndicator SortIndicator() const;
  // Select all (Ctrl+A): the view selects the rows it has. While a listing is still
  // arriving the rows that arrive later are to be selected too (SelectAllFollows), until
  // the user changes the selection or another folder or filter is listed.
  void SelectAll() { selectAllFollows_ = listing_; }
  void SelectionChangedByUser() { selectAllFollows_ = false; }
  bool SelectAllFollows() const { return selectAllFollows_; }
  // Convert pressed while all rows are selected and more are still arriving: the batch
  // waits for the listing's end and then takes every row.
  bool ConvertWaitsForListing() const { return pendingConvert_.has_value(); }
  // `selection` holds row indices in the order the list shows them.
  void ListView1DblClick(const std::vector<std::size_t>& selection);
  void ButtonTClick(const std::vector<std::size_t>& selection, const TConvertSettings& settings);
  // How a conversion decides each drawing's names beyond the settings (keep-empty, rules), and
  // why none may start now (rules switched on whose file cannot be read), both set by the window.
  TNamePlan NamePlan;
  Text NamePlanFault;
  // The names the "設定" column compares the listed drawings with, and NamePlan; the rows
  // listed are checked again. Until it is first called the column stays empty.
  void SetNames(const TConvertSettings& settings, const TNamePlan& plan);
  void BrowseForFolder1Accept(const Text& folder) { Edit1 = folder; }
  // Cancel of a running batch: the current file is finished, the rest are not reached.
  void CancelBatch();
  // The user or the system asks the window to close. True when it may close now. During a
  // batch the user is asked whether to stop it (the system is not): no, and nothing changes;
  // yes, and the batch stops after its current file, the status bar says so, no more boxes
  // are shown, and the model closes the window once the batch has ended (false then).
  enum class TCloseBy { User, EndRequest };
  bool CloseQuery(TCloseBy by = TCloseBy::User);
  // The window closes: stop a batch after its current file and wait for it, answering no
  // more message boxes; abandon a listing.
  void Shutdown();

  void ListFolder(const Text& folder);

  Text preFolder;
  Text Edit1;  // destination folder
  int FilterIndex = 0;
  int Sort1 = -1;
  int Sort2 = 0;
  std::vector<TFileRow> Rows;
  // A listing keeps its rows in name order until a header click: the order Windows shows,
  // whose file system keeps names sorted. On Windows the file system's own order is kept.
  bool ListInNameOrder = !platform::FolderEntriesComeInNameOrder();

  bool Listing() const { return listing_; }
  bool BatchRunning() const { return batchRunning_; }

 private:
  class TBatchWindow;
  void ListJob(std::uint64_t generation, Text folder, int filterIndex, bool byName);
  void BatchJob(std::vector<TBatchItem> items, Text referenceFolder, Text destFolder);
  // Fills the "設定" column of the drawings named, after their rows have been posted.
  void CheckJob(std::uint64_t generation, const Text& folder, const std::vector<Text>& names);
  void Recheck();  // the listed drawings again, with the names now
  bool recheck_ = false;
  // A batch pauses the check, which would take the disk and processor from it; the rows are
  // checked again once it has ended.
  std::atomic<bool> checkPaused_{false};
  bool recheckAfterBatch_ = false;
  Text listedFolder_;  // the folder whose files are the rows
  void BatchEnded(const TBatchReport& report);
  void Post(std::function<void()> call);
  // Shows a message box from the batch thread and waits until it is closed.
  void ShowMessageAndWait(const Text& message);

  IForm1View& view_;
  TJwDocuments& probeDocs_;
  TJwDocuments& convertDocs_;
  Text workFolder_;
  std::atomic<std::uint64_t> generation_{0};
  bool listing_ = false;
  bool nameOrder_ = false;  // the rows are in name order: no header click since the listing began
  bool sorted_ = false;     // a header click sorted the rows of this listing
  bool selectAllFollows_ = false;
  std::optional<TConvertSettings> pendingConvert_;
  bool batchRunning_ = false;
  bool closeWhenStopped_ = false;
  bool askingToClose_ = false;
  std::optional<TBatchReport> reportAfterQuestion_;  // a batch that ended while the user was asked
  TStopFlag stop_{false};
  std::atomic<bool> closing_{false};
  std::mutex waitMutex_;
  std::condition_variable waitCv_;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  TConvertSettings batchSettings_;
  TNamePlan batchPlan_;
  std::mutex checkMutex_;
  std::shared_ptr<const TExpectedNames> checkNames_;  // read by the listing thread under checkMutex_
  // Last: they stop (and join) first when the model goes.
  std::unique_ptr<TWorkQueue> listQueue_ = std::make_unique<TWorkQueue>();
  std::unique_ptr<TWorkQueue> batchQueue_ = std::make_unique<TWorkQueue>();
};

// Status and message texts of the main window.
Text ReferenceLabelText(const Text& folder);  // "参照フォルダ：" + folder

}  // namespace veltrano
