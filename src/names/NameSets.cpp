/*
 * Keeps name sets as one CSV file per key in a folder, and lists, loads, saves and removes them.
 * Loading, saving and removing first check the key, because it becomes part of a file path, and
 * report the outcome as a TSetResult. Nothing is cached: listing reads the folder and its files
 * anew, and saving goes through that listing to find a key differing only in case.
 */
#include "names/NameSets.h"

#include <algorithm>

#include "util/FileUtils.h"

namespace veltrano {

namespace {

constexpr std::u16string_view kSetExt = u".csv";

// Looks only at the part before the first dot, so "con.old" is refused like "CON". COM and LPT
// count with one digit from 1 to 9: "COM1" is refused, "COM10" passes.
bool IsDeviceName(std::u16string_view key) {
  // Windows takes these (also with any extension) for devices.
  const Text stem = AsciiUpperText(key.substr(0, key.find(u'.')));
  for (const std::u16string_view d : {u"CON", u"PRN", u"AUX", u"NUL"})
    if (stem == d) return true;
  if (stem.size() == 4 && (stem.starts_with(u"COM") || stem.starts_with(u"LPT")) && stem[3] >= u'1' && stem[3] <= u'9')
    return true;
  return false;
}

}  // namespace

Text SetsFolderFor(std::u16string_view settingsPath) {
  return IncludeTrailingSeparator(JoinPath(FolderOf(settingsPath), u"sets"));
}

bool IsValidSetKey(std::u16string_view key) {
  if (key.empty() || key.size() > 64) return false;
  for (const char16_t c : key) {
    if (c < 0x20 || c == 0x7F) return false;
    if (std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) return false;
  }
  // The empty key was refused above, so front() and back() have a character to read.
  if (key.front() == u' ' || key.front() == u'.' || key.back() == u' ' || key.back() == u'.') return false;
  return !IsDeviceName(key);
}

Text SetPathOf(std::u16string_view folder, std::u16string_view key) {
  return JoinPath(folder, Text(key) + Text(kSetExt));
}

int NamesGivenIn(const TConvertSettings& settings) {
  int n = 0;
  for (const Text& name : settings.GroupNames) n += name.empty() ? 0 : 1;
  for (const Text& name : settings.LayerNames) n += name.empty() ? 0 : 1;
  return n;
}

std::vector<TNameSetEntry> ListNameSets(std::u16string_view folder) {
  std::vector<TNameSetEntry> sets;
  if (!IsFolder(folder)) return sets;
  for (const TFileField& f : ListFolder(folder, u"*")) {
    // A file named just ".csv" would leave an empty key, so the name must be longer than the
    // extension.
    if (f.dirf || f.name.size() <= kSetExt.size()) continue;
    const std::u16string_view name(f.name);
    if (AsciiUpperText(name.substr(name.size() - kSetExt.size())) != u".CSV") continue;
    TNameSetEntry set;
    set.Key = Text(name.substr(0, name.size() - kSetExt.size()));
    if (!IsValidSetKey(set.Key)) continue;
    set.Path = JoinPath(folder, f.name);
    TNamesCsv names;
    set.Readable = ReadNamesCsvFile(set.Path, names, set.Error);
    if (set.Readable) {
      TConvertSettings given;
      ApplyNamesCsv(names, given);
      set.Info = names.Info;
      set.NamesGiven = NamesGivenIn(given);
    }
    // An unreadable set is listed too, with its Error filled in, so its key still counts in
    // ClashingSetKey.
    sets.push_back(std::move(set));
  }
  std::sort(sets.begin(), sets.end(), [](const TNameSetEntry& a, const TNameSetEntry& b) {
    const Text ua = AsciiUpperText(a.Key), ub = AsciiUpperText(b.Key);
    // Keys equal but for case, such as "a" and "A", fall back to the exact comparison, which keeps
    // their order fixed.
    return ua != ub ? ua < ub : a.Key < b.Key;
  });
  return sets;
}

std::optional<Text> ClashingSetKey(std::u16string_view folder, std::u16string_view key) {
  const Text upper = AsciiUpperText(key);
  for (const TNameSetEntry& set : ListNameSets(folder))
    if (set.Key != key && AsciiUpperText(set.Key) == upper) return set.Key;
  return std::nullopt;
}

TSetResult LoadNameSet(std::u16string_view folder, std::u16string_view key, TNamesCsv& names, TNamesCsvError& error) {
  // Emptied before the checks, so a refused or unknown key leaves no names from an earlier load;
  // `error` is not touched in those cases.
  names = {};
  if (!IsValidSetKey(key)) return TSetResult::BadKey;
  const Text path = SetPathOf(folder, key);
  if (!IsFile(path)) return TSetResult::Unknown;
  return ReadNamesCsvFile(path, names, error) ? TSetResult::Done : TSetResult::Unreadable;
}

TSetResult SaveNameSet(std::u16string_view folder, std::u16string_view key, const TConvertSettings& settings,
                       const TNamesCsvInfo& info) {
  if (!IsValidSetKey(key)) return TSetResult::BadKey;
  // Tested before the folder is made or anything written; the identical key is no clash, so saving
  // it again replaces the set.
  if (ClashingSetKey(folder, key)) return TSetResult::Clash;
  if (!IsFolder(folder) && !MakeFolder(folder)) return TSetResult::CannotWrite;
  return WriteNamesCsvFile(SetPathOf(folder, key), settings, info) ? TSetResult::Done : TSetResult::CannotWrite;
}

TSetResult RemoveNameSet(std::u16string_view folder, std::u16string_view key) {
  if (!IsValidSetKey(key)) return TSetResult::BadKey;
  const Text path = SetPathOf(folder, key);
  if (!IsFile(path)) return TSetResult::Unknown;
  return RemoveFile(path) ? TSetResult::Done : TSetResult::CannotWrite;
}

}  // namespace veltrano
