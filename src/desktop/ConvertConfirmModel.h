// "変換の確認" without its window: before a batch, the names each selected drawing would
// change (old -> new) and the warnings (names cut to the format's limit, characters code page
// 932 cannot hold), from the same dry run as `veltrano-cli convert --dry-run`. "変換" starts
// the batch, "キャンセル" writes nothing. Also the desktop program's own settings (the preview
// pane, this step's switch), kept apart from the 293-line settings file.
#pragma once

#include <vector>

#include "app/BatchConvert.h"
#include "settings/ConvertSettings.h"

namespace veltrano {

// The colour of a line's last cell; each window has its own colour for each.
enum class TConfirmTone { Plain, NewName, Warning, Failure };

// One line of the window: a file, a change under it, or a warning under it.
struct TConfirmLine {
  enum class TKind { File, Change, Warning, Failure } Kind = TKind::File;
  Text FileName;
  Text Label;  // "レイヤ 0-1" for a change
  Text Old, New;
  Text Message;  // for a warning or a file that cannot be converted
  bool Erased = false;  // a change to an empty name
  // What the last column shows: the new name ("（消去）" for an erased one), the warning or the
  // failure, never a blank that could pass for "unchanged".
  Text Shown;
  TConfirmTone Tone = TConfirmTone::Plain;
  Text Replaces;  // for a file that replaces one of the destination: what is said of it
};

class TConvertConfirmModel {
 public:
  // The dry run: reads every selected drawing, applies the settings as the batch would, and
  // writes nothing. Runs on the caller's thread (the window posts it to a work queue);
  // `stop` ends it between files (a window closed before it was done).
  void Prepare(const std::vector<Text>& referenceFolders, const Text& destFolder, const std::vector<TBatchItem>& items,
               const TConvertSettings& settings, const Text& workFolder, const TNamePlan* names = nullptr,
               const TStopFlag* stop = nullptr);

  const TBatchReport& DryRun() const { return dryRun_; }
  bool Refused() const { return dryRun_.Refused; }
  std::vector<TConfirmLine> Lines(TLanguage language = TLanguage::Japanese) const;
  int ChangeCount() const;  // every change, erasures included
  int EraseCount() const;   // the changes to an empty name
  int WarningCount() const { return dryRun_.WarningCount(); }
  int DrawingCount() const;  // the files listed (the batch skips the others)
  int ReplaceCount() const;  // drawings that will replace a file of the destination
  // The summary line: drawings, names changed and erased apart, warnings; and a line for the
  // files replaced.
  Text Summary(TLanguage language = TLanguage::Japanese) const;

 private:
  TBatchReport dryRun_;
};

// The desktop program's own settings, in "veltrano-view.ini" beside the settings file:
// key=value lines; unknown keys and bad values are ignored, missing ones keep their defaults.
struct TViewSettings {
  bool ConfirmBeforeConvert = true;
  bool PreviewShown = true;
  int PreviewWidth = 360;  // pixels of the preview pane
  bool PreviewDark = false;  // the screen colours on the drawing's own background; false: print colours on white

  bool operator==(const TViewSettings&) const = default;
};

TViewSettings ParseViewSettings(const std::string& text);
std::string ViewSettingsText(const TViewSettings& settings);
// Reading never fails: a missing or unreadable file gives the defaults.
TViewSettings LoadViewSettings(const Text& path);
bool SaveViewSettings(const Text& path, const TViewSettings& settings);

}  // namespace veltrano
