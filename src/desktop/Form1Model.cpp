#include "desktop/Form1Model.h"

#include <chrono>
#include <unordered_map>

#include "desktop/BatchReportModel.h"
#include "text/ProgramTexts.h"
#include "util/FileUtils.h"

namespace veltrano {

namespace {


// Rows reach the window in chunks: the first at once, then at most every 20 ms or every
// 500 rows, so that neither the first rows nor the window's thread wait long.
constexpr auto kChunkInterval = std::chrono::milliseconds(20);
constexpr std::size_t kChunkRows = 500;

}  // namespace

Text ReferenceLabelText(const Text& folder) { return ProgramText(TTextId::ReferenceLabel, TLanguage::Japanese, {folder}); }

// What the batch asks of the window, from the batch's thread: status texts and progress
// are posted; a message box is posted and waited for, so the messages keep their order
// between the files and the batch does not run ahead of them.
class TForm1Model::TBatchWindow : public IConvertWindow {
 public:
  TBatchWindow(TForm1Model& model, int files) : model_(model), files_(files) {}
  void ShowMessage(const Text& message) override { model_.ShowMessageAndWait(message); }
  void SetStatusText(const Text& text) override {
    model_.Post([&view = model_.view_, text] { view.SetStatusText(text); });
  }
  void FocusDestinationButton() override {
    model_.Post([&view = model_.view_] { view.FocusDestinationButton(); });
  }
  void FileFinished() override {
    const int done = ++done_;
    model_.Post([&view = model_.view_, done, files = files_] { view.BatchProgress(done, files); });
  }

