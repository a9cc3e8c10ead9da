// How the POSIX layer reads the user's folders and the mounted volumes, apart from the files
// it reads them from, so that their tests can give their own text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/Platform.h"

namespace veltrano::posix {

// The folder a user-dirs.dirs text gives for `name` ("DESKTOP", "DOCUMENTS"), as native
// bytes, "$HOME" replaced by `home`; empty when the text names none.
std::string UserDirFromConfig(std::string_view config, std::string_view name, const std::string& home);

// The volumes of a mount table (the text of /proc/self/mounts) under /media, /mnt and
// /run/media, in its order, each mount point once.
std::vector<platform::TVolume> VolumesFromMountTable(std::string_view table);

}  // namespace veltrano::posix
