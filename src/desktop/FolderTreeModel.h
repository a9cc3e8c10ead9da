// The folder tree of both desktop programs without its window. Its top level is the user's
// places, as a file manager's side bar or the explorer's tree starts; below them, the
// folders under a folder: its subfolders through the platform layer (so names that are not
// UTF-8 keep working), hidden ones left out (a leading dot on POSIX, the hidden attribute on
// Windows), in the order the file list sorts names.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "util/Platform.h"
#include "util/TextUtils.h"

namespace veltrano {

enum class TPlaceKind { Home, Desktop, Documents, Volume, FileSystem };

struct TPlace {
  TPlaceKind Kind = TPlaceKind::FileSystem;
  platform::TVolumeKind Volume = platform::TVolumeKind::Fixed;  // of a volume, for its icon
  Text Name;  // as the tree shows it
  Text Path;
};

// What the top of the tree is made of, as the system tells it.
struct TPlaceFacts {
  bool WindowsLayout = false;  // the explorer's: the desktop first, the drives for the file system
  platform::TUserFolders User;
  std::vector<platform::TVolume> Volumes;
};
TPlaceFacts SystemPlaceFacts();

// The top level of the tree, in order. POSIX: home, desktop, documents, the mounted volumes
// by name, then "/". Windows: desktop, the user's folder, documents, then the drives.
// Folders that `isFolder` denies and repeats of an earlier place are left out.
std::vector<TPlace> TopPlaces(const TPlaceFacts& facts, const std::function<bool(const Text&)>& isFolder);
std::vector<TPlace> SystemTopPlaces();

// The folder a first start lists: home (the user's folder), or empty when there is none.
Text FirstStartFolder(const std::vector<TPlace>& places);

// Where a folder sits in a tree whose top level holds `tops`: the top that holds it most
// closely (itself or an ancestor; a folder on the desktop goes under the desktop, not under
// home), and the names of the folders from there down to it. Top is -1 when none holds it.
struct TTreeRoute {
  int Top = -1;
  std::vector<Text> Steps;
};
TTreeRoute RouteTo(const std::vector<Text>& tops, const Text& folder);
// Whether two names of a folder's entries name the same one (letter case aside on Windows).
bool SameEntryName(const Text& a, const Text& b);

struct TSubFolder {
  Text Name;
  Text Path;
};

std::vector<TSubFolder> SubFolders(const Text& folder);

// What turns the subfolders a tree shows under a folder (`shown`, their names in the tree's
// order) into the ones it has now, so that a tree follows the file system without closing
// the branches that stay: first remove `Removed` (indices into `shown`, highest first), then
// insert each of `Added` at its index, in order.
struct TSubFolderChanges {
  std::vector<std::size_t> Removed;
  std::vector<std::pair<std::size_t, TSubFolder>> Added;
  bool Empty() const { return Removed.empty() && Added.empty(); }
};
TSubFolderChanges SubFolderChanges(const std::vector<Text>& shown, const std::vector<TSubFolder>& now);
// Whether the folder has a subfolder the tree would show; false when it cannot be read.
bool HasSubFolder(const Text& folder);

}  // namespace veltrano
