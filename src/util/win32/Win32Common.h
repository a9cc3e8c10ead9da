// Helpers shared by the Windows implementation files; never included outside util/win32.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

#include "util/Platform.h"

namespace veltrano::win32 {

// Text is UTF-16, as wchar_t is on Windows.
static_assert(sizeof(wchar_t) == sizeof(char16_t));
inline std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
inline Text FromWide(const wchar_t* text, std::size_t n) { return Text(text, text + n); }
inline Text FromWide(const std::wstring& text) { return Text(text.begin(), text.end()); }

// FILETIME counts 100 ns from 1601-01-01 UTC.
constexpr std::int64_t kEpochDifference = 116444736000000000LL;
inline std::int64_t Nanoseconds(const FILETIME& t) {
  const std::int64_t ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  return ticks == 0 ? 0 : (ticks - kEpochDifference) * 100;
}
inline FILETIME ToFiletime(std::int64_t ns) {
  const std::uint64_t ticks = static_cast<std::uint64_t>(ns / 100 + kEpochDifference);
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  t.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return t;
}

// The system's text for an error code, without its line break.
Text ErrorText(DWORD error);

}  // namespace veltrano::win32
