// The folders a folder tree shows under a folder, the same in both desktop programs: its
// subfolders through the platform layer (so names that are not UTF-8 keep working), hidden
// ones left out (a leading dot on POSIX, the hidden attribute on Windows), in the order the file list sorts names.
#pragma once

#include <vector>

#include "util/TextUtils.h"

namespace veltrano {

struct TSubFolder {
  Text Name;
  Text Path;
};

std::vector<TSubFolder> SubFolders(const Text& folder);
// Whether the folder has a subfolder the tree would show; false when it cannot be read.
bool HasSubFolder(const Text& folder);

}  // namespace veltrano
