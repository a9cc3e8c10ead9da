// Text (UTF-16) to and from the wide-character calls, and small window helpers.
#pragma once

#include <windows.h>

#include <string>

#include "text/ProgramTexts.h"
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
// A text of the windows from the program's table, for a call that takes it at once.
inline std::wstring Wide(TTextId id) {
  const Text text = ProgramText(id);
  return std::wstring(text.begin(), text.end());
}

// The dots per inch a window is shown at: its monitor's where the system scales each
// monitor on its own, else the system's.
int WindowDpi(HWND hwnd);
// A length of n pixels at 96 dots per inch, at `dpi`.
inline int Scaled(int n, int dpi) { return MulDiv(n, dpi, 96); }

// Tahoma at 13 pixels (at 96 dots per inch), the windows' font; the system's message font
// where Tahoma cannot show Japanese (a system without it links no Japanese face to it).
// One font per resolution, kept for the life of the program.
HFONT WindowFont(int dpi);
// Gives every control in `parent` that font.
void SetChildFonts(HWND parent, HFONT font);
// Sizes `dialog` (its frame) and centres it on its owner, within the owner's screen's work area.
void PlaceDialogWindow(HWND dialog, int width, int height);

}  // namespace veltrano::win32
