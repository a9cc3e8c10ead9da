#include "app/BatchConvert.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "text/ProgramTexts.h"
#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "settings/AppPaths.h"
#include "util/BinaryStream.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

namespace veltrano {
namespace {

Text UnsupportedExtensionText(const Text& name, const Text& ext, TLanguage language) {
  return ProgramText(TTextId::UnsupportedExtension, language, {name, ext});
}

// Why the probe refused a file: it is not a drawing, or it could not even be opened (gone
// since it was selected, not readable, or a folder), which the user fixes differently.
TFailReason ProbeFailureReason(const Text& source) {
  const platform::TOpenCheck check = platform::CheckReadable(source);
  if (check.CanOpen) return {TFailKind::NotDrawing, {}};
  return {TFailKind::CannotOpen, check.SystemError};
}

// A document's failure, with its own error when it gave one.
TFailReason DocumentFailure(TFailKind kind, const std::string& lastError) { return {kind, FromUtf8(lastError)}; }

bool SameFolder(const Text& a, const Text& b) {
  if (TextToUpper(a) == TextToUpper(b)) return true;
  // Two different texts can name one folder ("/x/", "/x/.", a link): compare the folders themselves.
  return platform::IsSameFile(a, b);
}

// A name that stands for one entry of the destination folder. Anything else ("..", a
// separator of the system) could put the drawing or its backup outside that folder.
bool IsEntryName(const Text& name) {
  return !name.empty() && name != u"." && name != u".." &&
         std::none_of(name.begin(), name.end(), platform::IsPathSeparator) && !platform::HasForbiddenPathChar(name);
}

// The save writes back only the images present in the work folder; one that could not
// be copied out whole (no work folder, a full disk, data cut short) would be lost.
bool ImagesCopiedOut(const TJwwData& jww) {
  for (int i = 0; i < jww.BindImageN && i < static_cast<int>(jww.BindImage.size()); ++i) {
    const TBindImageType& image = jww.BindImage[i];
    if (image.Fsize <= 0 || !TJwwData::IsPlainFileName(image.Fname)) continue;
    if (!jww.BindImageExp || jww.BindImageFolder.empty()) return false;
    const platform::TFileInfo info = platform::QueryFileInfo(jww.BindImageFolder + image.Fname);
    if (info.Kind != platform::TFileKind::File || info.Size != static_cast<std::uint64_t>(image.Fsize)) return false;
  }
  return true;
}

}  // namespace

int TBatchReport::FailedCount() const {
  return static_cast<int>(std::count_if(Files.begin(), Files.end(),
                                        [](const TFileReport& f) { return f.Outcome == TFileOutcome::Failed; }));
}

int TBatchReport::NotReachedCount() const {
  return static_cast<int>(std::count_if(Files.begin(), Files.end(),
                                        [](const TFileReport& f) { return f.Outcome == TFileOutcome::NotReached; }));
}

int TBatchReport::UnsupportedCount() const {
  return static_cast<int>(std::count_if(Files.begin(), Files.end(),
                                        [](const TFileReport& f) { return f.Outcome == TFileOutcome::Unsupported; }));
}

int TBatchReport::WarningCount() const {
  std::size_t n = 0;
  for (const TFileReport& f : Files) n += f.Warnings.size();
  return static_cast<int>(n);
}

bool DestinationAcceptsFiles(const Text& folder) {
  if (!IsFolder(folder)) return false;
  try {
    // Never renamed into place: the probe leaves no name behind.
    TAtomicFileSink probe(JoinPath(folder, u"veltrano-probe.tmp"));
    const std::uint8_t byte = 0;
    probe.WriteAll(&byte, 1);
    probe.Discard();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

int TBatchPlan::Drawings() const {
  return static_cast<int>(std::count_if(Files.begin(), Files.end(), [](const TPlannedFile& f) {
    return !f.Unsupported && f.FailReason.empty();
  }));
}

Text NameLabel(TNameKind kind, int index, TLanguage language) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  switch (kind) {
    case TNameKind::Group:
      return ProgramText(TTextId::GroupLabel, language, {Text(1, kHex[index & 15])});
    case TNameKind::Layer:
      return ProgramText(TTextId::LayerLabel, language, {Text(1, kHex[(index >> 4) & 15]) + u"-" + kHex[index & 15]});
    case TNameKind::SxfColor:
      return ProgramText(TTextId::SxfColorLabel, language, {IntToText(index)});
    case TNameKind::SxfLineType:
      return ProgramText(TTextId::SxfLineTypeLabel, language, {IntToText(index)});
  }
  return {};
}

Text ReasonText(const TFailReason& reason, TLanguage language) {
  const auto text = [language](TTextId id, std::initializer_list<Text> args = {}) { return ProgramText(id, language, args); };
  const auto withDetail = [&](TTextId id) {
    return reason.Detail.empty() ? text(id) : text(id) + text(TTextId::Detail, {reason.Detail});
  };
  switch (reason.Kind) {
    case TFailKind::None: return {};
    case TFailKind::NotDrawing: return text(TTextId::ReasonNotDrawing);
    case TFailKind::CannotOpen:
      return text(TTextId::ReasonCannotOpen,
                  {reason.Detail.empty() ? text(TTextId::ReasonNotRegularFile) : reason.Detail});
    case TFailKind::Unreadable: return withDetail(TTextId::ReasonUnreadable);
    case TFailKind::CannotWrite: return withDetail(TTextId::ReasonCannotWrite);
    case TFailKind::Images: return text(TTextId::ReasonImages);
    case TFailKind::SameName: return text(TTextId::ReasonSameName);
    case TFailKind::NotAName: return text(TTextId::ReasonNotAName);
    case TFailKind::NoBackup: return text(TTextId::ReasonNoBackup);
    case TFailKind::BackupClash: return text(TTextId::ReasonBackupClash, {reason.Detail});
    case TFailKind::NotReached: return text(TTextId::ReasonNotReached);
    case TFailKind::Unsupported: return text(TTextId::ReasonUnsupported, {reason.Detail});
    case TFailKind::DestinationFailed: return text(TTextId::ReasonDestinationFailed);
  }
  return {};
}

Text NameWarningText(const TFileReport& file, const TNameWarning& warning, TLanguage language,
                     const Text& jwwUnicodeHint) {
  const auto quoted = [](const Text& t) { return u"\"" + t + u"\""; };
  const bool jwc = file.Format == u"JWC";
  if (warning.Kind == TNameWarningKind::Cut) {
    const int limit = !jwc ? kJwwNameLimit : warning.Name == TNameKind::Group ? kJwcGroupNameLimit : kJwcLayerNameLimit;
    return ProgramText(TTextId::WarnCut, language, {IntToText(limit), quoted(warning.Configured), quoted(warning.Written)});
  }
  // What code page 932 makes of the name: every character it cannot hold becomes "?".
  const Text stored = AnsiBytesToText(TextToAnsiBytes(warning.Written));
  return ProgramText(TTextId::WarnCodePage, language, {quoted(warning.Written), quoted(stored)}) +
         (jwc ? ProgramText(TTextId::WarnJwcNoUnicode, language) : jwwUnicodeHint);
}

Text ConvertedStatusText(int converted, TLanguage language) {
  return ProgramCountText(TTextId::ConvertedCount, converted, language);
}

Text FailureSummaryText(const TBatchReport& report, TLanguage language) {
  const int failed = report.FailedCount() + report.NotReachedCount();
  if (failed == 0) return {};
  Text text = ProgramCountText(TTextId::FailedCount, failed, language);
  for (const auto& f : report.Files) {
    if (f.Outcome != TFileOutcome::Failed && f.Outcome != TFileOutcome::NotReached) continue;
    text += ProgramText(TTextId::FailureItem, language, {f.Name, ReasonText(f.Reason, language)});
  }
  return text;
}

// ---------------------------------------------------------------- one file

TFileConverter::TFileConverter(const TConvertSettings& settings, Text workFolder)
    : settings_(settings),
      ownJww_(std::make_unique<TJwwData>()),
      ownJwc_(std::make_unique<TJwcData>()),
      jww_(ownJww_.get()),
      jwc_(ownJwc_.get()) {
  jww_->BindImageFolder = workFolder.empty() ? Text() : IncludeTrailingSeparator(workFolder);
  jww_->BindImageExp = !workFolder.empty();
  jww_->BindImageExr = true;
}

TFileConverter::TFileConverter(const TConvertSettings& settings, TJwwData& jww, TJwcData& jwc)
    : settings_(settings), jww_(&jww), jwc_(&jwc) {}

TFileConverter::~TFileConverter() {
  JwwDataFree(*jww_);
  jwc_->DataFree();
}

void TFileConverter::JwwDataFree(TJwwData& jww) {
  jww.BindImageDeleteGzFile();
  jww.BindImageDeleteNonGzFile();
  jww.DataFree();
  jww.BindImageInit();
}

void TFileConverter::ConvertFile(const Text& source, const Text& destination, const Text& ext, bool dryRun,
                                 TFileReport& report) {
  if (ext == u".jwc") {
    report.Format = u"JWC";
    if (jwc_->FileCheck(source))
      ConvertJwcFile(source, destination, dryRun, report);
    else
      report.Reason = ProbeFailureReason(source);
  } else if (ext == u".jww") {
    report.Format = u"JWW";
    if (jww_->FileCheck(source))
      ConvertJwwFile(source, destination, dryRun, report);
    else
      report.Reason = ProbeFailureReason(source);
  }
}

void TFileConverter::ConvertJwwFile(const Text& source, const Text& destination, bool dryRun, TFileReport& report) {
  TJwwData& jww = *jww_;
  const bool extract = jww.BindImageExp;
  if (dryRun) jww.BindImageExp = false;  // a dry run copies no image out
  if (!jww.FileIn(source)) {
    report.Reason = DocumentFailure(TFailKind::Unreadable, jww.LastError());
  } else if (!dryRun && !ImagesCopiedOut(jww)) {
    report.Reason = {TFailKind::Images, {}};
  } else {
    report.Version = jww.Enthd.jwVer;
    const bool unicodeOut = jww.MojiEncode || settings_.UseUnicode;
    // The plan starts from the names the drawing holds, before anything is written into it.
    const TConvertSettings planned = Planned() ? PlannedNames(settings_, *plan_, NamesOfDrawing(jww)) : TConvertSettings();
    TNamesApplied applied = ApplyNames(jww, Planned() ? planned : settings_, unicodeOut);
    report.Changes = std::move(applied.Changes);
    report.Warnings = std::move(applied.Warnings);
    jww.SetFileOutOption(unicodeOut ? 32 : 0);
    if (dryRun) {
      report.Outcome = TFileOutcome::Checked;
    } else if (jww.FileOut(destination, jww.Enthd.jwVer)) {
      report.Outcome = TFileOutcome::Converted;
    } else {
      // The writer leaves an existing destination as it was: it still holds the old drawing.
      report.Reason = {TFailKind::CannotWrite, {}};
    }
  }
  JwwDataFree(jww);
  jww.BindImageExp = extract;
}

void TFileConverter::ConvertJwcFile(const Text& source, const Text& destination, bool dryRun, TFileReport& report) {
  TJwcData& jwc = *jwc_;
  if (!jwc.FileIn(source)) {
    report.Reason = DocumentFailure(TFailKind::Unreadable, jwc.LastError());
  } else {
    const TConvertSettings planned = Planned() ? PlannedNames(settings_, *plan_, NamesOfDrawing(jwc)) : TConvertSettings();
    TNamesApplied applied = ApplyNames(jwc, Planned() ? planned : settings_);
    report.Changes = std::move(applied.Changes);
    report.Warnings = std::move(applied.Warnings);
    if (dryRun) {
      report.Outcome = TFileOutcome::Checked;
    } else if (jwc.FileOut(destination)) {
      report.Outcome = TFileOutcome::Converted;
    } else {
      report.Reason = DocumentFailure(TFailKind::CannotWrite, jwc.LastError());
    }
  }
  jwc.DataFree();
}

// ---------------------------------------------------------------- the batch

namespace {

class TSerialWindow : public IConvertWindow {
 public:
  explicit TSerialWindow(IConvertWindow& inner) : inner_(inner) {}
  void ShowMessage(const Text& m) override { std::lock_guard lock(mutex_); inner_.ShowMessage(m); }
  void SetStatusText(const Text& t) override { std::lock_guard lock(mutex_); inner_.SetStatusText(t); }
  void FocusDestinationButton() override { std::lock_guard lock(mutex_); inner_.FocusDestinationButton(); }
  void FileStarted(const Text& source) override { std::lock_guard lock(mutex_); inner_.FileStarted(source); }
  void FileFinished() override { std::lock_guard lock(mutex_); inner_.FileFinished(); }

 private:
  IConvertWindow& inner_;
  std::mutex mutex_;
};

}  // namespace

std::optional<TTextId> DestinationRefusal(const std::vector<Text>& referenceFolders, const Text& destFolder) {
  if (destFolder.empty()) return TTextId::NoDestination;
  if (!IsFolder(destFolder)) return TTextId::MissingDestination;
  for (const Text& ref : referenceFolders)
    if (SameFolder(ref, destFolder)) return TTextId::SameAsReference;
  return std::nullopt;
}

TBatchPlan PlanBatch(const std::vector<Text>& referenceFolders, const Text& destFolder,
                     const std::vector<TBatchItem>& items, bool dryRun) {
  TBatchPlan plan;
  plan.DestFolder = destFolder;
  plan.DryRun = dryRun;
  auto refuse = [&](TTextId message) {
    plan.Refusal = message;
    return plan;
  };
  if (const auto refusal = DestinationRefusal(referenceFolders, destFolder)) return refuse(*refusal);
  for (const TBatchItem& item : items)
    if (SameFolder(FolderOf(item.Source).empty() ? Text(u".") : FolderOf(item.Source), destFolder))
      return refuse(TTextId::SameAsReference);

  // In list order: which existing files need a .BAK copy, and which would copy over a
  // .BAK or a destination that this batch itself writes.
  plan.Files.resize(items.size());
  std::set<Text> backupsMade, destinationsWritten;
  for (std::size_t k = 0; k < items.size(); ++k) {
    TPlannedFile& file = plan.Files[k];
    file.Name = items[k].Name;
    file.Source = items[k].Source;
    file.Destination = JoinPath(destFolder, items[k].Name);
    if (!IsEntryName(items[k].Name)) {
      file.FailReason = {TFailKind::NotAName, {}};
      continue;
    }
    try {
      file.Ext = LowerExtOf(file.Name);
    } catch (const std::exception&) {
    }
    if (file.Ext != u".jww" && file.Ext != u".jwc") {
      file.Unsupported = true;
      continue;
    }
    // Two selected files of one name would write one destination: the second would
    // replace the first's result (and back it up over the real backup).
    if (!destinationsWritten.insert(TextToUpper(file.Destination)).second) {
      file.FailReason = {TFailKind::SameName, {}};
      continue;
    }
    if (dryRun || !IsFile(file.Destination)) continue;
    const Text bak = ChangeExtOf(file.Destination, u".BAK");
    if (!backupsMade.insert(TextToUpper(bak)).second) {
      file.FailReason = {TFailKind::BackupClash, FileNameOf(bak)};
      continue;
    }
    file.Backup = bak;
  }
  return plan;
}

namespace {

// The report's rows in list order before anything runs; unsupported files are settled.
TBatchReport StartReport(const TBatchPlan& plan) {
  TBatchReport report;
  report.Files.resize(plan.Files.size());
  for (std::size_t k = 0; k < plan.Files.size(); ++k) {
    const TPlannedFile& planned = plan.Files[k];
    TFileReport& file = report.Files[k];
    file.Name = planned.Name;
    file.Source = planned.Source;
    file.Destination = planned.Destination;
    if (planned.Unsupported) {
      file.Outcome = TFileOutcome::Unsupported;
      file.Reason = {TFailKind::Unsupported, planned.Ext};
    }
  }
  return report;
}

// One run of a plan: its workers take the next file of the list until none is left.
class TBatchRun {
 public:
  TBatchRun(IConvertWindow& window, TLanguage language, const TBatchPlan& plan, const TBatchOptions& options,
            const TStopFlag* stop, int jobs, TBatchReport& report)
      : plan_(plan), options_(options), stop_(stop), jobs_(jobs), report_(report), serial_(window),
        language_(language), watchDestination_(options.StopOnDestinationFault && !plan.DryRun) {
    // A destination that refuses files is found before the first one when it can be.
    destinationFailed_ = watchDestination_ && plan.Drawings() > 0 && !DestinationAcceptsFiles(plan.DestFolder);
  }

  // One worker's loop; several may run it at once, each with a converter of its own.
  void Work(TFileConverter& converter) {
    converter.SetNamePlan(options_.Names);
    for (std::size_t k = next_.fetch_add(1); k < plan_.Files.size(); k = next_.fetch_add(1))
      RunFile(converter, plan_.Files[k], report_.Files[k]);
  }

  bool DestinationFailed() const { return destinationFailed_; }

 private:
  bool StopRequested() const { return stop_ && stop_->load(std::memory_order_relaxed); }

  // After a file that could not be written: is it the folder itself?
  void CheckDestination() {
    std::lock_guard lock(probeMutex_);
    if (!destinationFailed_ && !DestinationAcceptsFiles(plan_.DestFolder)) destinationFailed_ = true;
  }

  void RunFile(TFileConverter& converter, const TPlannedFile& planned, TFileReport& file) {
    if (planned.Unsupported) {
      if (jobs_ == 1 && options_.Messages && !StopRequested())
        serial_.ShowMessage(UnsupportedExtensionText(file.Name, planned.Ext, language_));
      return;
    }
    if (!planned.FailReason.empty()) {
      file.Reason = planned.FailReason;
      return;
    }
    if (destinationFailed_) {
      file.Outcome = TFileOutcome::NotReached;
      file.Reason = {TFailKind::DestinationFailed, {}};
      return;
    }
    if (StopRequested()) {
      file.Outcome = TFileOutcome::NotReached;
      file.Reason = {TFailKind::NotReached, {}};
      return;
    }
    serial_.FileStarted(file.Source);
    serial_.SetStatusText(ProgramText(TTextId::Converting, language_, {file.Source, file.Destination}));
    if (BackUp(planned, file)) {
      converter.ConvertFile(file.Source, file.Destination, planned.Ext, plan_.DryRun, file);
      if (watchDestination_ && file.Reason.Kind == TFailKind::CannotWrite) CheckDestination();
    }
    serial_.SetStatusText(u"");
    serial_.FileFinished();
  }

  // The .BAK copy the plan asks for; false when it could not be made (the file fails then).
  bool BackUp(const TPlannedFile& planned, TFileReport& file) {
    if (planned.Backup.empty()) return true;
    if (!CopyFileKeepTimes(file.Destination, planned.Backup)) {
      file.Reason = {TFailKind::NoBackup, {}};
      if (watchDestination_) CheckDestination();
      return false;
    }
    file.BackedUp = true;
    return true;
  }

  const TBatchPlan& plan_;
  const TBatchOptions& options_;
  const TStopFlag* stop_;
  const int jobs_;
  TBatchReport& report_;
  TSerialWindow serial_;
  const TLanguage language_;
  const bool watchDestination_;
  std::atomic<bool> destinationFailed_{false};
  std::mutex probeMutex_;
  std::atomic<std::size_t> next_{0};
};

// Several workers, each copying images into a folder of its own so that equal image names
// never meet; the folders go afterwards.
void RunWorkers(TBatchRun& run, int jobs, const TConvertSettings& settings, const Text& workFolder) {
  std::vector<std::thread> threads;
  std::vector<Text> folders(static_cast<std::size_t>(jobs));
  for (int j = 0; j < jobs; ++j) {
    folders[j] = workFolder.empty() ? Text() : IncludeTrailingSeparator(workFolder) + u"w" + IntToText(j) + u"/";
    if (!folders[j].empty() && !MakeFolder(folders[j])) folders[j].clear();
  }
  for (int j = 0; j < jobs; ++j)
    threads.emplace_back([&, j] {
      TFileConverter own(settings, folders[j]);
      run.Work(own);
    });
  for (auto& t : threads) t.join();
  for (const Text& f : folders)
    if (!f.empty()) RemoveFolder(f);
}

// The counts of the finished run, its last status text and the summary of its failures.
void FinishReport(IConvertWindow& window, TLanguage language, TBatchReport& report, bool destinationFailed,
                  const TBatchOptions& options) {
  for (const auto& f : report.Files)
    if (f.Outcome == TFileOutcome::Converted) ++report.Converted;
  report.DestinationFailed = destinationFailed;
  report.Stopped = report.NotReachedCount() > 0;
  window.SetStatusText(ConvertedStatusText(report.Converted, language));
  if (options.Messages) {
    const Text failures = FailureSummaryText(report, language);
    if (!failures.empty()) window.ShowMessage(failures);
  }
}

}  // namespace

TBatchReport RunBatch(IConvertWindow& window, const TBatchPlan& plan, const TConvertSettings& settings,
                      const Text& workFolder, const TBatchOptions& options, const TStopFlag* stop,
                      TFileConverter* converter) {
  if (plan.Refused()) {
    TBatchReport report;
    report.Refused = true;
    return report;
  }
  const TLanguage language = window.Language();
  TBatchReport report = StartReport(plan);

  // Several workers are for the command line. Their messages about unsupported files come
  // first, in list order, so the report reads the same whatever the number of workers.
  const int jobs = std::max(1, std::min<int>(options.Jobs, static_cast<int>(plan.Files.size())));
  if (jobs > 1 && options.Messages)
    for (const TPlannedFile& f : plan.Files)
      if (f.Unsupported) window.ShowMessage(UnsupportedExtensionText(f.Name, f.Ext, language));

  TBatchRun run(window, language, plan, options, stop, jobs, report);
  if (jobs > 1) {
    RunWorkers(run, jobs, settings, workFolder);
  } else if (converter) {
    run.Work(*converter);
  } else {
    TFileConverter own(settings, workFolder);
    run.Work(own);
  }
  FinishReport(window, language, report, run.DestinationFailed(), options);
  return report;
}

TBatchReport ConvertBatch(IConvertWindow& window, const TConvertSettings& settings, const Text& workFolder,
                          const std::vector<Text>& referenceFolders, const Text& destFolder,
                          const std::vector<TBatchItem>& items, const TBatchOptions& options) {
  const TBatchPlan plan = PlanBatch(referenceFolders, destFolder, items, options.DryRun);
  if (plan.Refused()) {
    window.ShowMessage(ProgramText(*plan.Refusal, window.Language()));
    window.FocusDestinationButton();
    TBatchReport report;
    report.Refused = true;
    return report;
  }
  return RunBatch(window, plan, settings, workFolder, options);
}


}  // namespace veltrano
