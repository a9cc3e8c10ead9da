// Text, code-page, number and flag helpers shared by every part of the program.
// Text is UTF-16 (one code unit is one character); Jw_cad files hold code page 932.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano {

using Text = std::u16string;
using TBytes = std::vector<std::uint8_t>;

// Code-page and Unicode conversions. Encoding never fails: what code page 932
// cannot hold becomes "?"; undecodable bytes decode to the converter's substitute.
Text AnsiBytesToText(const std::uint8_t* data, std::size_t size);
Text AnsiBytesToText(const TBytes& bytes);
// Whether code page 932 takes the printable ASCII characters to themselves both ways (asked
// of the converter once): where it does, plain ASCII texts need not go through it.
bool AsciiMapsToItself();
// A fixed-width name field: its text up to the first NUL, control characters dropped.
Text AnsiFieldToText(const std::uint8_t* data, std::size_t size);
TBytes TextToAnsiBytes(std::u16string_view text);
int AnsiByteLength(std::u16string_view text);
void TextToFixedAnsi(std::u16string_view text, int width, std::uint8_t* buffer);
void TextToFixedAnsiSpaced(std::u16string_view text, int width, std::uint8_t* buffer);
Text Utf16BytesToText(const std::uint8_t* data, std::size_t size);
Text Utf16BytesToText(const TBytes& bytes);
TBytes TextToUtf16Bytes(std::u16string_view text);
TBytes TextToUtf8Bytes(std::u16string_view text);
Text Utf8BytesToText(const TBytes& bytes);
Text BytesToHex(const TBytes& bytes);
TBytes HexToBytes(std::u16string_view text);
Text TextToUtf8Hex(std::u16string_view text);
Text Utf8HexToText(std::u16string_view text);

// Conversions at the program's edges (terminal, POSIX file names, settings file).
// Invalid UTF-8 decodes to U+FFFD rather than failing.
std::string ToUtf8(std::u16string_view text);
Text FromUtf8(std::string_view utf8);
// Index of the first byte that breaks well-formed UTF-8 (overlong forms, surrogates and
// values above U+10FFFF included), or std::string_view::npos when there is none.
std::size_t FirstInvalidUtf8(std::string_view bytes);

// UTF-16 walking. A surrogate pair is one character; a lone surrogate stands for itself.
constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
// Code units of the character at `i`: 2 for a surrogate pair, which must never be split, else 1.
constexpr std::size_t CharLengthAt(std::u16string_view text, std::size_t i) {
  return i + 1 < text.size() && IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]) ? 2 : 1;
}
// The code point of the character at `i` (its length is CharLengthAt).
constexpr char32_t CodePointAt(std::u16string_view text, std::size_t i) {
  return CharLengthAt(text, i) == 2 ? 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00)
                                    : char32_t(text[i]);
}
void AppendCodePoint(Text& out, char32_t c);

// ASCII letters only, whatever the locale: for keywords, hexadecimal digits and the
// comparisons that must not depend on the user's case mapping.
template <class C>
constexpr C AsciiToUpper(C c) {
  return c >= C('a') && c <= C('z') ? C(c - C('a') + C('A')) : c;
}
template <class C>
constexpr C AsciiToLower(C c) {
  return c >= C('A') && c <= C('Z') ? C(c - C('A') + C('a')) : c;
}
Text AsciiUpperText(std::u16string_view text);
// Hexadecimal digits, upper case, as the names' group and layer numbers and the files show them.
inline constexpr char kHexDigits[] = "0123456789ABCDEF";
// `value` in hexadecimal, with leading zeros up to `minDigits`.
Text HexText(std::uint64_t value, int minDigits = 1);
// The value of a hexadecimal digit (either case), or -1.
constexpr int HexDigitValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return int(c - U'0');
  c = AsciiToUpper(c);
  return c >= U'A' && c <= U'F' ? int(c - U'A' + 10) : -1;
}

// Cleaning, width and case.
Text StripControlChars(std::u16string_view text);
Text StripSpaces(std::u16string_view text);
Text StripLineMarks(std::u16string_view text);
bool IsHalfWidthChar(char16_t c);
struct TCutResult {
  Text text;
  int next = 0;  // index of the first character not taken
};
TCutResult CutToHalfWidth(std::u16string_view text, int start, int limit);
int HalfWidthLength(std::u16string_view text);
Text TextToUpper(std::u16string_view text);
Text TextToLower(std::u16string_view text);
int IndexOfText(std::u16string_view sub, std::u16string_view text);
Text SubTextFrom(std::u16string_view text, int start);
Text SubText(std::u16string_view text, int start, int count);
Text RepeatText(std::u16string_view text, int n);
void FillBytes(std::uint8_t value, int n, std::uint8_t* buffer);

// Numbers and flags.
std::int32_t TextToInt(std::u16string_view text);
Text IntToText(std::int32_t value);
double TextToDouble(std::u16string_view text);
Text DoubleToText(double value);
// The fewest digits that read back to the same float, in the plain or the exponent form,
// whichever is shorter (the plain one on a tie): 0.1f gives "0.1" where DoubleToText
// gives "0.100000001490116", 1e14f gives "1E14", 100f gives "100".
Text FloatToShortText(float value);
bool TextToBool(std::u16string_view text);
Text BoolToText(bool value);
bool IsFiniteNumber(double value);

}  // namespace veltrano
