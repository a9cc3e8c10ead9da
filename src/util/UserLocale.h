// Which language the user reads, from the locale the environment names.
#pragma once

#include <string_view>

namespace veltrano {

// True when a locale name asks for Japanese ("ja_JP.UTF-8", "ja", "japanese").
bool IsJapaneseLocaleName(std::string_view name);

// True when the user's locale is Japanese: the first of LC_ALL, LC_MESSAGES and LANG that
// is set and not empty decides, as it does for the messages of the C library; with none of
// them set, the system's language setting (Windows) decides.
bool UserPrefersJapanese();

}  // namespace veltrano
