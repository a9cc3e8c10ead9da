// Case mapping and UTF-8 through the system's own conversions.
#include <stdexcept>

#include "util/win32/Win32Common.h"

namespace veltrano::platform {
namespace {

// Empty input returns early with ok left true, because MultiByteToWideChar reports a zero length
// as an error. The buffer is sized for the worst case and then cut to the count written: the three
// bytes E2 82 AC start with three units and end with one.
Text Decode(UINT codePage, DWORD flags, const char* data, std::size_t size, bool* ok) {
  if (ok) *ok = true;
  if (size == 0) return {};
  Text out(size, u'\0');  // UTF-8 never yields more code units than bytes
  const int n = ::MultiByteToWideChar(codePage, flags, data, static_cast<int>(size),
                                      reinterpret_cast<wchar_t*>(out.data()), static_cast<int>(out.size()));
  if (n <= 0) {
    if (ok) *ok = false;
    return {};
  }
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace

// The first LCMapStringEx call has no buffer and only returns the length needed; the second writes
// into a buffer of that length. Casing follows the user's locale, so the same text can map
// differently on two machines: under Turkish, "i" becomes "İ".
Text MapCase(std::u16string_view text, bool upper) {
  if (text.empty()) return {};
  const DWORD flags = (upper ? LCMAP_UPPERCASE : LCMAP_LOWERCASE) | LCMAP_LINGUISTIC_CASING;
  const auto* source = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  const int needed = ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, source, length, nullptr, 0, nullptr, nullptr, 0);
  if (needed <= 0) throw std::runtime_error("case mapping failed");
  Text out(static_cast<std::size_t>(needed), u'\0');
  const int n = ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, source, length, reinterpret_cast<wchar_t*>(out.data()),
                                needed, nullptr, nullptr, 0);
  if (n <= 0) throw std::runtime_error("case mapping failed");
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Lone surrogates become U+FFFD, as the system's UTF-8 conversion writes them.
std::string Utf16ToUtf8(std::u16string_view text) {
  // Three bytes per unit is enough: a unit outside a surrogate pair takes at most three, and a
  // pair takes four for its two units.
  if (text.empty()) return {};
  std::string out(text.size() * 3, '\0');
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const wchar_t*>(text.data()),
                                      static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()), nullptr,
                                      nullptr);
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

Text Utf8ToUtf16(std::string_view utf8) { return Decode(CP_UTF8, 0, utf8.data(), utf8.size(), nullptr); }

// MB_ERR_INVALID_CHARS makes malformed bytes fail the conversion, where Utf8ToUtf16 carries on.
// `out` is overwritten either way and is empty after a failure.
bool Utf8ToUtf16Strict(std::string_view utf8, Text& out) {
  bool ok = true;
  out = Decode(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), utf8.size(), &ok);
  return ok;
}

}  // namespace veltrano::platform
