// The example name sets shipped with the program.
#pragma once

#include "util/TextUtils.h"

namespace veltrano {

// The example sets shipped with an installed copy ("sets" beside the program on Windows,
// ../share/veltrano/sets beside it on Linux), copied into `setsFolder` when that folder does
// not exist yet: at the first start, so that examples the user removed stay removed.
// Returns how many were copied.
int CopyExampleSets(std::u16string_view setsFolder, std::u16string_view programFolder);

}  // namespace veltrano
