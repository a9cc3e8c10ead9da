#include "app/BatchConvert.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "app/ProgramTexts.h"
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

Text BackupClashText(const Text& bak, TLanguage language) {
  return ProgramText(TTextId::ReasonBackupClash, language, {FileNameOf(bak)});
}

Text Utf8Text(const std::string& s) { return FromUtf8(s); }

// Why the probe refused a file: it is not a drawing, or it could not even be opened (gone
// since it was selected, not readable, or a folder), which the user fixes differently.
Text ProbeFailureReason(const Text& source, TLanguage language) {
  const platform::TOpenCheck check = platform::CheckReadable(source);
  if (check.CanOpen) return ProgramText(TTextId::ReasonNotDrawing, language);
  return ProgramText(TTextId::ReasonCannotOpen, language,
                     {!check.SystemError.empty() ? check.SystemError : ProgramText(TTextId::ReasonNotRegularFile, language)});
}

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

// Puts the configured name into a drawing's name field (cut to `limit` half-width units
// when there is one), records the change and warns when it is cut or loses characters.
void SetName(TFileReport& report, TNameKind kind, int index, Text& field, const Text& configured, int limit,
             bool unicodeOut) {
  Text written = limit > 0 ? CutToHalfWidth(configured, 0, limit).text : configured;
  if (written != configured) report.Warnings.push_back({TNameWarningKind::Cut, kind, index, configured, written});
  if (!unicodeOut && !FitsCodePage932(written))
    report.Warnings.push_back({TNameWarningKind::CodePageLoss, kind, index, configured, written});
  if (written != field) report.Changes.push_back({kind, index, field, written});
  field = std::move(written);
}

// The configured name at `index`, empty where the settings hold fewer.
Text ConfiguredName(const std::vector<Text>& names, int index) {
  return index < static_cast<int>(names.size()) ? names[index] : Text();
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

bool FitsCodePage932(std::u16string_view text) {
  const TBytes bytes = TextToAnsiBytes(text);
  return AnsiBytesToText(bytes) == text;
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

Text ConvertedStatusText(int converted, TLanguage language) {
  return ProgramCountText(TTextId::ConvertedCount, converted, language);
}

Text FailureSummaryText(const TBatchReport& report, TLanguage language) {
  const int failed = report.FailedCount();
  if (failed == 0) return {};
  Text text = ProgramCountText(TTextId::FailedCount, failed, language);
  for (const auto& f : report.Files) {
    if (f.Outcome != TFileOutcome::Failed) continue;
    text += ProgramText(TTextId::FailureItem, language, {f.Name, f.Reason});
  }
  return text;
}

// ---------------------------------------------------------------- one file

TFileConverter::TFileConverter(const TConvertSettings& settings, Text workFolder, TLanguage language)
    : settings_(settings), language_(language), jww_(std::make_unique<TJwwData>()), jwc_(std::make_unique<TJwcData>()) {
  jww_->BindImageFolder = workFolder.empty() ? Text() : IncludeTrailingSeparator(workFolder);
  jww_->BindImageExp = !workFolder.empty();
  jww_->BindImageExr = true;
}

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
      report.Reason = ProbeFailureReason(source, language_);
  } else if (ext == u".jww") {
    report.Format = u"JWW";
    if (jww_->FileCheck(source))
      ConvertJwwFile(source, destination, dryRun, report);
    else
      report.Reason = ProbeFailureReason(source, language_);
  }
}

