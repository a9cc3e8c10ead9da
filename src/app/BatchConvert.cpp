#include "app/BatchConvert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "settings/AppPaths.h"
#include "util/BinaryStream.h"
#include "util/FileUtils.h"

namespace veltrano {
namespace {

const Text kNoDestination = u"保存先フォルダを指示して下さい。";
const Text kMissingDestination = u"保存先フォルダが存在しません。";
const Text kSameAsReference = u"保存先フォルダは参照フォルダと同じにしないで下さい。";

const Text kReasonNotDrawing = u"Jw_cadの図面ではないか、対応していないバージョンです。";
const Text kReasonCannotOpen = u"ファイルを開けませんでした。";
const Text kReasonUnreadable = u"図面を最後まで読み込めませんでした。";
const Text kReasonCannotWrite = u"保存先に書き込めませんでした。";
const Text kReasonImages = u"図面に含まれる画像を作業フォルダに取り出せなかったため、変換しませんでした。";
const Text kReasonSameName = u"同じ名前のファイルをこの変換で既に保存したため、変換しませんでした。";
const Text kReasonNotAName = u"ファイル名が保存先フォルダの中の一つの名前になっていないため、変換しませんでした。";
const Text kReasonNotReached = u"変換を中止したため、変換しませんでした。";
const Text kReasonNoBackup = u"既存のファイルを.BAKにコピーできなかったため、変換しませんでした。";

Text UnsupportedExtensionText(const Text& name, const Text& ext) {
  return u"このファイル拡張子（種類）の変換には対応していません。\r\nファイル名：" + name + u"\r\n　　拡張子：" + ext;
}

Text BackupClashText(const Text& bak) {
  return u"この変換で作成した「" + FileNameOf(bak) + u"」を上書きすることになるため、変換しませんでした。";
}

Text Utf8Text(const std::string& s) { return FromUtf8(s); }

// Why the probe refused a file: it is not a drawing, or it could not even be opened (gone
// since it was selected, not readable, or a folder), which the user fixes differently.
Text ProbeFailureReason(const Text& source) {
  errno = 0;
  const int fd = OpenRegularFileForReading(NativePath(source));
  if (fd >= 0) {
    ::close(fd);
    return kReasonNotDrawing;
  }
  const int error = errno;
  return kReasonCannotOpen + u"（" + (error != 0 ? Utf8Text(std::strerror(error)) : Text(u"通常のファイルではありません")) + u"）";
}

bool SameFolder(const Text& a, const Text& b) {
  if (TextToUpper(a) == TextToUpper(b)) return true;
  // Two different texts can name one folder ("/x/", "/x/.", a link): compare the folders themselves.
  struct stat sa, sb;
  if (a.empty() || b.empty()) return false;
  if (::stat(NativePath(a).c_str(), &sa) != 0 || ::stat(NativePath(b).c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A name that stands for one entry of the destination folder. Anything else ("..", a
// separator of either kind) could put the drawing or its backup outside that folder.
bool IsEntryName(const Text& name) {
  return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"/\\") == Text::npos &&
         name.find(u'\0') == Text::npos;
}

// The save writes back only the images present in the work folder; one that could not
// be copied out whole (no work folder, a full disk, data cut short) would be lost.
bool ImagesCopiedOut(const TJwwData& jww) {
  for (int i = 0; i < jww.BindImageN && i < static_cast<int>(jww.BindImage.size()); ++i) {
    const TBindImageType& image = jww.BindImage[i];
    if (image.Fsize <= 0 || !TJwwData::IsPlainFileName(image.Fname)) continue;
    if (!jww.BindImageExp || jww.BindImageFolder.empty()) return false;
    struct stat st;
    if (::stat(NativePath(jww.BindImageFolder + image.Fname).c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size != image.Fsize)
      return false;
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

int TBatchPlan::Drawings() const {
  return static_cast<int>(std::count_if(Files.begin(), Files.end(), [](const TPlannedFile& f) {
    return !f.Unsupported && f.FailReason.empty();
  }));
}

Text NameLabel(TNameKind kind, int index) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  switch (kind) {
    case TNameKind::Group:
      return Text(u"グループ ") + kHex[index & 15];
    case TNameKind::Layer:
      return Text(u"レイヤ ") + kHex[(index >> 4) & 15] + u"-" + kHex[index & 15];
    case TNameKind::SxfColor:
      return u"SXF色 " + IntToText(index);
    case TNameKind::SxfLineType:
      return u"SXF線種 " + IntToText(index);
  }
  return {};
}

Text ConvertedStatusText(int converted) { return IntToText(converted) + u"個のファイルを変換しました。"; }

Text FailureSummaryText(const TBatchReport& report) {
  const int failed = report.FailedCount() + report.NotReachedCount();
  if (failed == 0) return {};
  Text text = IntToText(failed) + u"個のファイルを変換できませんでした。";
  for (const auto& f : report.Files) {
    if (f.Outcome != TFileOutcome::Failed && f.Outcome != TFileOutcome::NotReached) continue;
    text += u"\r\nファイル名：" + f.Name + u"\r\n　　理由：" + f.Reason;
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
    report.Reason = kReasonUnreadable;
    if (!jww.LastError().empty()) report.Reason += u"（" + Utf8Text(jww.LastError()) + u"）";
  } else if (!dryRun && !ImagesCopiedOut(jww)) {
    report.Reason = kReasonImages;
  } else {
    report.Version = jww.Enthd.jwVer;
    const bool unicodeOut = jww.MojiEncode || settings_.UseUnicode;
    TNamesApplied applied = ApplyNames(jww, settings_, unicodeOut);
    report.Changes = std::move(applied.Changes);
    report.Warnings = std::move(applied.Warnings);
    jww.SetFileOutOption(unicodeOut ? 32 : 0);
    if (dryRun) {
      report.Outcome = TFileOutcome::Checked;
    } else if (jww.FileOut(destination, jww.Enthd.jwVer)) {
      report.Outcome = TFileOutcome::Converted;
    } else {
      // The writer leaves an existing destination as it was: it still holds the old drawing.
      report.Reason = kReasonCannotWrite;
    }
  }
  JwwDataFree(jww);
  jww.BindImageExp = extract;
}

void TFileConverter::ConvertJwcFile(const Text& source, const Text& destination, bool dryRun, TFileReport& report) {
  TJwcData& jwc = *jwc_;
  if (!jwc.FileIn(source)) {
    report.Reason = kReasonUnreadable;
    if (!jwc.LastError().empty()) report.Reason += u"（" + Utf8Text(jwc.LastError()) + u"）";
  } else {
    TNamesApplied applied = ApplyNames(jwc, settings_);
    report.Changes = std::move(applied.Changes);
    report.Warnings = std::move(applied.Warnings);
    if (dryRun) {
      report.Outcome = TFileOutcome::Checked;
    } else if (jwc.FileOut(destination)) {
      report.Outcome = TFileOutcome::Converted;
    } else {
      report.Reason = kReasonCannotWrite;
      if (!jwc.LastError().empty()) report.Reason += u"（" + Utf8Text(jwc.LastError()) + u"）";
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

TBatchPlan PlanBatch(const std::vector<Text>& referenceFolders, const Text& destFolder,
                     const std::vector<TBatchItem>& items, bool dryRun) {
  TBatchPlan plan;
  plan.DestFolder = destFolder;
  plan.DryRun = dryRun;
  if (destFolder.empty()) {
    plan.Refusal = kNoDestination;
    return plan;
  }
  if (!IsFolder(destFolder)) {
    plan.Refusal = kMissingDestination;
    return plan;
  }
  for (const Text& ref : referenceFolders)
    if (SameFolder(ref, destFolder)) {
      plan.Refusal = kSameAsReference;
      return plan;
    }
  for (const TBatchItem& item : items)
    if (SameFolder(FolderOf(item.Source).empty() ? Text(u".") : FolderOf(item.Source), destFolder)) {
      plan.Refusal = kSameAsReference;
      return plan;
    }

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
      file.FailReason = kReasonNotAName;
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
      file.FailReason = kReasonSameName;
      continue;
    }
    if (dryRun || !IsFile(file.Destination)) continue;
    const Text bak = ChangeExtOf(file.Destination, u".BAK");
    if (!backupsMade.insert(TextToUpper(bak)).second) {
      file.FailReason = BackupClashText(bak);
      continue;
    }
    file.Backup = bak;
  }
  return plan;
}

TBatchReport RunBatch(IConvertWindow& window, const TBatchPlan& plan, const TConvertSettings& settings,
                      const Text& workFolder, const TBatchOptions& options, const TStopFlag* stop,
                      TFileConverter* converter) {
  TBatchReport report;
  if (plan.Refused()) {
    report.Refused = true;
    return report;
  }
  const std::vector<TPlannedFile>& files = plan.Files;
  report.Files.resize(files.size());
  for (std::size_t k = 0; k < files.size(); ++k) {
    report.Files[k].Name = files[k].Name;
    report.Files[k].Source = files[k].Source;
    report.Files[k].Destination = files[k].Destination;
    if (files[k].Unsupported) report.Files[k].Outcome = TFileOutcome::Unsupported;
  }

  // Several workers are for the command line. Their messages about unsupported files come
  // first, in list order, so the report reads the same whatever the number of workers.
  const int jobs = std::max(1, std::min<int>(options.Jobs, static_cast<int>(files.size())));
  if (jobs > 1)
    for (const TPlannedFile& f : files)
      if (f.Unsupported) window.ShowMessage(UnsupportedExtensionText(f.Name, f.Ext));

  auto stopRequested = [stop] { return stop && stop->load(std::memory_order_relaxed); };
  TSerialWindow serial(window);
  std::atomic<std::size_t> next{0};
  auto work = [&](TFileConverter& conv) {
    for (std::size_t k = next.fetch_add(1); k < files.size(); k = next.fetch_add(1)) {
      const TPlannedFile& planned = files[k];
      TFileReport& file = report.Files[k];
      if (planned.Unsupported) {
        if (jobs == 1 && !stopRequested()) serial.ShowMessage(UnsupportedExtensionText(file.Name, planned.Ext));
        continue;
      }
      if (!planned.FailReason.empty()) {
        file.Reason = planned.FailReason;
        continue;
      }
      if (stopRequested()) {
        file.Outcome = TFileOutcome::NotReached;
        file.Reason = kReasonNotReached;
        continue;
      }
      serial.FileStarted(file.Source);
      serial.SetStatusText(u"ファイル「" + file.Source + u"」→「" + file.Destination + u"」変換中です。");
      if (!planned.Backup.empty()) {
        if (!CopyFileKeepTimes(file.Destination, planned.Backup)) {
          file.Reason = kReasonNoBackup;
          serial.SetStatusText(u"");
          serial.FileFinished();
          continue;
        }
        file.BackedUp = true;
      }
      conv.ConvertFile(file.Source, file.Destination, planned.Ext, plan.DryRun, file);
      serial.SetStatusText(u"");
      serial.FileFinished();
    }
  };

  if (jobs == 1) {
    if (converter) {
      work(*converter);
    } else {
      TFileConverter own(settings, workFolder);
      work(own);
    }
  } else {
    std::vector<std::thread> threads;
    std::vector<Text> folders(static_cast<std::size_t>(jobs));
    for (int j = 0; j < jobs; ++j) {
      // Each worker copies images into a folder of its own, so equal image names never meet.
      folders[j] = workFolder.empty() ? Text() : IncludeTrailingSeparator(workFolder) + u"w" + IntToText(j) + u"/";
      if (!folders[j].empty() && !MakeFolder(folders[j])) folders[j].clear();
    }
    for (int j = 0; j < jobs; ++j)
      threads.emplace_back([&, j] {
        TFileConverter own(settings, folders[j]);
        work(own);
      });
    for (auto& t : threads) t.join();
    for (const Text& f : folders)
      if (!f.empty()) RemoveFolder(f);
  }

  for (const auto& f : report.Files)
    if (f.Outcome == TFileOutcome::Converted) ++report.Converted;
  report.Stopped = report.NotReachedCount() > 0;
  window.SetStatusText(ConvertedStatusText(report.Converted));
  const Text failures = FailureSummaryText(report);
  if (!failures.empty()) window.ShowMessage(failures);
  return report;
}

TBatchReport ConvertBatch(IConvertWindow& window, const TConvertSettings& settings, const Text& workFolder,
                          const std::vector<Text>& referenceFolders, const Text& destFolder,
                          const std::vector<TBatchItem>& items, const TBatchOptions& options) {
  const TBatchPlan plan = PlanBatch(referenceFolders, destFolder, items, options.DryRun);
  if (plan.Refused()) {
    window.ShowMessage(plan.Refusal);
    window.FocusDestinationButton();
    TBatchReport report;
    report.Refused = true;
    return report;
  }
  return RunBatch(window, plan, settings, workFolder, options);
}

TBatchReport ConvertSelectedFiles(IConvertWindow& window, const TConvertSettings& settings, const Text& workFolder,
                                  const Text& preFolder, const Text& destFolder, const std::vector<Text>& names) {
  std::vector<TBatchItem> items;
  items.reserve(names.size());
  for (const Text& name : names) items.push_back({JoinPath(preFolder, name), name});
  return ConvertBatch(window, settings, workFolder, {preFolder}, destFolder, items);
}

}  // namespace veltrano
