// The batch conversion: every selected JWW or JWC drawing is read, given the configured
// layer-group and layer names, and written under its own name into the destination
// folder in its own format and version. Windowless: the three things it asks of a
// window (a message box, the status text, the focus on the destination button) go
// through IConvertWindow, which the desktop program, the command line and the tests
// implement.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <atomic>

#include "app/DrawingNames.h"
#include "names/NamePlan.h"
#include "text/ProgramTexts.h"
#include "settings/ConvertSettings.h"
#include "util/Platform.h"
#include "util/TextUtils.h"

namespace veltrano {

class TJwwData;
class TJwcData;

class IConvertWindow {
 public:
  virtual ~IConvertWindow() = default;
  virtual void ShowMessage(const Text& message) = 0;  // a plain box with an OK button
  virtual void SetStatusText(const Text& text) = 0;   // shown at once
  virtual void FocusDestinationButton() = 0;
  // For windows that follow the progress on their own: a file's conversion begins and ends.
  // The status text says the same for people; these carry it without the wording.
  virtual void FileStarted(const Text& source) { (void)source; }
  virtual void FileFinished() {}
  // The language of what the batch shows through this window: the window is where texts are
  // made, and the batch itself speaks none.
  virtual TLanguage Language() const { return TLanguage::Japanese; }
};

// Why a file was not converted, as a value; ReasonText turns it into words at the edge.
enum class TFailKind {
  None,
  NotDrawing,    // not a Jw_cad drawing, or of a version that is not read
  CannotOpen,    // Detail: what the system said; empty for something that is no regular file
  Unreadable,    // Detail: the document's own error, when it gave one
  CannotWrite,   // Detail: the document's own error, when it gave one
  Images,        // the images bound into the drawing could not be copied out
  ImageNameTwice,  // Detail: the name two images bound into the drawing share (in either case)
  SameName,      // a file of the same name was already written by this batch
  NotAName,      // the name does not name one entry of the destination folder
  NoBackup,      // the existing destination could not be copied to .BAK
  BackupClash,   // Detail: the .BAK file name this batch made itself
  NotReached,    // the batch was stopped first
  Unsupported,   // Detail: the extension; only .jww and .jwc files are converted
  DestinationFailed,  // the destination folder stopped accepting files before this one
  SameFile,          // the source is the destination file itself (a link, a hard link, another path)
  NoSubFolder        // Detail: the folder below the destination that is a link or no folder, or could not be made
};

struct TFailReason {
  TFailKind Kind = TFailKind::None;
  Text Detail;
  bool empty() const { return Kind == TFailKind::None; }
  bool operator==(const TFailReason&) const = default;
};

Text ReasonText(const TFailReason& reason, TLanguage language = TLanguage::Japanese);

enum class TFileOutcome {
  Converted,    // written to the destination
  Unsupported,  // an extension other than .jww and .jwc; a message was shown
  Failed,       // not written; Reason says why
  Checked,      // dry run: read and compared, nothing written
  NotReached,   // the batch was stopped before this file; nothing was done to it
  Unchanged     // the destination already held exactly this drawing: not written, not backed up
};

struct TFileReport {
  Text Name;         // file name
  Text Source;       // full source path
  Text Destination;  // full destination path
  TFileOutcome Outcome = TFileOutcome::Failed;
  TFailReason Reason;  // for Failed, NotReached and Unsupported: why
  bool BackedUp = false;                // an existing destination was replaced, its old content kept as .BAK
  bool Replaces = false;                // the destination held a file of this name when the batch began
  Text Format;                          // "JWW" or "JWC" once recognised
  std::int32_t Version = 0;             // JWW format version once read
  std::vector<TNameChange> Changes;     // names that differ from the drawing's
  std::vector<TNameWarning> Warnings;   // cuts, code-page losses, images not written back
};

struct TBatchReport {
  bool Refused = false;  // the destination was refused; nothing was done
  Text LockedBy = Text();  // refused: another batch holds the destination (LockHolder text)
  int Converted = 0;     // files written
  std::vector<TFileReport> Files;  // in the order given (unsupported ones included)
  bool Stopped = false;  // a stop request or the destination ended the batch before its last file
  // The destination folder refused files (gone, read-only, full): the batch stopped there.
  bool DestinationFailed = false;
  // Temporary files that a killed run of the program had left in the destination, removed.
  int TemporariesRemoved = 0;
  int FailedCount() const;      // files that were tried and not written
  int NotReachedCount() const;  // files left when the batch was stopped
  int UnsupportedCount() const;
  int WarningCount() const;     // name warnings of all files
  int UnchangedCount() const;   // files the destination already held as they would be written
  int ReplacedCount() const;    // existing files that were replaced (and backed up)
};

// One selected file: its full path and its name in the destination folder.
struct TBatchItem {
  Text Source;
  Text Name;
  // For a file found in a folder's subfolders: where it goes below the destination, the
  // folder names joined by "/" ("意匠/1階"); each must name one entry. Empty: the destination itself.
  Text SubFolder = Text();
  // The folder walked with its subfolders that the file was found in, or empty: the
  // destination may lie neither inside it nor around it.
  Text Tree = Text();
};

// Options beyond the settings: how many workers, and a dry run that writes nothing.
struct TBatchOptions {
  int Jobs = 1;
  bool DryRun = false;
  // Off: no message box at all (unsupported files, the summary of failures); the report
  // holds everything, for a front end that shows it as a whole.
  bool Messages = true;
  // Tries the destination before the first file, and after a file that could not be
  // written: when the folder itself refuses (gone, read-only, full), the batch stops and
  // the files left are reported as not converted, for that reason.
  bool StopOnDestinationFault = false;
  // How each drawing's names are decided (kept by the caller for the run); null: the
  // settings' names as they are.
  const TNamePlan* Names = nullptr;
};

// Whether files can be written in `folder`: a probe file is created there, written and removed.
bool DestinationAcceptsFiles(const Text& folder);

// Converts files one at a time with its own two documents and its own work folder.
class TFileConverter {
 public:
  // With documents of its own, copying images out into `workFolder`.
  TFileConverter(const TConvertSettings& settings, Text workFolder);
  // With a front end's documents, set up as it chose; they are emptied after each file.
  TFileConverter(const TConvertSettings& settings, TJwwData& jww, TJwcData& jwc);
  ~TFileConverter();
  TFileConverter(const TFileConverter&) = delete;
  TFileConverter& operator=(const TFileConverter&) = delete;

