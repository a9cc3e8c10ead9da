#include "app/BatchConvert.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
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
  // Asked only after the format probe has failed, so a file that opens here was refused for its
  // content.
  const platform::TOpenCheck check = platform::CheckReadable(source);
  if (check.CanOpen) return {TFailKind::NotDrawing, {}};
  return {TFailKind::CannotOpen, check.SystemError};
}

// A document's failure, with its own error when it gave one.
TFailReason DocumentFailure(TFailKind kind, const std::string& lastError) { return {kind, FromUtf8(lastError)}; }

// The text comparison comes first and ignores case, so "/data/A" and "/data/a" count as one folder
// without asking the system.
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

// The folder names of an item's place below the destination, "/" between them.
std::vector<Text> SubFolderNames(const Text& subFolder) {
  std::vector<Text> names;
  for (std::size_t start = 0; start <= subFolder.size();) {
    const std::size_t end = std::min(subFolder.find(u'/', start), subFolder.size());
    names.push_back(subFolder.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// Where an item goes: the destination's subfolders, each one entry, then the name; the reason
// when the place is not allowed. A subfolder that is already there must be a folder and no link,
// which could lead out of the destination.
TFailReason PlaceBelow(const Text& destFolder, const Text& subFolder, const Text& name, Text& place) {
  place = destFolder;
  if (!subFolder.empty()) {
    // The system's check lets a drive's colon through at the second character; within a path
    // no colon is one (on Windows it would name a drive or a stream).
    for (const Text& folder : SubFolderNames(subFolder))
      if (!IsEntryName(folder) || platform::HasForbiddenPathChar(u"x" + folder)) return {TFailKind::NotAName, {}};
    for (const Text& folder : SubFolderNames(subFolder)) {
      place = JoinPath(place, folder);
      if (platform::IsLink(place) || (platform::QueryFileInfo(place).Kind != platform::TFileKind::Missing && !IsFolder(place)))
        return {TFailKind::NoSubFolder, place};
    }
  }
  if (!IsEntryName(name)) return {TFailKind::NotAName, {}};
  place = JoinPath(place, name);
  return {};
}

// Makes the item's folders below the destination, none through a link; the reason when one fails.
TFailReason MakeSubFolders(const Text& destFolder, const Text& subFolder) {
  if (subFolder.empty()) return {};
  Text path = destFolder;
  for (const Text& folder : SubFolderNames(subFolder)) {
    path = JoinPath(path, folder);
    if (platform::IsLink(path) || platform::MakeOneFolder(path, false) == platform::TMakeFolderResult::Failed || !IsFolder(path))
      return {TFailKind::NoSubFolder, path};
  }
  return {};
}

// The components of a folder's path with its links resolved, as far as it exists; on Windows
// in upper case, as its file systems compare names.
std::vector<Text> RealComponents(const Text& folder) {
  std::error_code ec;
  std::filesystem::path real = std::filesystem::weakly_canonical(platform::FsPath(folder), ec);
  if (ec) real = std::filesystem::absolute(platform::FsPath(folder), ec).lexically_normal();
  std::vector<Text> parts;
  for (const auto& part : real) {
    Text text = platform::FromFsPath(part);
    if (text.empty()) continue;
#ifdef _WIN32
    text = TextToUpper(text);
#endif
    parts.push_back(std::move(text));
  }
  return parts;
}

bool IsWithinFolder(const std::vector<Text>& inner, const std::vector<Text>& outer) {
  return inner.size() >= outer.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

// The save writes back only the images present in the work folder; one that could not
// be copied out whole (no work folder, a full disk, data cut short) would be lost.
bool ImagesCopiedOut(const TJwwData& jww) {
  // The loop is bounded by both the stored count and the vector's size, because the two are
  // separate values and may disagree.
  for (int i = 0; i < jww.BindImageN && i < static_cast<int>(jww.BindImage.size()); ++i) {
    const TBindImageType& image = jww.BindImage[i];
    // Entries without a size or with a name that is not a plain file name are passed over and do
    // not fail the drawing.
    if (image.Fsize <= 0 || !TJwwData::IsPlainFileName(image.Fname)) continue;
    // Reached only when the drawing has an image to keep, so a drawing without images still
    // converts when there is no work folder.
    if (!jww.BindImageExp || jww.BindImageFolder.empty()) return false;
    const platform::TFileInfo info = platform::QueryFileInfo(jww.BindImageFolder + image.Fname);
    // Fsize is known to be positive here, so the unsigned cast keeps its value. An image of 5000
    // bytes with only 4096 on disk makes the drawing fail instead of being saved without its
    // picture.
    if (info.Kind != platform::TFileKind::File || info.Size != static_cast<std::uint64_t>(image.Fsize)) return false;
  }
  return true;
}

// A bound image that a text shows and the save cannot write back is a loss the report
// names, as it names a cut name.
void AddImageWarnings(const TJwwData& jww, std::vector<TNameWarning>& warnings) {
  for (const int i : jww.ImagesNotWrittenBack())
    warnings.push_back({TNameWarningKind::ImageNotWritten, TNameKind::BoundImage, i, jww.BindImage[i].Fname, {}});
}

// The new drawing goes to a temporary file beside the destination and is compared, as it
// is written, with the file already there: one equal to it is dropped, so that repeating a
// batch writes nothing and moves no backup.
class TComparingSink final : public TByteSink {
 public:
  explicit TComparingSink(const Text& destination) : out_(destination) {
    if (IsFile(destination)) {
      try {
        existing_.emplace(destination);
        existingTimes_ = existing_->Times();
      } catch (const std::exception&) {
      }
    }
    equal_ = existing_.has_value();
  }

  void WriteAll(const std::uint8_t* data, std::size_t n) override {
    out_.WriteAll(data, n);
    if (equal_) equal_ = ExistingContinuesWith(data, n);
  }

  bool Replaces() const { return existing_.has_value(); }
  const platform::TFileTimes& ExistingTimes() const { return existingTimes_; }
  bool SameAsExisting() {
    std::uint8_t extra = 0;
    // The old file must end where the new one does; a failed read counts as a difference.
    return equal_ && ReadExisting(&extra, 1) == 0 && equal_;
  }
  // The existing file is closed first: Windows renames nothing over an open file.
  void Commit() {
    existing_.reset();
    out_.Commit();
  }
  void Discard() {
    existing_.reset();
    out_.Discard();
  }
  void CloseExisting() { existing_.reset(); }

 private:
  std::size_t ReadExisting(std::uint8_t* into, std::size_t n) {
    std::size_t got = 0;
    try {
      while (got < n) {
        const std::size_t k = existing_->ReadSome(into + got, n - got);
        if (k == 0) break;
        got += k;
      }
    } catch (const std::exception&) {
      equal_ = false;
    }
    return got;
  }

  bool ExistingContinuesWith(const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
      const std::size_t part = std::min(n, kBlock);
      block_.resize(kBlock);
      if (ReadExisting(block_.data(), part) != part || std::memcmp(block_.data(), data, part) != 0) return false;
      data += part;
      n -= part;
    }
    return equal_;
  }

  static constexpr std::size_t kBlock = 1 << 16;
  TAtomicFileSink out_;
  std::optional<TFileSource> existing_;
  platform::TFileTimes existingTimes_;
  std::vector<std::uint8_t> block_;
  bool equal_ = false;
};

// Writes a drawing through `write` unless the destination already holds it; `failure` gives
// the reason when the writing failed.
void WriteDrawing(const Text& destination, const std::function<bool(TByteSink&)>& write,
                  const std::function<TFailReason()>& failure, const TFileConverter::TBeforeReplace& beforeReplace,
                  TFileReport& report) {
  std::optional<TComparingSink> sink;
  try {
    sink.emplace(destination);
  } catch (const std::exception&) {
    report.Reason = {TFailKind::CannotWrite, {}};
    return;
  }
  if (!write(*sink)) {
    report.Reason = failure();
    return;
  }
  if (sink->SameAsExisting()) {
    sink->Discard();
    report.Outcome = TFileOutcome::Unchanged;
    return;
  }
  if (sink->Replaces()) {
    sink->CloseExisting();
    if (beforeReplace && !beforeReplace(report, sink->ExistingTimes())) {
      sink->Discard();
      return;
    }
  }
  try {
    sink->Commit();
  } catch (const std::exception&) {
    // The rename failed: the destination still holds what it held.
    report.Reason = {TFailKind::CannotWrite, {}};
    return;
  }
  report.Outcome = TFileOutcome::Converted;
}

std::string LockText() {
  return std::to_string(platform::CurrentProcessId()) + "\n" + ToUtf8(platform::ComputerName()) + "\n";
}

// The lock file's holder; false for a file that says no holder (empty, cut short, unreadable).
bool ReadLockHolder(const Text& path, std::string& text, std::int64_t& pid, Text& computer) {
  text.clear();
  try {
    TFileSource file(path);
    std::uint8_t buf[512];
    for (std::size_t n; text.size() < 4096 && (n = file.ReadSome(buf, sizeof buf)) > 0;)
      text.append(reinterpret_cast<const char*>(buf), n);
  } catch (const std::exception&) {
    return false;
  }
  const std::size_t lf = text.find('\n');
  const std::size_t lf2 = lf == std::string::npos ? lf : text.find('\n', lf + 1);
  if (lf2 == std::string::npos) return false;
  const auto [ptr, error] = std::from_chars(text.data(), text.data() + lf, pid);
  if (error != std::errc() || ptr != text.data() + lf || pid <= 0) return false;
  computer = FromUtf8(text.substr(lf + 1, lf2 - lf - 1));
  return true;
}

}  // namespace

namespace {

// The locks this process's batches hold now.
std::mutex heldLocksMutex;
std::vector<Text> heldLocks;

bool HeldInThisProcess(const Text& path) {
  std::lock_guard lock(heldLocksMutex);
  return std::any_of(heldLocks.begin(), heldLocks.end(),
                     [&](const Text& held) { return held == path || platform::IsSameFile(held, path); });
}

}  // namespace

TDestinationLock::TDestinationLock(const Text& folder) : path_(JoinPath(folder, kDestinationLockName)) {
  const std::string mine = LockText();
  // Twice at most: once more after taking over a lock whose process has ended.
  for (int attempt = 0; attempt < 2; ++attempt) {
    heldByOther_ = false;
    const platform::TCreateResult made = platform::CreateExclusiveFile(path_, mine);
    if (made == platform::TCreateResult::Created) {
      taken_ = true;
      folder_ = std::make_unique<platform::TFolderHandle>(folder);
      std::lock_guard lock(heldLocksMutex);
      heldLocks.push_back(path_);
      return;
    }
    if (made == platform::TCreateResult::Failed) return;
    std::string seen;
    heldByOther_ = true;
    if (!ReadLockHolder(path_, seen, holderPid_, holderComputer_)) {
      // Gone since, or being written this moment: look once more.
      if (!IsFile(path_)) continue;
      return;
    }
    if (holderComputer_ != platform::ComputerName()) return;
    // A lock of this process is alive while one of its batches holds it.
    const bool ours = holderPid_ == platform::CurrentProcessId();
    if (ours ? HeldInThisProcess(path_) : platform::ProcessIsRunning(holderPid_)) return;
    // Its holder has ended. Another batch may be taking it over at the same time: only a
    // file that still says what was read is removed.
    std::string again;
    std::int64_t pid = 0;
    Text computer;
    if (ReadLockHolder(path_, again, pid, computer) && again == seen) platform::DeleteFileAt(path_);
  }
}

TDestinationLock::~TDestinationLock() {
  if (!taken_) return;
  platform::DeleteFileIn(*folder_, kDestinationLockName);
  std::lock_guard lock(heldLocksMutex);
  heldLocks.erase(std::find(heldLocks.begin(), heldLocks.end(), path_));
}

int TBatchReport::UnchangedCount() const {
  return static_cast<int>(std::count_if(Files.begin(), Files.end(),
                                        [](const TFileReport& f) { return f.Outcome == TFileOutcome::Unchanged; }));
}

int TBatchReport::ReplacedCount() const {
  return static_cast<int>(std::count_if(Files.begin(), Files.end(), [](const TFileReport& f) {
    return f.Outcome == TFileOutcome::Converted && f.BackedUp;
  }));
}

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

// Counts warnings, not files: one file with three and another with two give 5.
int TBatchReport::WarningCount() const {
  std::size_t n = 0;
  for (const TFileReport& f : Files) n += f.Warnings.size();
  return static_cast<int>(n);
}

// Tests the folder by really writing to it, since a folder can exist and still refuse files. Any
// std::exception while creating, writing or discarding the probe means no.
bool DestinationAcceptsFiles(const Text& folder) {
  if (!IsFolder(folder)) return false;
  try {
    // Never renamed into place: the probe leaves no name behind.
    TAtomicFileSink probe(JoinPath(folder, u"veltrano-probe.tmp"));
    // One byte is written so that the answer depends on a write as well as on creating the file.
    const std::uint8_t byte = 0;
    probe.WriteAll(&byte, 1);
    probe.Discard();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

int TBatchPlan::Replacing() const {
  return static_cast<int>(std::count_if(Files.begin(), Files.end(), [](const TPlannedFile& f) {
    return !f.Unsupported && f.FailReason.empty() && f.Replaces;
  }));
}

// Counts the files RunBatch would try to convert. Unsupported files and those already refused by
// the plan are left out.
int TBatchPlan::Drawings() const {
  return static_cast<int>(std::count_if(Files.begin(), Files.end(), [](const TPlannedFile& f) {
    return !f.Unsupported && f.FailReason.empty();
  }));
}

Text NameLabel(TNameKind kind, int index, TLanguage language) {
  switch (kind) {
    case TNameKind::Group:
      return ProgramText(TTextId::GroupLabel, language, {HexText(index & 15)});
    case TNameKind::Layer:
      return ProgramText(TTextId::LayerLabel, language, {HexText((index >> 4) & 15) + u"-" + HexText(index & 15)});
    case TNameKind::SxfColor:
      return ProgramText(TTextId::SxfColorLabel, language, {IntToText(index)});
    case TNameKind::SxfLineType:
      return ProgramText(TTextId::SxfLineTypeLabel, language, {IntToText(index)});
    case TNameKind::BoundImage:
      return ProgramText(TTextId::BoundImageLabel, language, {IntToText(index + 1)});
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
    case TFailKind::ImageNameTwice: return text(TTextId::ReasonImageNameTwice, {reason.Detail});
    case TFailKind::SameName: return text(TTextId::ReasonSameName);
    case TFailKind::NotAName: return text(TTextId::ReasonNotAName);
    case TFailKind::NoBackup: return text(TTextId::ReasonNoBackup);
    case TFailKind::BackupClash: return text(TTextId::ReasonBackupClash, {reason.Detail});
    case TFailKind::NotReached: return text(TTextId::ReasonNotReached);
    case TFailKind::Unsupported: return text(TTextId::ReasonUnsupported, {reason.Detail});
    case TFailKind::DestinationFailed: return text(TTextId::ReasonDestinationFailed);
    case TFailKind::SameFile: return text(TTextId::ReasonSameFile);
    case TFailKind::NoSubFolder: return text(TTextId::ReasonNoSubFolder, {reason.Detail});
  }
  return {};
}

Text NameWarningText(const TFileReport& file, const TNameWarning& warning, TLanguage language,
                     const Text& jwwUnicodeHint) {
  const auto quoted = [](const Text& t) { return u"\"" + t + u"\""; };
  const bool jwc = file.Format == u"JWC";
  if (warning.Kind == TNameWarningKind::ImageNotWritten)
    return ProgramText(TTextId::WarnImageNotWritten, language, {warning.Configured});
  if (warning.Kind == TNameWarningKind::Cut) {
    const int limit = !jwc ? kJwwNameLimit : warning.Name == TNameKind::Group ? kJwcGroupNameLimit : kJwcLayerNameLimit;
    return ProgramText(TTextId::WarnCut, language, {IntToText(limit), quoted(warning.Configured), quoted(warning.Written)});
  }
  // What code page 932 makes of the name: look-alikes, and "?" for what it cannot hold.
  const TTextId text =
      warning.Kind == TNameWarningKind::CodePageLookAlike ? TTextId::WarnCodePageLookAlike : TTextId::WarnCodePage;
  return ProgramText(text, language, {quoted(warning.Written), quoted(HeldInCodePage932(warning.Written))}) +
         (jwc ? ProgramText(TTextId::WarnJwcNoUnicode, language) : jwwUnicodeHint);
}

Text ConvertedStatusText(int converted, TLanguage language) {
  return ProgramCountText(TTextId::ConvertedCount, converted, language);
}

Text BatchEndText(const TBatchReport& report, TLanguage language) {
  Text text = ConvertedStatusText(report.Converted, language);
  const Text gap = language == TLanguage::Japanese ? Text() : Text(u" ");
  if (const int unchanged = report.UnchangedCount(); unchanged > 0)
    text += gap + ProgramCountText(TTextId::UnchangedCount, unchanged, language);
  if (const int replaced = report.ReplacedCount(); replaced > 0)
    text += gap + ProgramCountText(TTextId::ReplacedCount, replaced, language);
  return text;
}

Text BatchCountsText(const TBatchReport& report, TLanguage language) {
  Text text = ProgramText(TTextId::BatchCounts, language,
                          {IntToText(report.Converted), IntToText(report.UnchangedCount()), IntToText(report.UnsupportedCount()),
                           IntToText(report.FailedCount()), IntToText(report.NotReachedCount())});
  if (const int replaced = report.ReplacedCount(); replaced > 0) {
    if (language != TLanguage::Japanese) text += u' ';
    text += ProgramCountText(TTextId::ReplacedCount, replaced, language);
  }
  if (report.TemporariesRemoved > 0) {
    if (language != TLanguage::Japanese) text += u' ';
    text += ProgramCountText(TTextId::TemporariesRemoved, report.TemporariesRemoved, language);
  }
  return text;
}

// Returns an empty text when nothing failed, which RunBatch uses to decide whether to show a
// message. Unsupported files are not listed here, as they have messages of their own.
Text FailureSummaryText(const TBatchReport& report, TLanguage language) {
  // Files never started count as failures for the user: two failed and three not reached give 5.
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
  // The separator lets image names be appended directly to the folder. An empty folder must stay
  // empty, because ImagesCopiedOut takes that as having nowhere to copy images.
  jww_->BindImageFolder = workFolder.empty() ? Text() : IncludeTrailingSeparator(workFolder);
  // Without a work folder no image is copied out, so outside a dry run a drawing that needs its
  // images saved is refused with TFailKind::Images.
  jww_->BindImageExp = !workFolder.empty();
  jww_->BindImageExr = true;
}

// Works on documents owned by the caller, which must outlive the converter. The image folder and
// flags are used as the caller set them.
TFileConverter::TFileConverter(const TConvertSettings& settings, TJwwData& jww, TJwcData& jwc)
    : settings_(settings), jww_(&jww), jwc_(&jwc) {}

// Also empties borrowed documents, so a caller must not expect a drawing to remain in them
// afterwards.
TFileConverter::~TFileConverter() {
  JwwDataFree(*jww_);
  jwc_->DataFree();
}

// The extracted image files are deleted while the document is still loaded, and only then are its
// data and image state cleared. This runs after each JWW conversion and again from the destructor,
// so it must tolerate a document that is already empty.
void TFileConverter::JwwDataFree(TJwwData& jww) {
  jww.BindImageDeleteGzFile();
  jww.BindImageDeleteNonGzFile();
  jww.DataFree();
  jww.BindImageInit();
}

void TFileConverter::ConvertFile(const Text& source, const Text& destination, const Text& ext, bool dryRun,
                                 TFileReport& report, const TBeforeReplace& beforeReplace) {
  if (ext == u".jwc") {
    report.Format = u"JWC";
    if (jwc_->FileCheck(source))
      ConvertJwcFile(source, destination, dryRun, report, beforeReplace);
    else
      report.Reason = ProbeFailureReason(source);
  } else if (ext == u".jww") {
    report.Format = u"JWW";
    if (jww_->FileCheck(source))
      ConvertJwwFile(source, destination, dryRun, report, beforeReplace);
    else
      report.Reason = ProbeFailureReason(source);
  }
}

void TFileConverter::ConvertJwwFile(const Text& source, const Text& destination, bool dryRun, TFileReport& report,
                                    const TBeforeReplace& beforeReplace) {
  TJwwData& jww = *jww_;
  const bool extract = jww.BindImageExp;
  if (dryRun) jww.BindImageExp = false;  // a dry run copies no image out
  if (!jww.FileIn(source)) {
    report.Reason = DocumentFailure(TFailKind::Unreadable, jww.LastError());
  } else if (const int repeated = jww.ImageOfRepeatedName(); repeated >= 0) {
    report.Reason = {TFailKind::ImageNameTwice, jww.BindImage[repeated].Fname};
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
    AddImageWarnings(jww, report.Warnings);
    jww.SetFileOutOption(unicodeOut ? 32 : 0);
    if (dryRun) {
      report.Outcome = TFileOutcome::Checked;
    } else {
      // A failed write leaves an existing destination as it was: it still holds the old drawing.
      WriteDrawing(
          destination, [&](TByteSink& sink) { return jww.FileOut(sink, jww.Enthd.jwVer); },
          [] { return TFailReason{TFailKind::CannotWrite, {}}; }, beforeReplace, report);
    }
  }
  JwwDataFree(jww);
  jww.BindImageExp = extract;
}

void TFileConverter::ConvertJwcFile(const Text& source, const Text& destination, bool dryRun, TFileReport& report,
                                    const TBeforeReplace& beforeReplace) {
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
    } else {
      WriteDrawing(
          destination, [&](TByteSink& sink) { return jwc.FileOut(sink); },
          [&] { return DocumentFailure(TFailKind::CannotWrite, jwc.LastError()); }, beforeReplace, report);
    }
  }
  jwc.DataFree();
}

// ---------------------------------------------------------------- the batch

namespace {

// Lets several workers share one window by allowing one call through at a time. Only single calls
// are protected, so status texts of different workers may alternate. The calls still arrive on the
// worker's thread, which the inner window must accept.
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

// Returns the first reason against the folder, or nullopt when it is acceptable. Existence is
// settled before any folder is compared with it.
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
  // A folder walked with its subfolders would take in the batch's own results, or be written into.
  std::set<Text> trees;
  for (const TBatchItem& item : items)
    if (!item.Tree.empty()) trees.insert(item.Tree);
  if (!trees.empty()) {
    const std::vector<Text> dest = RealComponents(destFolder);
    for (const Text& tree : trees) {
      const std::vector<Text> root = RealComponents(tree);
      if (IsWithinFolder(dest, root) || IsWithinFolder(root, dest)) return refuse(TTextId::DestinationInTree);
    }
  }

  // In list order: which existing files need a .BAK copy, and which would copy over a
  // .BAK or a destination that this batch itself writes.
  plan.Files.resize(items.size());
  std::set<Text> backupsMade, destinationsWritten;
  for (std::size_t k = 0; k < items.size(); ++k) {
    TPlannedFile& file = plan.Files[k];
    file.Name = items[k].Name;
    file.SubFolder = items[k].SubFolder;
    file.Source = items[k].Source;
    Text place;
    file.FailReason = PlaceBelow(destFolder, items[k].SubFolder, items[k].Name, place);
    file.Destination = file.FailReason.empty() ? place : JoinPath(destFolder, items[k].Name);
    if (!file.FailReason.empty()) continue;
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
    if (!IsFile(file.Destination)) continue;
    // Through a link, a hard link or another path the source may be the very file it would replace.
    if (platform::IsSameFile(file.Source, file.Destination)) {
      file.FailReason = {TFailKind::SameFile, {}};
      continue;
    }
    file.Replaces = true;
    if (dryRun) continue;
    const Text bak = BackupPath(file.Destination, 0);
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
    file.Replaces = planned.Replaces;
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
            const TStopFlag* stop, int jobs, int generations, TBatchReport& report)
      : plan_(plan), options_(options), stop_(stop), jobs_(jobs), generations_(generations), report_(report), serial_(window),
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
    if (!plan_.DryRun) {
      file.Reason = MakeSubFolders(plan_.DestFolder, planned.SubFolder);
      if (!file.Reason.empty()) return;
    }
    serial_.FileStarted(file.Source);
    serial_.SetStatusText(ProgramText(TTextId::Converting, language_, {file.Source, file.Destination}));
    // The backup is made only once the new drawing is complete and differs from the old one.
    converter.ConvertFile(file.Source, file.Destination, planned.Ext, plan_.DryRun, file,
                          [&](TFileReport& f, const platform::TFileTimes& times) { return BackUp(planned, f, times); });
    if (watchDestination_ && file.Reason.Kind == TFailKind::CannotWrite) CheckDestination();
    serial_.SetStatusText(u"");
    serial_.FileFinished();
  }

  // The .BAK copy the plan asks for, the older backups moved one generation on first; false
  // when it could not be made (the file fails then).
  bool BackUp(const TPlannedFile& planned, TFileReport& file, const platform::TFileTimes& times) {
    if (planned.Backup.empty()) return true;
    if (!RotateBackups(file.Destination, generations_) || !CopyFileKeepTimes(file.Destination, planned.Backup, &times)) {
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
  const int generations_;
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
  window.SetStatusText(BatchEndText(report, language));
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
  // Before anything is written: another batch writing into the same folder would take the
  // same names and replace each other's files and backups.
  std::optional<TDestinationLock> lock;
  if (!plan.DryRun && plan.Drawings() > 0) {
    lock.emplace(plan.DestFolder);
    if (lock->HeldByOther()) {
      TBatchReport report;
      report.Refused = true;
      report.LockedBy = ProgramText(TTextId::LockHolder, language,
                                    {IntToText(static_cast<std::int32_t>(lock->HolderPid())), lock->HolderComputer()});
      window.ShowMessage(ProgramText(TTextId::DestinationLocked, language, {plan.DestFolder, report.LockedBy, lock->Path()}));
      return report;
    }
  }
  TBatchReport report = StartReport(plan);
  // Held now: no batch of this program writes there but this one, so the temporary files of a
  // process that is gone are its partial files, left when it was killed.
  if (lock) report.TemporariesRemoved = RemoveAbandonedTemporaries(plan.DestFolder);

  // Several workers are for the command line. Their messages about unsupported files come
  // first, in list order, so the report reads the same whatever the number of workers.
  const int jobs = std::max(1, std::min<int>(options.Jobs, static_cast<int>(plan.Files.size())));
  if (jobs > 1 && options.Messages)
    for (const TPlannedFile& f : plan.Files)
      if (f.Unsupported) window.ShowMessage(UnsupportedExtensionText(f.Name, f.Ext, language));

  TBatchRun run(window, language, plan, options, stop, jobs, settings.BackupGenerations, report);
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

// Plans and runs in one call, with no stop flag and no shared converter. A refused plan is
// explained to the user and the focus moves to the destination button; the report then holds no
// files.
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
