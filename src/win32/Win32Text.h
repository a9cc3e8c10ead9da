// Text (UTF-16) to and from the wide-character calls, and small window helpers.
#pragma once

#include <windows.h>

#include "util/TextUtils.h"

namespace veltrano::win32 {

inline const wchar_t* W(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

inline Text WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  Text text(static_cast<std::size_t>(length) + 1, u'\0');
  const int got = GetWindowTextW(hwnd, reinterpret_cast<wchar_t*>(text.data()), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

inline void SetText(HWND hwnd, const Text& text) { SetWindowTextW(hwnd, W(text)); }

// Tahoma at 13 pixels, the windows' font; the system's message font where Tahoma cannot
// show Japanese (a system without it links no Japanese face to it).
HFONT WindowFont();

}  // namespace veltrano::win32
