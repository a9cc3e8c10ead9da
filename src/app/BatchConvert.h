// The batch conversion: every selected JWW or JWC drawing is read, given the configured
// layer-group and layer names, and written under its own name into the destination
// folder in its own format and version. Windowless: the three things it asks of a
// window (a message box, the status text, the focus on the destination button) go
// through IConvertWindow, which the desktop program, the command line and the tests
// implement.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/ProgramTexts.h"
#include "settings/ConvertSettings.h"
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
};

// Name limits in half-width units.
constexpr int kJwwNameLimit = 254;
constexpr int kJwcGroupNameLimit = 16;
constexpr int kJwcLayerNameLimit = 8;

enum class TNameKind { Group, Layer, SxfColor, SxfLineType };

// One name of a drawing that a conversion changes (or would change).
struct TNameChange {
  TNameKind Kind = TNameKind::Group;
  int Index = 0;  // group 0..15, layer 0..255 (group * 16 + layer), colour 17..256, line type 17..32
  Text Old;
  Text New;
};

enum class TNameWarningKind {
  Cut,          // the configured name is longer than the format allows and is cut
  CodePageLoss  // characters that code page 932 cannot hold will be written as "?"
};

struct TNameWarning {
  TNameWarningKind Kind = TNameWarningKind::Cut;
  TNameKind Name = TNameKind::Group;
  int Index = 0;
  Text Configured;  // the name as configured
  Text Written;     // what the drawing will hold
};

enum class TFileOutcome {
  Converted,    // written to the destination
  Unsupported,  // an extension other than .jww and .jwc; a message was shown
  Failed,       // not written; Reason says why
  Checked       // dry run: read and compared, nothing written
};

struct TFileReport {
  Text Name;         // file name
  Text Source;       // full source path
  Text Destination;  // full destination path
  TFileOutcome Outcome = TFileOutcome::Failed;
  Text Reason;       // for Failed: why, in the words of the final message
  bool BackedUp = false;                // an existing destination was copied to .BAK
  Text Format;                          // "JWW" or "JWC" once recognised
  std::int32_t Version = 0;             // JWW format version once read
  std::vector<TNameChange> Changes;     // names that differ from the drawing's
  std::vector<TNameWarning> Warnings;   // cuts and code-page losses
};

struct TBatchReport {
  bool Refused = false;  // the destination was refused; nothing was done
  int Converted = 0;     // files written
  std::vector<TFileReport> Files;  // in the order given (unsupported ones included)
  int FailedCount() const;
};

// One selected file: its full path and its name in the destination folder.
struct TBatchItem {
  Text Source;
  Text Name;
};

// Options beyond the settings: how many workers, and a dry run that writes nothing.
struct TBatchOptions {
  int Jobs = 1;
  bool DryRun = false;
  TLanguage Language = TLanguage::Japanese;  // of the messages, status texts and reasons
};

// Converts files one at a time with its own two documents and its own work folder.
class TFileConverter {
 public:
  TFileConverter(const TConvertSettings& settings, Text workFolder, TLanguage language = TLanguage::Japanese);
  ~TFileConverter();
  TFileConverter(const TFileConverter&) = delete;
  TFileConverter& operator=(const TFileConverter&) = delete;

  // Converts one file by its lower-cased extension; fills report.Outcome and Reason.
  void ConvertFile(const Text& source, const Text& destination, const Text& ext, bool dryRun, TFileReport& report);
  void ConvertJwwFile(const Text& source, const Text& destination, bool dryRun, TFileReport& report);
  void ConvertJwcFile(const Text& source, const Text& destination, bool dryRun, TFileReport& report);
  // Empties a JWW document and deletes the images it copied out.
  static void JwwDataFree(TJwwData& jww);

  TJwwData& JWW() { return *jww_; }
  TJwcData& JWC() { return *jwc_; }

 private:
  const TConvertSettings& settings_;
  TLanguage language_;
  std::unique_ptr<TJwwData> jww_;
  std::unique_ptr<TJwcData> jwc_;
};

// The whole batch. `referenceFolders` are the folders the sources come from; the
// destination may be none of them. Work folders for extra workers are made under
// `workFolder` and removed afterwards.
TBatchReport ConvertBatch(IConvertWindow& window, const TConvertSettings& settings, const Text& workFolder,
                          const std::vector<Text>& referenceFolders, const Text& destFolder,
                          const std::vector<TBatchItem>& items, const TBatchOptions& options = {});

// The desktop program's form: the selected names of one reference folder.
TBatchReport ConvertSelectedFiles(IConvertWindow& window, const TConvertSettings& settings, const Text& workFolder,
                                  const Text& preFolder, const Text& destFolder, const std::vector<Text>& names);

// The texts of the batch, for front ends that show a report their own way.
Text ConvertedStatusText(int converted, TLanguage language = TLanguage::Japanese);  // "3個のファイルを変換しました。"
Text FailureSummaryText(const TBatchReport& report, TLanguage language = TLanguage::Japanese);  // empty: none failed
Text NameLabel(TNameKind kind, int index, TLanguage language = TLanguage::Japanese);  // "レイヤ 0-1" and the like

// Names that code page 932 cannot hold unchanged.
bool FitsCodePage932(std::u16string_view text);

}  // namespace veltrano
