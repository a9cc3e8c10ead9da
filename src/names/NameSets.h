// Name sets: names files kept in a "sets" folder beside the settings file. A set's file
// is KEY.csv; the key is how commands name it, its title (the key when it has none) is
// what the windows show.
#pragma once

#include <optional>
#include <vector>

#include "settings/ConvertSettings.h"
#include "settings/NamesCsv.h"

namespace veltrano {

// The sets folder for a settings file: "sets" in the settings file's folder, ending with a separator.
Text SetsFolderFor(std::u16string_view settingsPath);

// A key names one file on every system: 1 to 64 characters, no control character, none of
// \ / : * ? " < > |, no leading or trailing space or dot, not a device name of Windows (CON, NUL, ...).
bool IsValidSetKey(std::u16string_view key);

Text SetPathOf(std::u16string_view folder, std::u16string_view key);

struct TNameSetEntry {
  Text Key;
  Text Path;
  bool Readable = false;  // false: Error says why
  TNamesCsvError Error;
  TNamesCsvInfo Info;
  int NamesGiven = 0;  // names that are not empty

  const Text& Title() const { return Info.Title.empty() ? Key : Info.Title; }
};

// The sets in `folder`, read, ordered by key (ASCII case ignored). Files whose names do not
// make a valid key are left out. No folder: no sets.
std::vector<TNameSetEntry> ListNameSets(std::u16string_view folder);

// The key of an existing set that differs from `key` only in the case of ASCII letters
// (one file on Windows and macOS), or no value.
std::optional<Text> ClashingSetKey(std::u16string_view folder, std::u16string_view key);

enum class TSetResult {
  Done,
  BadKey,      // not a valid key
  Unknown,     // no set of this key
  Unreadable,  // the file is malformed or cannot be read: error says why
  Clash,       // another set's key differs only in case
  CannotWrite  // the folder or file could not be written or removed
};

// Reads the set `key` of `folder` into `names`.
TSetResult LoadNameSet(std::u16string_view folder, std::u16string_view key, TNamesCsv& names, TNamesCsvError& error);

// Writes `settings`' names as the set `key` (making the folder), replacing a set of the same key.
TSetResult SaveNameSet(std::u16string_view folder, std::u16string_view key, const TConvertSettings& settings,
                       const TNamesCsvInfo& info);

TSetResult RemoveNameSet(std::u16string_view folder, std::u16string_view key);

// How many of the names are not empty.
int NamesGivenIn(const TConvertSettings& settings);

}  // namespace veltrano
