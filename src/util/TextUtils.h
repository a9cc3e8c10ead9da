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
