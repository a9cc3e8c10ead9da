// The desktop program's rename rules, their on/off switch and the keep-empty option. They
// live in files of their own beside the settings file, which keeps its fixed layout:
// "veltrano-rules.csv" (the rules, as `convert --rules` reads them) and "veltrano-names.ini"
// (key=value lines; unknown keys and bad values are ignored).
#pragma once

#include <functional>
#include <string>

#include "names/NamePlan.h"
#include "util/TextUtils.h"

namespace veltrano {

struct TNameOptions {
  TRenameRules Rules;
  bool RulesOn = false;
  bool KeepEmpty = false;  // 空欄は図面の名前を残す

  // The plan a conversion from the window follows: the settings' names, then the rules when on.
  TNamePlan Plan() const;
  bool operator==(const TNameOptions&) const = default;
};

Text RulesPathFor(std::u16string_view settingsPath);
Text NameOptionsPathFor(std::u16string_view settingsPath);
Text ViewSettingsPathFor(std::u16string_view settingsPath);
// The "key=value" lines of the program's small option files (CR LF or LF); other lines are skipped.
void ForEachKeyValueLine(const std::string& text, const std::function<void(const std::string&, const std::string&)>& visit);  // "veltrano-view.ini"

std::string NameOptionsText(const TNameOptions& options);  // the switches only
void ParseNameOptions(const std::string& text, TNameOptions& options);

// Reads both files. Missing files give the defaults. A rules file that cannot be read leaves
// the rules empty and returns why (its path, line and fault); the file itself is left alone.
Text LoadNameOptions(std::u16string_view settingsPath, TNameOptions& options);
// Writes the switches, and the rules file when `writeRules`; false when a file could not be written.
bool SaveNameOptions(std::u16string_view settingsPath, const TNameOptions& options, bool writeRules);

}  // namespace veltrano
