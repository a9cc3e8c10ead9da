/*
 * Supplies the data of a folder tree: the places at its top, the subfolders of a folder, the way
 * from a top place down to a folder, and the changes that bring shown subfolders up to date.
 * Places and routes are compared part by part through Components and SameEntryName, so doubled or
 * trailing separators make no difference. SubFolders sorts its list, and SubFolderChanges relies
 * on that order to place new folders.
 */
#include "desktop/FolderTreeModel.h"

#include <algorithm>

#include "app/FileListing.h"
#include "text/ProgramTexts.h"
#include "util/FileUtils.h"

namespace veltrano {

namespace {

// Empty parts and "." are dropped, so "/home//user/./work/" gives home, user, work, and "/" gives
// no parts at all. A ".." is kept as a part, not resolved.
std::vector<Text> Components(const Text& path) {
  std::vector<Text> parts;
  Text part;
  for (char16_t c : path) {
    if (platform::IsPathSeparator(c)) {
      if (!part.empty() && part != u".") parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty() && part != u".") parts.push_back(part);
  return parts;
}

bool Rooted(const Text& path) { return !path.empty() && platform::IsPathSeparator(path.front()); }

bool SamePlace(const Text& a, const Text& b) {
  // Components loses the leading separator, so without this test "/work" and "work" would pass for
  // the same place.
  if (Rooted(a) != Rooted(b)) return false;
  const std::vector<Text> x = Components(a), y = Components(b);
  return std::equal(x.begin(), x.end(), y.begin(), y.end(), SameEntryName);
}

Text DriveName(const platform::TVolume& volume) {
  Text drive = volume.Path;
  while (!drive.empty() && platform::IsPathSeparator(drive.back())) drive.pop_back();
  Text label = volume.Label;
  if (label.empty()) {
    switch (volume.Kind) {
      case platform::TVolumeKind::Fixed: label = ProgramText(TTextId::PlaceLocalDisk); break;
      case platform::TVolumeKind::Removable: label = ProgramText(TTextId::PlaceRemovableDisk); break;
      case platform::TVolumeKind::Network: label = ProgramText(TTextId::PlaceNetworkDrive); break;
      case platform::TVolumeKind::Optical: label = ProgramText(TTextId::PlaceOpticalDrive); break;
    }
  }
  return ProgramText(TTextId::PlaceDrive, TLanguage::Japanese, {label, drive});
}

}  // namespace

TPlaceFacts SystemPlaceFacts() { return {platform::IsWindows(), platform::UserFolders(), platform::MountedVolumes()}; }

std::vector<TPlace> TopPlaces(const TPlaceFacts& facts, const std::function<bool(const Text&)>& isFolder) {
  std::vector<TPlace> places;
  const auto add = [&](TPlace place) {
    if (place.Path.empty() || !isFolder(place.Path)) return;
    // Of two entries for one place the earlier stays, so the order of the add calls decides which
    // name is shown.
    for (const TPlace& earlier : places)
      if (SamePlace(earlier.Path, place.Path)) return;
    places.push_back(std::move(place));
  };
  const TPlace home{TPlaceKind::Home, {}, facts.WindowsLayout ? FileNameOf(facts.User.Home) : ProgramText(TTextId::PlaceHome),
                    facts.User.Home};
  const TPlace desktop{TPlaceKind::Desktop, {}, ProgramText(TTextId::PlaceDesktop), facts.User.Desktop};
  const TPlace documents{TPlaceKind::Documents, {}, ProgramText(TTextId::PlaceDocuments), facts.User.Documents};
  if (facts.WindowsLayout) {
    // The explorer's tree: the desktop holds the user's folder; the drives come after.
    add(desktop);
    add(home);
    add(documents);
    for (const platform::TVolume& volume : facts.Volumes) add({TPlaceKind::Volume, volume.Kind, DriveName(volume), volume.Path});
    return places;
  }
  add(home);
  add(desktop);
  add(documents);
  std::vector<TPlace> volumes;
  for (const platform::TVolume& volume : facts.Volumes) volumes.push_back({TPlaceKind::Volume, volume.Kind, volume.Label, volume.Path});
  std::stable_sort(volumes.begin(), volumes.end(),
                   [](const TPlace& a, const TPlace& b) { return CompareListTexts(a.Name, b.Name) < 0; });
  for (TPlace& volume : volumes) add(std::move(volume));
  // Added last, so a volume mounted at "/" keeps its own entry and this one is dropped.
  add({TPlaceKind::FileSystem, {}, ProgramText(TTextId::PlaceFileSystem), u"/"});
  return places;
}

std::vector<TPlace> SystemTopPlaces() {
  return TopPlaces(SystemPlaceFacts(), [](const Text& path) { return IsFolder(path); });
}

Text FirstStartFolder(const std::vector<TPlace>& places) {
  for (const TPlace& place : places)
    if (place.Kind == TPlaceKind::Home) return place.Path;
  return Text();
}

bool SameEntryName(const Text& a, const Text& b) {
  if (a == b) return true;
  // On Windows "Work" and "WORK" are one entry; elsewhere they are two.
  return platform::IsWindows() && a.size() == b.size() && TextToUpper(a) == TextToUpper(b);
}

TTreeRoute RouteTo(const std::vector<Text>& tops, const Text& folder) {
  TTreeRoute route;
  const std::vector<Text> parts = Components(folder);
  std::size_t best = 0;
  for (std::size_t t = 0; t < tops.size(); ++t) {
    if (tops[t].empty() || Rooted(tops[t]) != Rooted(folder)) continue;
    const std::vector<Text> top = Components(tops[t]);
    if (top.size() > parts.size() || !std::equal(top.begin(), top.end(), parts.begin(), SameEntryName)) continue;
    // The deepest matching top wins, the earlier one on a tie. Top < 0 lets in "/", whose 0 parts
    // are not more than best. With tops "/home/user" and "/", "/home/user/work" takes the first
    // with the step work, and "/etc" the second with the step etc.
    if (route.Top < 0 || top.size() > best) {
      route.Top = static_cast<int>(t);
      best = top.size();
    }
  }
  if (route.Top >= 0) route.Steps.assign(parts.begin() + static_cast<std::ptrdiff_t>(best), parts.end());
  return route;
}

std::vector<TSubFolder> SubFolders(const Text& folder) {
  std::vector<platform::TFolderEntry> entries;
  platform::ListFolderEntries(folder, {}, entries);
  std::vector<TSubFolder> out;
  for (const platform::TFolderEntry& entry : entries)
    if (entry.Info.Kind == platform::TFileKind::Folder && !entry.Hidden) out.push_back({entry.Name, JoinPath(folder, entry.Name)});
  std::sort(out.begin(), out.end(), [](const TSubFolder& a, const TSubFolder& b) {
    const int c = CompareListTexts(a.Name, b.Name);
    // Names that compare as equal still need a definite order, or the sort could return them
    // either way round.
    return c != 0 ? c < 0 : a.Name < b.Name;
  });
  return out;
}

// Removed holds indexes into shown, while the places in Added count from the list after the
// removals, so removals must be applied first. With shown A, B, D and now A, C, D, Removed is 1
// and C is added at place 1.
TSubFolderChanges SubFolderChanges(const std::vector<Text>& shown, const std::vector<TSubFolder>& now) {
  TSubFolderChanges changes;
  const auto present = [&](const Text& name) {
    return std::any_of(now.begin(), now.end(), [&](const TSubFolder& f) { return f.Name == name; });
  };
  std::vector<Text> kept;
  // Counts down, so that removing one entry leaves the indexes still to come valid.
  for (std::size_t i = shown.size(); i-- > 0;)
    if (!present(shown[i])) changes.Removed.push_back(i);
  for (const Text& name : shown)
    if (present(name)) kept.push_back(name);
  // Both lists are in the tree's order: a merge places each new folder among the kept ones.
  std::size_t k = 0, place = 0;
  for (const TSubFolder& folder : now) {
    if (k < kept.size() && kept[k] == folder.Name) {
      ++k;
    } else if (std::find(kept.begin() + static_cast<std::ptrdiff_t>(k), kept.end(), folder.Name) == kept.end()) {
      changes.Added.push_back({place, folder});
    } else {
      continue;  // a kept folder out of the tree's order stays where it is shown
    }
    // Added folders count too, so a place already allows for those inserted before it.
    ++place;
  }
  return changes;
}

bool HasSubFolder(const Text& folder) {
  std::vector<platform::TFolderEntry> entries;
  platform::ListFolderEntries(folder, {}, entries);
  // The same test as in SubFolders; if the two differed, a folder could be said to hold subfolders
  // that the list then lacks.
  for (const platform::TFolderEntry& entry : entries)
    if (entry.Info.Kind == platform::TFileKind::Folder && !entry.Hidden) return true;
  return false;
}

}  // namespace veltrano
