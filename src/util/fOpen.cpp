/*
 * Passes the path on unchanged to the platform layer's desktop opener.
 */
#include "util/fOpen.h"

#include "util/Platform.h"

namespace veltrano {

void TMisc::Open(std::u16string_view path) { platform::ShellOpen(path); }

}  // namespace veltrano
