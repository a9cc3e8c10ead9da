// Case mapping and UTF-8 through ICU.
#include <unicode/ucasemap.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <stdexcept>

#include "util/Platform.h"

namespace veltrano::platform {
namespace {

// Texts of ASCII alone (most names and paths) are the same in UTF-8 and UTF-16, and the
// root locale's case mapping of them is ASCII's own.
bool IsAscii(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

}  // namespace

// ASCII text is mapped here unit by unit. Other text gets at most two ICU calls, the second in a
// buffer of the length the first one reported.
Text MapCase(std::u16string_view text, bool upper) {
  if (text.empty()) return {};
  if (IsAscii(text)) {
    Text mapped(text);
    for (char16_t& c : mapped) c = upper ? AsciiToUpper(c) : AsciiToLower(c);
    return mapped;
  }
  // Mapping can lengthen a text: "ß" becomes "SS" in upper case. The 8 spare units let most such
  // texts fit at the first attempt; 10 units get room for 18.
  Text result(text.size() + 8, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Reset for each attempt, because ICU functions return at once when the status they are given
    // already holds a failure.
    UErrorCode status = U_ZERO_ERROR;
    const auto fn = upper ? u_strToUpper : u_strToLower;
    const int32_t len = fn(reinterpret_cast<UChar*>(result.data()), static_cast<int32_t>(result.size()),
                           reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), "", &status);
    // On overflow ICU still returns the full length needed, so the second attempt has room.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      result.assign(static_cast<std::size_t>(len), u'\0');
      continue;
    }
    if (U_FAILURE(status)) throw std::runtime_error("case mapping failed");
    result.resize(static_cast<std::size_t>(len));
    return result;
  }
  throw std::runtime_error("case mapping failed");
}

std::string Utf16ToUtf8(std::u16string_view text) {
  if (text.empty()) return {};
  if (IsAscii(text)) return std::string(text.begin(), text.end());
  // Three bytes per unit is the upper limit: a surrogate pair takes four bytes for two units, and
  // U+FFFD, put in for a lone surrogate, takes three.
  std::string out(text.size() * 3, '\0');
  int32_t len = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &len, reinterpret_cast<const UChar*>(text.data()),
                     static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(len));
  return out;
}

Text Utf8ToUtf16(std::string_view utf8) {
  if (utf8.empty()) return {};
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return Text(utf8.begin(), utf8.end());
  // UTF-16 needs no more units than UTF-8 has bytes: one to three bytes give one unit, four bytes
  // give two.
  Text out(utf8.size(), u'\0');
  int32_t len = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &len, utf8.data(),
                       static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(len));
  return out;
}

// Malformed input is refused here instead of being replaced by U+FFFD. `out` is empty after a
// failure and after empty input alike; only the result tells them apart.
bool Utf8ToUtf16Strict(std::string_view utf8, Text& out) {
  out.clear();
  if (utf8.empty()) return true;
  out.assign(utf8.size(), u'\0');
  int32_t len = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &len, utf8.data(),
                static_cast<int32_t>(utf8.size()), &status);
  if (U_FAILURE(status)) {
    out.clear();
    return false;
  }
  out.resize(static_cast<std::size_t>(len));
  return true;
}

}  // namespace veltrano::platform
