#include "desktop/ConvertConfirmModel.h"

#include <algorithm>
#include <sstream>

#include "desktop/NameOptions.h"
#include "util/BinaryStream.h"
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
  options.DryRun = true;
  options.Messages = false;
  options.Names = names;
  // As ConvertBatch, with the stop flag.
  const TBatchPlan plan = PlanBatch(referenceFolders, destFolder, items, options.DryRun);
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
    if (f.Outcome == TFileOutcome::Unsupported) continue;  // the batch skips it either way
    TConfirmLine head;
    head.FileName = f.Name;
    if (f.Outcome == TFileOutcome::Failed) {
      head.Kind = TConfirmLine::TKind::Failure;
      head.Message = ReasonText(f.Reason, language);
    } else if (f.Replaces) {
      head.Replaces = ProgramText(TTextId::ConfirmReplacesRow, language, {FileNameOf(BackupPath(f.Destination, 0))});
    }
    lines.push_back(head);
    for (const TNameChange& c : f.Changes) {
      TConfirmLine line;
      line.Kind = TConfirmLine::TKind::Change;
      line.FileName = f.Name;
      line.Label = NameLabel(c.Kind, c.Index, language);
      line.Old = c.Old;
      line.New = c.New;
      lines.push_back(line);
    }
    for (const TNameWarning& w : f.Warnings) {
      TConfirmLine line;
      line.Kind = TConfirmLine::TKind::Warning;
      line.FileName = f.Name;
      line.Label = NameLabel(w.Name, w.Index, language);
      line.Message = NameWarningText(f, w, language, Text());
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

int TConvertConfirmModel::ReplaceCount() const {
  return static_cast<int>(std::count_if(dryRun_.Files.begin(), dryRun_.Files.end(), [](const TFileReport& f) {
    return f.Replaces && f.Outcome != TFileOutcome::Unsupported && f.Outcome != TFileOutcome::Failed;
  }));
}

Text TConvertConfirmModel::SummaryText(TLanguage language) const {
  const auto drawings = std::count_if(dryRun_.Files.begin(), dryRun_.Files.end(),
                                      [](const TFileReport& f) { return f.Outcome != TFileOutcome::Unsupported; });
  Text text = ProgramText(TTextId::ConfirmSummary, language,
                          {IntToText(static_cast<int>(drawings)), IntToText(ChangeCount()), IntToText(WarningCount())});
  if (const int replaced = ReplaceCount(); replaced > 0)
    text += u"\n" + ProgramCountText(TTextId::ConfirmReplaces, replaced, language);
  return text;
}

TViewSettings ParseViewSettings(const std::string& text) {
  TViewSettings s;
  ForEachKeyValueLine(text, [&](const std::string& key, const std::string& value) {
    if (key == "ConfirmBeforeConvert" && (value == "0" || value == "1")) s.ConfirmBeforeConvert = value == "1";
    if (key == "PreviewShown" && (value == "0" || value == "1")) s.PreviewShown = value == "1";
    if (key == "PreviewWidth" && !value.empty() && value.size() <= 5 &&
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
      s.PreviewWidth = std::clamp(std::stoi(value), 120, 4000);
    if (key == "PreviewBackground" && (value == "dark" || value == "light")) s.PreviewDark = value == "dark";
  });
  return s;
}

std::string ViewSettingsText(const TViewSettings& s) {
  return "ConfirmBeforeConvert=" + std::string(s.ConfirmBeforeConvert ? "1" : "0") + "\n" +
         "PreviewShown=" + (s.PreviewShown ? "1" : "0") + "\n" + "PreviewWidth=" + std::to_string(s.PreviewWidth) +
         "\n" + "PreviewBackground=" + (s.PreviewDark ? "dark" : "light") + "\n";
}

TViewSettings LoadViewSettings(const Text& path) {
  try {
    if (!IsFile(path)) return {};
    TFileSource file(path);
    std::string text;
    std::uint8_t buf[4096];
    // A settings file of a few lines; anything past 64 KB is no such file.
    for (std::size_t n; text.size() < 65536 && (n = file.ReadSome(buf, sizeof buf)) > 0;)
      text.append(reinterpret_cast<const char*>(buf), n);
    return ParseViewSettings(text);
  } catch (...) {
    return {};
  }
}

bool SaveViewSettings(const Text& path, const TViewSettings& settings) {
  try {
    const std::string text = ViewSettingsText(settings);
    TAtomicFileSink sink(path);
    sink.WriteAll(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    sink.Commit();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace veltrano