 private:
  TForm1Model& model_;
  int files_;
  int done_ = 0;
};

TForm1Model::TForm1Model(IForm1View& view, TJwDocuments& probeDocs, TJwDocuments& convertDocs, Text workFolder)
    : view_(view), probeDocs_(probeDocs), convertDocs_(convertDocs), workFolder_(std::move(workFolder)) {}

TForm1Model::~TForm1Model() {
  Shutdown();
  *alive_ = false;
}

void TForm1Model::Post(std::function<void()> call) {
  view_.PostToWindowThread([alive = alive_, call = std::move(call)] {
    if (*alive) call();
  });
}

void TForm1Model::ShowMessageAndWait(const Text& message) {
  if (closing_) return;
  auto done = std::make_shared<bool>(false);
  Post([this, message, done] {
    if (!closing_) view_.ShowMessage(message);
    {
      std::lock_guard lock(waitMutex_);
      *done = true;
    }
    waitCv_.notify_all();
  });
  std::unique_lock lock(waitMutex_);
  waitCv_.wait(lock, [&] { return *done || closing_.load(); });
}

void TForm1Model::Shutdown() {
  ++generation_;
  stop_ = true;
  {
    std::lock_guard lock(waitMutex_);
    closing_ = true;
  }
  waitCv_.notify_all();
  listQueue_->Stop();
  batchQueue_->Stop();
}

void TForm1Model::CancelBatch() {
  if (!batchRunning_) return;
  stop_ = true;
  view_.SetBatchControls({.InputsEnabled = false, .ProgressShown = true, .CancelShown = true, .CancelEnabled = false});
}

bool TForm1Model::CloseQuery(TCloseBy by) {
  if (!batchRunning_) return true;
  if (!closeWhenStopped_) {
    if (by == TCloseBy::User) {
      if (askingToClose_) return false;
      askingToClose_ = true;
      const bool stop = view_.AskYesNo(ProgramText(TTextId::AskStopBatch));
      askingToClose_ = false;
      std::optional<TBatchReport> ended = std::move(reportAfterQuestion_);
      reportAfterQuestion_.reset();
      if (!stop) {
        if (ended) BatchEnded(*ended);
        return false;
      }
      if (!batchRunning_) return true;  // it ended while the user was asked
    }
    closeWhenStopped_ = true;
    CancelBatch();
    {
      std::lock_guard lock(waitMutex_);
      closing_ = true;  // no more boxes, and a box the batch waits for is let go
    }
    waitCv_.notify_all();
    view_.SetStatusText(ProgramText(TTextId::Stopping));
  }
  return false;
}

void TForm1Model::FormShow(const TWindowState& state, const Text& firstStartFolder) {
  preFolder = state.preFolder.empty() ? firstStartFolder : state.preFolder;
  Edit1 = state.DestFolder;
  FilterIndex = state.FilterIndex;
  Sort1 = -1;
  Sort2 = 0;
  view_.SetReferenceLabel(ReferenceLabelText(preFolder));
  ListFolder(preFolder);
}

void TForm1Model::SaveState(TWindowState& state) const {
  state.preFolder = preFolder;
  state.DestFolder = Edit1;
  state.FilterIndex = FilterIndex;
}

void TForm1Model::ListFolder(const Text& folder) {
  const std::uint64_t generation = ++generation_;  // abandons a listing under way
  const bool exists = !folder.empty() && IsFolder(folder);
  // No folder chosen yet, or one that has gone: say so rather than "searching" for ever.
  view_.SetStatusText(exists ? SearchingStatusText()
                             : ProgramText(folder.empty() ? TTextId::ChooseFolderStatus : TTextId::MissingReference));
  listing_ = false;
  recheck_ = false;
  recheckAfterBatch_ = false;
  listedFolder_ = folder;
  sorted_ = false;
  selectAllFollows_ = false;
  pendingConvert_.reset();
  view_.RowsAboutToBeReset();
  Rows.clear();
  view_.RowsReset();
  nameOrder_ = ListInNameOrder;
  if (closing_ || !exists) return;
  listing_ = true;
  listQueue_->Post([this, generation, folder, filter = FilterIndex, byName = nameOrder_] {
    ListJob(generation, folder, filter, byName);
  });
}

void TForm1Model::ListJob(std::uint64_t generation, Text folder, int filterIndex, bool byName) {
  auto stale = [&] { return generation_.load() != generation; };
  if (stale()) return;
  TFileProbe probe(probeDocs_);
  std::vector<TFileRow> chunk;
  auto lastPost = std::chrono::steady_clock::now();
  bool first = true;
  auto postChunk = [&] {
    // Sorted here, so that the window's thread only merges.
    if (byName) SortRowsByName(chunk);
    Post([this, generation, rows = std::move(chunk)]() mutable {
      if (generation_.load() != generation || rows.empty()) return;
      // Added at the end, then, in name order, merged with the rows before them: two steps a
      // view can follow, its selection moving with the rows.
      const std::size_t first = Rows.size();
      view_.RowsAboutToBeAppended(rows.size());
      Rows.insert(Rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
      view_.RowsAppended();
      if (nameOrder_ && first > 0 && NameOrderLess(Rows[first], Rows[first - 1])) {
        view_.RowsAboutToMove();
        const std::vector<std::size_t> newPlace = MergeAppendedRowsByName(Rows, first);
        view_.RowsMoved(newPlace);
      }
    });
    chunk.clear();
    chunk.reserve(kChunkRows);  // the rows went with the post: room for the next chunk at once
    lastPost = std::chrono::steady_clock::now();
    first = false;
  };
  bool abandoned = false;
  std::vector<Text> drawings;  // checked once every row is shown
  const std::size_t count = ForEachFileRow(folder, filterIndex, probe, [&](TFileRow& row) {
                              if (stale()) {
                                abandoned = true;
                                return false;
                              }
                              if (IsCheckedRow(row)) drawings.push_back(row.Name);
                              chunk.push_back(std::move(row));
                              if (first || chunk.size() >= kChunkRows ||
                                  std::chrono::steady_clock::now() - lastPost >= kChunkInterval)
                                postChunk();
                              return true;
                            },
                            [&](std::size_t found) {
                              // Room for every row at once: the window's thread then never moves them to grow.
                              Post([this, generation, found] {
                                if (generation_.load() == generation) Rows.reserve(found);
                              });
                              drawings.reserve(found);
                            }).value_or(0);
  if (abandoned) return;
  if (!chunk.empty()) postChunk();
  Post([this, generation, count] {
    if (generation_.load() != generation) return;
    listing_ = false;
    selectAllFollows_ = false;
    view_.SetStatusText(ListedStatusText(count));
    view_.ListingFinished();
    if (recheck_) {
      recheck_ = false;
      Recheck();
    }
    if (pendingConvert_) {
      const TConvertSettings settings = std::move(*pendingConvert_);
      pendingConvert_.reset();
      std::vector<std::size_t> all(Rows.size());
      for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
      ButtonTClick(all, settings);
    }
  });
  CheckJob(generation, folder, drawings);
}

void TForm1Model::SetNames(const TConvertSettings& settings, const TNamePlan& plan) {
  NamePlan = plan;
  {
    std::lock_guard lock(checkMutex_);
    checkNames_ = std::make_shared<const TExpectedNames>(settings, plan);
  }
  // A listing under way may have begun its check with the names before: checked again once it ends.
  if (listing_) {
    recheck_ = true;
    return;
  }
  Recheck();
}

void TForm1Model::Recheck() {
  if (closing_) return;
  std::vector<Text> drawings;
  for (TFileRow& row : Rows) {
    row.Check.clear();
    if (IsCheckedRow(row)) drawings.push_back(row.Name);
  }
  view_.RowsChanged();
  if (drawings.empty()) return;
  listQueue_->Post([this, generation = generation_.load(), folder = listedFolder_, drawings = std::move(drawings)] {
    CheckJob(generation, folder, drawings);
  });
}

void TForm1Model::CheckJob(std::uint64_t generation, const Text& folder, const std::vector<Text>& names) {
  std::shared_ptr<const TExpectedNames> check;
  {
    std::lock_guard lock(checkMutex_);
    check = checkNames_;
  }
  if (!check || names.empty()) return;
  std::vector<std::pair<Text, Text>> chunk;
  auto lastPost = std::chrono::steady_clock::now();
  auto postChunk = [&] {
    Post([this, generation, texts = std::move(chunk)] {
      if (generation_.load() != generation) return;
      // The rows may have been sorted since: found by name, which is unique in a folder.
      std::unordered_map<Text, std::size_t> rowOf;
      rowOf.reserve(Rows.size());
      for (std::size_t i = 0; i < Rows.size(); ++i) rowOf.emplace(Rows[i].Name, i);
      for (const auto& [name, text] : texts)
        if (const auto it = rowOf.find(name); it != rowOf.end()) Rows[it->second].Check = text;
      view_.RowsChanged();
    });
    chunk.clear();
    chunk.reserve(kChunkRows);  // the texts went with the post: room for the next chunk at once
    lastPost = std::chrono::steady_clock::now();
  };
  for (const Text& name : names) {
    if (generation_.load() != generation) return;
    if (checkPaused_) {
      Post([this, generation] {
        if (generation_.load() == generation) recheckAfterBatch_ = true;
      });
      return;
    }
    chunk.emplace_back(name, CheckColumnText(probeDocs_, JoinPath(folder, name), *check));
    if (chunk.size() >= kChunkRows || std::chrono::steady_clock::now() - lastPost >= kChunkInterval * 5) postChunk();
  }
  if (!chunk.empty()) postChunk();
}

void TForm1Model::Timer1Timer(const Text& selectFolder) {
  if (batchRunning_ || selectFolder.empty() || selectFolder == preFolder) return;
  view_.SetReferenceLabel(ReferenceLabelText(selectFolder));
  ListFolder(selectFolder);
  preFolder = selectFolder;
}

void TForm1Model::RefreshListing() {
  if (batchRunning_ || preFolder.empty()) return;
  ListFolder(preFolder);
}

void TForm1Model::ComboBox1Select(int filterIndex) {
  FilterIndex = filterIndex;
  ListFolder(preFolder);
}

void TForm1Model::ListView1ColumnClick(int column) {
  if (column < 0 || column >= kFileViewColumnCount) return;
  Sort1 = column;
  Sort2 = 1 - Sort2;
  nameOrder_ = false;  // rows that arrive after a click go at the end
  sorted_ = true;
  view_.RowsAboutToBeReset();
  SortRows(Rows, Sort1, Sort2 == 1);
  view_.RowsReset();
}

TForm1Model::TSortIndicator TForm1Model::SortIndicator() const {
  if (!sorted_) return {};
  return {Sort1, Sort2 == 1};
}

void TForm1Model::ListView1DblClick(const std::vector<std::size_t>& selection) {
  if (StripSpaces(preFolder).empty()) {
    view_.ShowErrorBeep(ProgramText(TTextId::NoReference));
    view_.SetStatusText(ProgramText(TTextId::NoReference));
    return;
  }
  if (!IsFolder(preFolder)) {
    view_.ShowMessage(ProgramText(TTextId::MissingReference));
    view_.SetStatusText(ProgramText(TTextId::MissingReference));
    return;
  }
  if (selection.empty() || selection.front() >= Rows.size()) {
    view_.ShowMessage(ProgramText(TTextId::NoFileChosen));
    view_.SetStatusText(ProgramText(TTextId::NoFileChosen));
    return;
  }
  const Text& name = Rows[selection.front()].Name;
  if (name.empty()) {
    view_.SetStatusText(ProgramText(TTextId::NoFileChosen));
    return;
  }
  const Text path = JoinPath(preFolder, name);
  view_.OpenFile(path);
  view_.SetStatusText(ProgramText(TTextId::OpenedFile, TLanguage::Japanese, {path}));
}

void TForm1Model::ButtonTClick(const std::vector<std::size_t>& selection, const TConvertSettings& settings) {
  if (batchRunning_ || closing_ || pendingConvert_) return;
  if (!NamePlanFault.empty()) {
    view_.ShowMessage(NamePlanFault);
    return;
  }
  if (selectAllFollows_ && listing_) {
    // Part of a folder is never converted silently: all of it, once it is listed.
    pendingConvert_ = settings;
    view_.SetStatusText(ProgramText(TTextId::ConvertAfterListing));
    return;
  }
  // The destination's checks are quick and answered here; the files are looked at on the
  // batch's thread, so that the window says at once that the batch is starting.
  if (const auto refusal = DestinationRefusal({preFolder}, Edit1)) {
    view_.ShowMessage(ProgramText(*refusal));
    view_.FocusDestinationButton();
    return;
  }
  std::vector<TBatchItem> items;
  for (std::size_t index : selection)
    if (index < Rows.size()) items.push_back({JoinPath(preFolder, Rows[index].Name), Rows[index].Name});
  const Text reference = preFolder, dest = Edit1;
  // Empty names everywhere (a first start, say) would erase every name of the drawings: asked
  // first, "いいえ" the default.
  if (!items.empty() && ErasesEveryName(settings, NamePlan) && !view_.AskYesNo(ProgramText(TTextId::ConvertErasesEveryName))) {
    if (!closing_) view_.SetStatusText(ProgramText(TTextId::ConfirmCancelled));
    return;
  }
  if (closing_ || batchRunning_) return;
  if (!view_.ConfirmBatch(reference, dest, items, settings)) {
    if (!closing_) view_.SetStatusText(ProgramText(TTextId::ConfirmCancelled));
    return;
  }
  // The window may have been closed, or a batch begun, while the question was open.
  if (closing_ || batchRunning_) return;
  batchRunning_ = true;
  checkPaused_ = true;
  stop_ = false;
  batchSettings_ = settings;
  batchPlan_ = NamePlan;
  view_.SetStatusText(ProgramText(TTextId::BatchStarting, TLanguage::Japanese, {IntToText(static_cast<int>(items.size()))}));
  view_.SetBatchControls({.InputsEnabled = false, .ProgressShown = true, .CancelShown = true, .CancelEnabled = true});
  view_.BatchStarted(static_cast<int>(items.size()));
  batchQueue_->Post([this, items = std::move(items), reference, dest]() mutable {
    BatchJob(std::move(items), std::move(reference), std::move(dest));
  });
}

void TForm1Model::BatchJob(std::vector<TBatchItem> items, Text referenceFolder, Text destFolder) {
  TBatchPlan plan = PlanBatch({referenceFolder}, destFolder, items);
  TBatchReport report;
  if (plan.Refused()) {
    // The folder changed since the button was pressed.
    report.Refused = true;
    Post([this, refusal = *plan.Refusal] {
      if (closing_) return;
      view_.ShowMessage(ProgramText(refusal));
      view_.FocusDestinationButton();
    });
  } else {
    const int files = plan.Drawings();
    Post([this, files] { view_.BatchStarted(files); });
    TBatchWindow window(*this, files);
    TFileConverter converter(batchSettings_, *convertDocs_.JWW, *convertDocs_.JWC);
    // No box per file: the report window shows everything at the end.
    const TBatchOptions options{.Messages = false, .StopOnDestinationFault = true, .Names = &batchPlan_};
    report = RunBatch(window, plan, batchSettings_, workFolder_, options, &stop_, &converter);
  }
  Post([this, report = std::move(report)] {
    batchRunning_ = false;
    checkPaused_ = false;
    if (recheckAfterBatch_) {
      recheckAfterBatch_ = false;
      Recheck();
    }
    view_.SetBatchControls({});
    if (askingToClose_) {
      reportAfterQuestion_ = report;  // shown once the user has answered, unless the window closes
      return;
    }
    BatchEnded(report);
  });
}

void TForm1Model::BatchEnded(const TBatchReport& report) {
  view_.BatchFinished(report);
  if (closeWhenStopped_) {
    view_.CloseWindow();
    return;
  }
  // A window that is closing shows no report.
  if (!closing_ && !report.Refused && BatchNeedsReport(report)) view_.ShowBatchReport(report);
}

}  // namespace veltrano
