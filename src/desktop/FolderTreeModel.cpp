#include "desktop/FolderTreeModel.h"

#include <algorithm>

#include "app/FileListing.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

namespace veltrano {

std::vector<TSubFolder> SubFolders(const Text& folder) {
  std::vector<platform::TFolderEntry> entries;
  platform::ListFolderEntries(folder, {}, entries);
  std::vector<TSubFolder> out;
  for (const platform::TFolderEntry& entry : entries)
    if (entry.Info.Kind == platform::TFileKind::Folder && !entry.Hidden) out.push_back({entry.Name, JoinPath(folder, entry.Name)});
  std::sort(out.begin(), out.end(), [](const TSubFolder& a, const TSubFolder& b) {
    const int c = CompareListTexts(a.Name, b.Name);
    return c != 0 ? c < 0 : a.Name < b.Name;
  });
  return out;
}

bool HasSubFolder(const Text& folder) {
  std::vector<platform::TFolderEntry> entries;
  platform::ListFolderEntries(folder, {}, entries);
  for (const platform::TFolderEntry& entry : entries)
    if (entry.Info.Kind == platform::TFileKind::Folder && !entry.Hidden) return true;
  return false;
}

}  // namespace veltrano
