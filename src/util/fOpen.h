// Hands a file to the desktop to open with the program registered for it.
#pragma once

#include "util/TextUtils.h"

namespace veltrano {

class TMisc {
 public:
  // Asks the desktop to open the path (xdg-open on POSIX, the shell's "open" verb on
  // Windows). No command shell is involved, so no file name can run a command; the
  // outcome is not waited for.
  static void Open(std::u16string_view path);
};

}  // namespace veltrano
