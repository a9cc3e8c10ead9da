/*
 * Keeps the naming options in two files beside the settings file: a small key=value file for the
 * two switches and a CSV file for the rename rules. Loading starts from defaults and reads the
 * switches, then the rules, and only an unreadable rules file is reported. Plan turns the loaded
 * options into what a conversion uses.
 */
#include "desktop/NameOptions.h"

#include <sstream>

#include "text/ProgramTexts.h"
#include "util/FileUtils.h"

namespace veltrano {

TNamePlan TNameOptions::Plan() const {
  TNamePlan plan;
  plan.KeepEmpty = KeepEmpty;
  // Rules stay in the options while switched off; the plan then has none.
  if (RulesOn) plan.Rules = Rules;
  return plan;
}

Text RulesPathFor(std::u16string_view settingsPath) { return JoinPath(FolderOf(settingsPath), u"veltrano-rules.csv"); }
Text NameOptionsPathFor(std::u16string_view settingsPath) { return JoinPath(FolderOf(settingsPath), u"veltrano-names.ini"); }
Text ViewSettingsPathFor(std::u16string_view settingsPath) { return JoinPath(FolderOf(settingsPath), u"veltrano-view.ini"); }

std::string NameOptionsText(const TNameOptions& options) {
  return std::string("RulesOn=") + (options.RulesOn ? "1" : "0") + "\nKeepEmpty=" + (options.KeepEmpty ? "1" : "0") + "\n";
}

// Splits at the first '=', so "a=b=c" visits "a" with "b=c"; lines without one are skipped.
// Dropping '\r' lets "1" from a CRLF file compare equal to "1".
void ForEachKeyValueLine(const std::string& text, const std::function<void(const std::string&, const std::string&)>& visit) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) visit(line.substr(0, eq), line.substr(eq + 1));
  }
}

void ParseNameOptions(const std::string& text, TNameOptions& options) {
  ForEachKeyValueLine(text, [&](const std::string& key, const std::string& value) {
    // Any other value leaves the option as it was.
    if (value != "0" && value != "1") return;
    if (key == "RulesOn") options.RulesOn = value == "1";
    if (key == "KeepEmpty") options.KeepEmpty = value == "1";
  });
}

Text LoadNameOptions(std::u16string_view settingsPath, TNameOptions& options) {
  options = {};
  const Text switches = NameOptionsPathFor(settingsPath);
  try {
    // Two short lines; anything past 64 KB is no such file.
    std::string text;
    if (IsFile(switches) && ReadFileUpTo(switches, 65536, text) != TFileRead::Failed) ParseNameOptions(text, options);
  } catch (...) {
    options = {};  // unreadable switches: both off, as for a first start
  }
  const Text rules = RulesPathFor(settingsPath);
  // A missing rules file is no fault: the rules stay empty and so does the returned text.
  if (!IsFile(rules)) return {};
  TNamesCsvError error;
  if (!ReadRenameRulesFile(rules, options.Rules, error)) {
    // Drops whatever was read before the error, so no partial rule set is used.
    options.Rules.clear();
    return ProgramText(TTextId::RulesFileUnreadable, TLanguage::Japanese, {rules, FromUtf8(error.Describe(TLanguage::Japanese))});
  }
  return {};
}

bool SaveNameOptions(std::u16string_view settingsPath, const TNameOptions& options, bool writeRules) {
  const bool rulesWritten = !writeRules || WriteRenameRulesFile(RulesPathFor(settingsPath), options.Rules);
  // The switches are written first in this expression, so a failed rules write does not skip them
  // but still makes the result false.
  return WriteFileAtomically(NameOptionsPathFor(settingsPath), NameOptionsText(options)) && rulesWritten;
}

}  // namespace veltrano