void TFileConverter::ConvertJwwFile(const Text& source, const Text& destination, bool dryRun, TFileReport& report) {
  TJwwData& jww = *jww_;
  const bool extract = jww.BindImageExp;
  if (dryRun) jww.BindImageExp = false;  // a dry run copies no image out
  if (!jww.FileIn(source)) {
    report.Reason = ProgramText(TTextId::ReasonUnreadable, language_);
    if (!jww.LastError().empty()) report.Reason += ProgramText(TTextId::Detail, language_, {Utf8Text(jww.LastError())});
  } else if (!dryRun && !ImagesCopiedOut(jww)) {
    report.Reason = ProgramText(TTextId::ReasonImages, language_);
  } else {
    report.Version = jww.Enthd.jwVer;
    const bool unicodeOut = jww.MojiEncode || settings_.UseUnicode;
    for (int g = 0; g < 16; ++g)
      SetName(report, TNameKind::Group, g, jww.EntLgrp[g].aStrGLayName, ConfiguredName(settings_.GroupNames, g),
              kJwwNameLimit, unicodeOut);
    for (int i = 0; i < 256; ++i)
      SetName(report, TNameKind::Layer, i, jww.EntLay[i].aStrLayName, ConfiguredName(settings_.LayerNames, i),
              kJwwNameLimit, unicodeOut);
    // The extended tables exist from version 4.20; an older drawing has nowhere to keep these names.
    const bool hasSxf = jww.Enthd.jwVer >= 420 && jww.EntColS.size() >= 257 && jww.EntLtpS.size() >= 33;
    if (settings_.SxfColorNamesOn != 0 && hasSxf) {
      for (int n = 17; n <= 256; ++n)
        SetName(report, TNameKind::SxfColor, n, jww.EntColS[n].astrUDColorName,
                settings_.SxfColorNamePrefix + IntToText(n), 0, unicodeOut);
    }
    if (settings_.SxfLineTypeNamesOn != 0 && hasSxf) {
      for (int n = 17; n <= 32; ++n)
        if (!jww.WritesGenericLineTypeName(n))  // the file keeps "LType_n" for it: no change to report
          SetName(report, TNameKind::SxfLineType, n, jww.EntLtpS[n].astrUDLTypeName,
                  settings_.SxfLineTypeNamePrefix + IntToText(n), 0, unicodeOut);
    }
    jww.SetFileOutOption(unicodeOut ? 32 : 0);
    if (dryRun) {
      report.Outcome = TFileOutcome::Checked;
    } else if (jww.FileOut(destination, jww.Enthd.jwVer)) {
      report.Outcome = TFileOutcome::Converted;
    } else {
      // The writer leaves an existing destination as it was: it still holds the old drawing.
      report.Reason = ProgramText(TTextId::ReasonCannotWrite, language_);
    }
  }
  JwwDataFree(jww);
  jww.BindImageExp = extract;
}

void TFileConverter::ConvertJwcFile(const Text& source, const Text& destination, bool dryRun, TFileReport& report) {
  TJwcData& jwc = *jwc_;
  if (!jwc.FileIn(source)) {
    report.Reason = ProgramText(TTextId::ReasonUnreadable, language_);
    if (!jwc.LastError().empty()) report.Reason += ProgramText(TTextId::Detail, language_, {Utf8Text(jwc.LastError())});
  } else {
    for (int g = 0; g < 16; ++g)
      SetName(report, TNameKind::Group, g, jwc.EntLgrp[g].name, ConfiguredName(settings_.GroupNames, g),
              kJwcGroupNameLimit, false);
    for (int i = 0; i < 256; ++i)
      SetName(report, TNameKind::Layer, i, jwc.EntLay[i].name, ConfiguredName(settings_.LayerNames, i),
              kJwcLayerNameLimit, false);
    if (dryRun) {
      report.Outcome = TFileOutcome::Checked;
    } else if (jwc.FileOut(destination)) {
      report.Outcome = TFileOutcome::Converted;
    } else {
      report.Reason = ProgramText(TTextId::ReasonCannotWrite, language_);
      if (!jwc.LastError().empty()) report.Reason += ProgramText(TTextId::Detail, language_, {Utf8Text(jwc.LastError())});
    }
  }
  jwc.DataFree();
}

// ---------------------------------------------------------------- the batch

