// Code page 932, case mapping and UTF-8 through ICU.
#include <unicode/ucasemap.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "util/Platform.h"

namespace veltrano::platform {
namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// One converter per thread: ICU converters keep state and are not thread-safe.
UConverter* Cp932() {
  thread_local std::unique_ptr<UConverter, ConverterCloser> converter = [] {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open("windows-31j", &status);
    if (U_FAILURE(status) || c == nullptr) throw std::runtime_error("code page 932 converter unavailable");
    // What the code page cannot hold becomes "?", as Windows' code page 932 conversion writes it.
    status = U_ZERO_ERROR;
    ucnv_setSubstChars(c, "?", 1, &status);
    // Take the code page's fallback mappings as Windows' conversion does: WAVE DASH,
    // MINUS SIGN, DOUBLE VERTICAL LINE and YEN SIGN typed on other systems keep their look.
    ucnv_setFallback(c, true);
    return std::unique_ptr<UConverter, ConverterCloser>(c);
  }();
  return converter.get();
}

// ICU's "windows-31j" takes three control codes from IBM's tables: it turns 0x1A into
// U+001C, 0x1C into U+007F and 0x7F into U+001A, and the reverse when encoding. Windows'
// code page 932 maps all three to themselves; so do we, so that both systems read and
// write the same bytes.
char16_t FromIcuControl(char16_t c) {
  switch (c) {
    case 0x1C: return 0x1A;
    case 0x7F: return 0x1C;
    case 0x1A: return 0x7F;
    default: return c;
  }
}

char16_t ToIcuControl(char16_t c) {
  switch (c) {
    case 0x1A: return 0x1C;
    case 0x1C: return 0x7F;
    case 0x7F: return 0x1A;
    default: return c;
  }
}

bool IsSwappedControl(char16_t c) { return c == 0x1A || c == 0x1C || c == 0x7F; }

// Texts of ASCII alone (most names and paths) are the same in UTF-8 and UTF-16, and the
// root locale's case mapping of them is ASCII's own.
bool IsAscii(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

}  // namespace

Text DecodeCp932(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  UConverter* conv = Cp932();
  ucnv_resetToUnicode(conv);
  Text out(size, u'\0');  // code page 932 never yields more code units than bytes
  UChar* target = reinterpret_cast<UChar*>(out.data());
  const char* source = reinterpret_cast<const char*>(data);
  UErrorCode status = U_ZERO_ERROR;
  ucnv_toUnicode(conv, &target, target + out.size(), &source, source + size, nullptr, true, &status);
  out.resize(static_cast<std::size_t>(target - reinterpret_cast<UChar*>(out.data())));
  for (char16_t& c : out) c = FromIcuControl(c);
  return out;
}

TBytes EncodeCp932(std::u16string_view text) {
  if (text.empty()) return {};
  Text mapped;
  if (std::any_of(text.begin(), text.end(), IsSwappedControl)) {
    mapped.assign(text);
    for (char16_t& c : mapped) c = ToIcuControl(c);
    text = mapped;
  }
  UConverter* conv = Cp932();
  ucnv_resetFromUnicode(conv);
  TBytes out(text.size() * 2 + 2);
  char* target = reinterpret_cast<char*>(out.data());
  const UChar* source = reinterpret_cast<const UChar*>(text.data());
  UErrorCode status = U_ZERO_ERROR;
  ucnv_fromUnicode(conv, &target, target + out.size(), &source, source + text.size(), nullptr, true, &status);
  out.resize(static_cast<std::size_t>(target - reinterpret_cast<char*>(out.data())));
  return out;
}

Text MapCase(std::u16string_view text, bool upper) {
  if (text.empty()) return {};
  if (IsAscii(text)) {
    Text mapped(text);
    for (char16_t& c : mapped) c = upper ? AsciiToUpper(c) : AsciiToLower(c);
    return mapped;
  }
  Text result(text.size() + 8, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const auto fn = upper ? u_strToUpper : u_strToLower;
    const int32_t len = fn(reinterpret_cast<UChar*>(result.data()), static_cast<int32_t>(result.size()),
                           reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), "", &status);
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
  Text out(utf8.size(), u'\0');
  int32_t len = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &len, utf8.data(),
                       static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(len));
  return out;
}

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
