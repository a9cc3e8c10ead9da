/*
 * Rehearses a batch without writing and turns the result into the lines and counts shown before
 * the real one; it also reads and writes the window's own settings as key=value text. Prepare
 * replaces the one stored report, and Lines, Summary and the counts are worked out from it afresh
 * at each call, so before Prepare they describe an empty batch. The settings functions share no
 * state with the model. Loading goes through ParseViewSettings and saving through
 * ViewSettingsText, so a key or value changed in one must change in the other.
 */
#include "desktop/ConvertConfirmModel.h"

#include <algorithm>
#include <sstream>

#include "desktop/NameOptions.h"
#include "util/FileUtils.h"

namespace veltrano {
namespace {

// The dry run shows nothing: its findings go into the window's list.
class TSilentWindow : public IConvertWindow {
 public:
  void ShowMessage(const Text&) override {}
  void SetStatusText(const Text&) override {}
  void FocusDestinationButton() override {}
};

}  // namespace

void TConvertConfirmModel::Prepare(const std::vector<Text>& referenceFolders, const Text& destFolder,
                                   const std::vector<TBatchItem>& items, const TConvertSettings& settings,
                                   const Text& workFolder, const TNamePlan* names, const TStopFlag* stop) {
  TSilentWindow window;
  TBatchOptions options;
  // The same flag goes to PlanBatch and RunBatch below, so that planning and running agree that
  // this is a rehearsal.
  options.DryRun = true;
  options.Messages = false;
  options.Names = names;
  // As ConvertBatch, with the stop flag.
  const TBatchPlan plan = PlanBatch(referenceFolders, destFolder, items, options.DryRun);
  // A refused plan is not run. The fresh report drops the findings of an earlier Prepare, so Lines
  // comes back empty and Refused() tells why there is nothing to list.
  if (plan.Refused()) {
    dryRun_ = TBatchReport();
    dryRun_.Refused = true;
    return;
  }
  dryRun_ = RunBatch(window, plan, settings, workFolder, options, stop);
}

std::vector<TConfirmLine> TConvertConfirmModel::Lines(TLanguage language) const {
  std::vector<TConfirmLine> lines;
  for (const TFileReport& f : dryRun_.Files) {
    // DrawingCount leaves out the same files, which keeps the summary's number equal to the files
    // listed.
    if (f.Outcome == TFileOutcome::Unsupported) continue;  // the batch skips it either way
    TConfirmLine head;
    head.FileName = f.Name;
    // Failure goes before replacement: a drawing that cannot be converted replaces nothing, and
    // ReplaceCount leaves it out too.
    if (f.Outcome == TFileOutcome::Failed) {
      head.Kind = TConfirmLine::TKind::Failure;
      head.Message = ReasonText(f.Reason, language);
      head.Shown = head.Message;
      head.Tone = TConfirmTone::Failure;
    } else if (f.Replaces) {
      head.Replaces = ProgramText(TTextId::ConfirmReplacesRow, language, {FileNameOf(BackupPath(f.Destination, 0))});
      head.Shown = head.Replaces;
    }
    // Added even when nothing changes, so each drawing has its line; its changes and then its
    // warnings follow directly under it.
    lines.push_back(head);
    for (const TNameChange& c : f.Changes) {
      TConfirmLine line;
      line.Kind = TConfirmLine::TKind::Change;
      line.FileName = f.Name;
      line.Label = NameLabel(c.Kind, c.Index, language);
      line.Old = c.Old;
      line.New = c.New;
      // An empty new name is what marks an erasure, the same test as in EraseCount.
      line.Erased = c.New.empty();
      line.Shown = line.Erased ? ProgramText(TTextId::NameErased, language) : c.New;
      line.Tone = line.Erased ? TConfirmTone::Warning : TConfirmTone::NewName;
      lines.push_back(line);
    }
    for (const TNameWarning& w : f.Warnings) {
      TConfirmLine line;
      line.Kind = TConfirmLine::TKind::Warning;
      line.FileName = f.Name;
      line.Label = NameLabel(w.Name, w.Index, language);
      line.Message = NameWarningText(f, w, language, Text());
      line.Shown = line.Message;
      line.Tone = TConfirmTone::Warning;
      lines.push_back(line);
    }
  }
  return lines;
}

int TConvertConfirmModel::ChangeCount() const {
  int n = 0;
  for (const TFileReport& f : dryRun_.Files) n += static_cast<int>(f.Changes.size());
  return n;
}

int TConvertConfirmModel::EraseCount() const {
  int n = 0;
  for (const TFileReport& f : dryRun_.Files)
    n += static_cast<int>(std::count_if(f.Changes.begin(), f.Changes.end(), [](const TNameChange& c) { return c.New.empty(); }));
  return n;
}

int TConvertConfirmModel::DrawingCount() const {
  return static_cast<int>(std::count_if(dryRun_.Files.begin(), dryRun_.Files.end(),
                                        [](const TFileReport& f) { return f.Outcome != TFileOutcome::Unsupported; }));
}

Text TConvertConfirmModel::Summary(TLanguage language) const {
  // ChangeCount includes the erasures, so they are taken off to keep the two numbers apart: ten
  // changes with three erasures read as seven and three.
  const int erased = EraseCount();
  Text text = ProgramText(TTextId::ConfirmSummary, language,
                          {IntToText(DrawingCount()), IntToText(ChangeCount() - erased), IntToText(erased),
                           IntToText(WarningCount())});
  if (const int replaced = ReplaceCount(); replaced > 0) {
    text += u'\n';
    text += ProgramCountText(TTextId::ConfirmReplaces, replaced, language);
  }
  return text;
}

int TConvertConfirmModel::ReplaceCount() const {
  return static_cast<int>(std::count_if(dryRun_.Files.begin(), dryRun_.Files.end(), [](const TFileReport& f) {
    return f.Replaces && f.Outcome != TFileOutcome::Unsupported && f.Outcome != TFileOutcome::Failed;
  }));
}


TViewSettings ParseViewSettings(const std::string& text) {
  TViewSettings s;
  ForEachKeyValueLine(text, [&](const std::string& key, const std::string& value) {
    // Each value is checked before it is stored, so a bad one leaves the field as it was, and one
    // bad line does not cost the others.
    if (key == "ConfirmBeforeConvert" && (value == "0" || value == "1")) s.ConfirmBeforeConvert = value == "1";
    if (key == "PreviewShown" && (value == "0" || value == "1")) s.PreviewShown = value == "1";
    // At most five digits and nothing else, so std::stoi can neither throw nor overflow. Then the
    // range applies: "50" becomes 120 and "99999" becomes 4000, while "-5" or "123456" is ignored
    // and the width stays at 360 unless another line sets it.
    if (key == "PreviewWidth" && !value.empty() && value.size() <= 5 &&
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
      s.PreviewWidth = std::clamp(std::stoi(value), 120, 4000);
    if (key == "PreviewBackground" && (value == "dark" || value == "light")) s.PreviewDark = value == "dark";
  });
  return s;
}

std::string ViewSettingsText(const TViewSettings& s) {
  // The std::string in the first sum makes the following + join text; two bare literals cannot be
  // added. The width is written as it stands and brought into range when read.
  return "ConfirmBeforeConvert=" + std::string(s.ConfirmBeforeConvert ? "1" : "0") + "\n" +
         "PreviewShown=" + (s.PreviewShown ? "1" : "0") + "\n" + "PreviewWidth=" + std::to_string(s.PreviewWidth) +
         "\n" + "PreviewBackground=" + (s.PreviewDark ? "dark" : "light") + "\n";
}

TViewSettings LoadViewSettings(const Text& path) {
  if (!IsFile(path)) return {};
  // A settings file of a few lines; anything past 64 KB is no such file.
  std::string text;
  if (ReadFileUpTo(path, 65536, text) == TFileRead::Failed) return {};
  // An exception while parsing ends here as the defaults, so callers need no handler for a damaged
  // file.
  try {
    return ParseViewSettings(text);
  } catch (...) {
    return {};
  }
}

bool SaveViewSettings(const Text& path, const TViewSettings& settings) {
  return WriteFileAtomically(path, ViewSettingsText(settings));
}

}  // namespace veltrano
