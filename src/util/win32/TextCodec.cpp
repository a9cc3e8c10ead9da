// Code page 932, case mapping and UTF-8 through the system's own conversions. Code page 932
// is named explicitly, so a drawing reads the same whatever the user's code page.
#include <stdexcept>

#include "util/win32/Win32Common.h"

namespace veltrano::platform {
namespace {

constexpr UINT kCp932 = 932;

Text Decode(UINT codePage, DWORD flags, const char* data, std::size_t size, bool* ok) {
  if (ok) *ok = true;
  if (size == 0) return {};
  Text out(size, u'\0');  // neither code page yields more code units than bytes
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

Text DecodeCp932(const std::uint8_t* data, std::size_t size) {
  return Decode(kCp932, 0, reinterpret_cast<const char*>(data), size, nullptr);
}

// The code page's default character ("?") stands for what it cannot hold; the system's
// best-fit mappings apply as they do for every program on Windows. A character outside the
// basic plane is one "?", as ICU writes it; the system would write one for each half.
TBytes EncodeCp932(std::u16string_view original) {
  if (original.empty()) return {};
  Text pairsMarked;
  std::u16string_view text = original;
  for (std::size_t i = 0; i + 1 < original.size(); ++i) {
    if (CharLengthAt(original, i) == 2) {
      pairsMarked.reserve(original.size());
      for (std::size_t j = 0; j < original.size(); j += CharLengthAt(original, j))
        pairsMarked += CharLengthAt(original, j) == 2 ? u'?' : original[j];
      text = pairsMarked;
      break;
    }
  }
  TBytes out(text.size() * 2 + 2);
  const int n = ::WideCharToMultiByte(kCp932, 0, reinterpret_cast<const wchar_t*>(text.data()),
                                      static_cast<int>(text.size()), reinterpret_cast<char*>(out.data()),
                                      static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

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
  if (text.empty()) return {};
  std::string out(text.size() * 3, '\0');
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const wchar_t*>(text.data()),
                                      static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()), nullptr,
                                      nullptr);
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

Text Utf8ToUtf16(std::string_view utf8) { return Decode(CP_UTF8, 0, utf8.data(), utf8.size(), nullptr); }

bool Utf8ToUtf16Strict(std::string_view utf8, Text& out) {
  bool ok = true;
  out = Decode(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), utf8.size(), &ok);
  return ok;
}

}  // namespace veltrano::platform