  // Called when the new drawing is complete and differs from a file already at the
  // destination, before it takes that file's place: false keeps the old file (the hook
  // sets the reason).
  // `times` are the old file's as they were before it was read for the comparison.
  using TBeforeReplace = std::function<bool(TFileReport&, const platform::TFileTimes& times)>;

  // Converts one file by its lower-cased extension; fills report.Outcome and Reason. A
  // drawing equal to the file at the destination is not written again (Unchanged).
  void ConvertFile(const Text& source, const Text& destination, const Text& ext, bool dryRun, TFileReport& report,
                   const TBeforeReplace& beforeReplace = nullptr);
  void ConvertJwwFile(const Text& source, const Text& destination, bool dryRun, TFileReport& report,
                      const TBeforeReplace& beforeReplace = nullptr);
  void ConvertJwcFile(const Text& source, const Text& destination, bool dryRun, TFileReport& report,
                      const TBeforeReplace& beforeReplace = nullptr);
  // Empties a JWW document and deletes the images it copied out.
  static void JwwDataFree(TJwwData& jww);

  TJwwData& JWW() { return *jww_; }
  TJwcData& JWC() { return *jwc_; }

  // The plan for the names of the files that follow (kept by the caller); null for the plain one.
  void SetNamePlan(const TNamePlan* plan) { plan_ = plan; }

 private:
  bool Planned() const { return plan_ != nullptr && plan_->Active(); }

