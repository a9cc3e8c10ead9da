#include "util/UserLocale.h"

#include <cstdlib>

#include "util/Platform.h"

namespace veltrano {

bool IsJapaneseLocaleName(std::string_view name) { return name.substr(0, 2) == "ja"; }

bool UserPrefersJapanese() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return IsJapaneseLocaleName(value);
  }
  // Windows keeps the user's language in its own setting; the variables are rarely set there.
  return platform::SystemLanguageIsJapanese();
}

}  // namespace veltrano