namespace {

// What the batch decided for one file before any conversion runs.
struct TPlanned {
  Text ext;
  Text bak;           // backup to make first, or empty
  Text failReason;    // refused before conversion
};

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

TBatchReport ConvertBatch(IConvertWindow& window, const TConvertSettings& settings, const Text& workFolder,
                          const std::vector<Text>& referenceFolders, const Text& destFolder,
                          const std::vector<TBatchItem>& items, const TBatchOptions& options) {
  TBatchReport report;
  const TLanguage language = options.Language;
  auto refuse = [&](const Text& message) {
    window.ShowMessage(message);
    window.FocusDestinationButton();
    report.Refused = true;
    return report;
  };
  if (destFolder.empty()) return refuse(ProgramText(TTextId::NoDestination, language));
  if (!IsFolder(destFolder)) return refuse(ProgramText(TTextId::MissingDestination, language));
  for (const Text& ref : referenceFolders)
    if (SameFolder(ref, destFolder)) return refuse(ProgramText(TTextId::SameAsReference, language));
  for (const TBatchItem& item : items)
    if (SameFolder(FolderOf(item.Source).empty() ? Text(u".") : FolderOf(item.Source), destFolder))
      return refuse(ProgramText(TTextId::SameAsReference, language));

  // Several workers are for the command line. Their messages about unsupported files come
  // first, in list order, so the report reads the same whatever the number of workers.
  const int jobs = std::max(1, std::min<int>(options.Jobs, static_cast<int>(items.size())));

  // Plan in list order: which existing files need a .BAK copy, and which would copy over
  // a .BAK or a destination that this batch itself writes.
  report.Files.resize(items.size());
  std::vector<TPlanned> plan(items.size());
  std::set<Text> backupsMade, destinationsWritten;
  for (std::size_t k = 0; k < items.size(); ++k) {
    TFileReport& file = report.Files[k];
    file.Name = items[k].Name;
    file.Source = items[k].Source;
    file.Destination = JoinPath(destFolder, items[k].Name);
    if (!IsEntryName(items[k].Name)) {
      plan[k].failReason = ProgramText(TTextId::ReasonNotAName, language);
      continue;
    }
    Text ext;
    try {
      ext = LowerExtOf(file.Name);
    } catch (const std::exception&) {
    }
    plan[k].ext = ext;
    if (ext != u".jww" && ext != u".jwc") {
      file.Outcome = TFileOutcome::Unsupported;
      if (jobs > 1) window.ShowMessage(UnsupportedExtensionText(file.Name, ext, language));
      continue;
    }
    // Two selected files of one name would write one destination: the second would
    // replace the first's result (and back it up over the real backup).
    if (!destinationsWritten.insert(TextToUpper(file.Destination)).second) {
      plan[k].failReason = ProgramText(TTextId::ReasonSameName, language);
      continue;
    }
    if (!IsFile(file.Destination) || options.DryRun) continue;
    const Text bak = ChangeExtOf(file.Destination, u".BAK");
    if (!backupsMade.insert(TextToUpper(bak)).second) {
      plan[k].failReason = BackupClashText(bak, language);
      continue;
    }
    plan[k].bak = bak;
  }

  TSerialWindow serial(window);
  std::atomic<std::size_t> next{0};
  auto work = [&](TFileConverter& converter) {
    for (std::size_t k = next.fetch_add(1); k < items.size(); k = next.fetch_add(1)) {
      TFileReport& file = report.Files[k];
      if (file.Outcome == TFileOutcome::Unsupported) {
        if (jobs == 1) serial.ShowMessage(UnsupportedExtensionText(file.Name, plan[k].ext, language));
        continue;
      }
      if (!plan[k].failReason.empty()) {
        file.Reason = plan[k].failReason;
        continue;
      }
      serial.FileStarted(file.Source);
      serial.SetStatusText(ProgramText(TTextId::Converting, language, {file.Source, file.Destination}));
      if (!plan[k].bak.empty()) {
        if (!CopyFileKeepTimes(file.Destination, plan[k].bak)) {
          file.Reason = ProgramText(TTextId::ReasonNoBackup, language);
          serial.SetStatusText(u"");
          serial.FileFinished();
          continue;
        }
        file.BackedUp = true;
      }
      converter.ConvertFile(file.Source, file.Destination, plan[k].ext, options.DryRun, file);
      serial.SetStatusText(u"");
      serial.FileFinished();
    }
  };

  if (jobs == 1) {
    TFileConverter converter(settings, workFolder, language);
    work(converter);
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
        TFileConverter converter(settings, folders[j], language);
        work(converter);
      });
    for (auto& t : threads) t.join();
    for (const Text& f : folders)
      if (!f.empty()) RemoveFolder(f);
  }

  for (const auto& f : report.Files)
    if (f.Outcome == TFileOutcome::Converted) ++report.Converted;
  window.SetStatusText(ConvertedStatusText(report.Converted, language));
  const Text failures = FailureSummaryText(report, language);
  if (!failures.empty()) window.ShowMessage(failures);
  return report;
}

TBatchReport ConvertSelectedFiles(IConvertWindow& window, const TConvertSettings& settings, const Text& workFolder,
                                  const Text& preFolder, const Text& destFolder, const std::vector<Text>& names) {
  std::vector<TBatchItem> items;
  items.reserve(names.size());
  for (const Text& name : names) items.push_back({JoinPath(preFolder, name), name});
  return ConvertBatch(window, settings, workFolder, {preFolder}, destFolder, items);
}

}  // namespace veltrano