  const TConvertSettings& settings_;
  const TNamePlan* plan_ = nullptr;
  std::unique_ptr<TJwwData> ownJww_;
  std::unique_ptr<TJwcData> ownJwc_;
  TJwwData* jww_;
  TJwcData* jwc_;
};

// What the batch will do with each file, decided before anything is written: the
// destination check, unsupported extensions, names that would leave the destination
// folder, two files of one name, and the .BAK copies (one that would overwrite a .BAK or
// a drawing this batch itself writes is refused). Reads the file system, changes nothing
// and shows nothing.
struct TPlannedFile {
  Text Name;
  Text SubFolder;   // below the destination, as the item gave it
  Text Source;
  Text Destination;
  Text Ext;         // lower-cased extension
  bool Unsupported = false;
  Text Backup;      // the .BAK copy to make before the file is replaced, or empty
  bool Replaces = false;  // the destination holds a file of this name (dry runs too)
  TFailReason FailReason;  // refused before conversion, or empty
};

struct TBatchPlan {
  std::optional<TTextId> Refusal;  // the destination's message when it is refused; nothing may run then
  Text DestFolder;
  bool DryRun = false;
  std::vector<TPlannedFile> Files;  // in the order given
  bool Refused() const { return Refusal.has_value(); }
  int Drawings() const;  // files that will be converted unless they fail
  int Replacing() const;  // of those, the ones that replace an existing file
};

// One batch at a time writes into a folder: the batch holds the file ".veltrano.lock" there,
// created only when there is none, holding its process id and computer. A lock left by a
// process of this computer that has ended is taken over, and so is one of this process that
// none of its batches holds (left where it could not be removed).
inline constexpr char16_t kDestinationLockName[] = u".veltrano.lock";
class TDestinationLock {
 public:
  explicit TDestinationLock(const Text& folder);  // tries to take it
  ~TDestinationLock();                            // releases it when taken
  TDestinationLock(const TDestinationLock&) = delete;
  TDestinationLock& operator=(const TDestinationLock&) = delete;
  // Another holder has it: its process id and computer, as the lock file says. False too
  // when the lock could not be made at all (a folder that takes no files): the batch's own
  // writes fail then.
  bool HeldByOther() const { return heldByOther_; }
  std::int64_t HolderPid() const { return holderPid_; }
  const Text& HolderComputer() const { return holderComputer_; }
  const Text& Path() const { return path_; }

 private:
  Text path_;
  std::unique_ptr<platform::TFolderHandle> folder_;  // for the release, wherever the folder went
  bool taken_ = false;
  bool heldByOther_ = false;
  std::int64_t holderPid_ = 0;
  Text holderComputer_;
};

// The destination's own checks of the plan (given, an existing folder, none of the reference
// folders): the message when it is refused. Quick: the files are not looked at.
std::optional<TTextId> DestinationRefusal(const std::vector<Text>& referenceFolders, const Text& destFolder);

TBatchPlan PlanBatch(const std::vector<Text>& referenceFolders, const Text& destFolder,
                     const std::vector<TBatchItem>& items, bool dryRun = false);

// A stop request for a running batch, checked between files: the file under way is
// finished, the rest are reported as not reached. Safe to set from any thread.
using TStopFlag = std::atomic<bool>;

// Runs a plan that was not refused: messages for unsupported files, the per-file status
// texts, the conversions, the final count and the summary of failures. `converter` is used
// for a one-worker run when given; otherwise the run makes its own.
TBatchReport RunBatch(IConvertWindow& window, const TBatchPlan& plan, const TConvertSettings& settings,
                      const Text& workFolder, const TBatchOptions& options = {}, const TStopFlag* stop = nullptr,
                      TFileConverter* converter = nullptr);

// The whole batch. `referenceFolders` are the folders the sources come from; the
// destination may be none of them. Work folders for extra workers are made under
// `workFolder` and removed afterwards.
TBatchReport ConvertBatch(IConvertWindow& window, const TConvertSettings& settings, const Text& workFolder,
                          const std::vector<Text>& referenceFolders, const Text& destFolder,
                          const std::vector<TBatchItem>& items, const TBatchOptions& options = {});


// The texts of the batch, for front ends that show a report their own way.
Text ConvertedStatusText(int converted, TLanguage language = TLanguage::Japanese);  // "3個のファイルを変換しました。"
// The last status text of a batch: the files written, then those unchanged and those replaced when any.
Text BatchEndText(const TBatchReport& report, TLanguage language = TLanguage::Japanese);
// The command line's last line: every file counted by its outcome, then those replaced when any.
Text BatchCountsText(const TBatchReport& report, TLanguage language = TLanguage::Japanese);
// Empty when nothing failed or was left by a stop.
Text FailureSummaryText(const TBatchReport& report, TLanguage language = TLanguage::Japanese);
Text NameLabel(TNameKind kind, int index, TLanguage language = TLanguage::Japanese);  // "レイヤ 0-1" and the like
// What happens to a name of `file`: cut to the format's limit, or characters that code
// page 932 cannot hold written as "?". `jwwUnicodeHint` follows a loss in a JWW drawing:
// how the user keeps those characters, in the words of the front end.
Text NameWarningText(const TFileReport& file, const TNameWarning& warning, TLanguage language,
                     const Text& jwwUnicodeHint);


}  // namespace veltrano
