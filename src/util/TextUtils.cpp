/*
 * Converts between UTF-16 text and the byte forms around it (code page 932, UTF-16, UTF-8, hex),
 * cleans and measures text, and reads and prints numbers. The code page tables, UTF-8 coding and
 * case mapping live behind util/Cp932.h and util/Platform.h; the functions here add the rules for
 * NULs, padding and bad input. Number parsers answer 0 for malformed text instead of throwing.
 * DoubleToText and FloatToShortText split to_chars' scientific output into digits and exponent,
 * then lay those out again in plain or exponent form. The one lasting state is the cached answer
 * of AsciiMapsToItself, so no order of calls is needed.
 */
#include "util/TextUtils.h"

#include "util/Cp932.h"
#include "util/Platform.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

namespace veltrano {
namespace {

// Whatever follows the first NUL is dropped, so leftovers behind a field's terminator never show:
// "AB", NUL, "CD" gives "AB".
Text CutAtNul(Text text) {
  const auto nul = text.find(u'\0');
  if (nul != Text::npos) text.resize(nul);
  return text;
}

// Only U+0020 counts: a tab before a number makes TextToDouble answer 0.
bool IsAsciiSpace(char16_t c) { return c == u' '; }

// `buffer` must hold `width` bytes. No terminator is added when the text fills them all. With
// width 4, one ASCII letter and two double-byte characters encode to 5 bytes: the letter and the
// first pair take bytes 0 to 2, and byte 3 keeps `fill`.
void FixedAnsi(std::u16string_view text, int width, std::uint8_t* buffer, std::uint8_t fill) {
  if (width <= 0) return;
  // Filling first covers both the unused tail and the byte left free when a double-byte character
  // does not fit.
  std::memset(buffer, fill, static_cast<std::size_t>(width));
  const TBytes encoded = TextToAnsiBytes(text);
  const int n = std::min<int>(width, static_cast<int>(encoded.size()));
  int k = 0;
  while (k < n) {
    const std::uint8_t b = encoded[k];
    // As the code page table reads it: 0x80 and 0xFD are single bytes there, and a cut that
    // took them for lead bytes left a lone lead byte before the field's end.
    if (IsCp932LeadByte(b)) {
      if (k + 1 >= n) break;  // never end in half a double-byte character
      buffer[k] = b;
      buffer[k + 1] = encoded[k + 1];
      k += 2;
    } else {
      buffer[k] = b;
      ++k;
    }
  }
}

}  // namespace

// ------------------------------------------------------------ conversions

Text AnsiBytesToText(const std::uint8_t* data, std::size_t size) {
  return CutAtNul(DecodeCp932(data, size));
}

Text AnsiBytesToText(const TBytes& bytes) { return AnsiBytesToText(bytes.data(), bytes.size()); }

// Checks 0x20 to 0x7E both ways, once, on the first call. The check must not go through
// AnsiFieldToText, which calls this function: entering the initializer of a local static again is
// undefined.
bool AsciiMapsToItself() {
  static const bool same = [] {
    for (unsigned b = 0x20; b < 0x7F; ++b) {
      const auto byte = static_cast<std::uint8_t>(b);
      const Text decoded = AnsiBytesToText(&byte, 1);
      if (decoded.size() != 1 || decoded[0] != b || TextToAnsiBytes(decoded) != TBytes{byte}) return false;
    }
    return true;
  }();
  return same;
}

Text AnsiFieldToText(const std::uint8_t* data, std::size_t size) {
  // Most fields hold nothing or plain ASCII before their NUL: no byte before it can then
  // start a double-byte character, so the text is those bytes as they stand.
  std::size_t n = 0;
  while (n < size && data[n] >= 0x20 && data[n] < 0x7F) ++n;
  // The scan must have stopped at the end or at a NUL; another byte, such as a tab or a lead byte,
  // sends the whole field the slow way. An empty field needs no mapping check.
  if ((n == size || data[n] == 0) && (n == 0 || AsciiMapsToItself())) return Text(data, data + n);
  // AnsiBytesToText cuts at the NUL before the control characters go. The other way round the NUL
  // itself would be stripped and the leftovers behind it joined to the text.
  return StripControlChars(AnsiBytesToText(data, size));
}

TBytes TextToAnsiBytes(std::u16string_view text) { return EncodeCp932(text); }

// Counts encoded bytes up to the first NUL, so a double-byte character counts as 2.
int AnsiByteLength(std::u16string_view text) {
  const TBytes bytes = TextToAnsiBytes(text);
  if (bytes.empty()) return 0;  // memchr on the null data of an empty array is undefined
  const auto* nul = static_cast<const std::uint8_t*>(std::memchr(bytes.data(), 0, bytes.size()));
  return static_cast<int>(nul ? nul - bytes.data() : bytes.size());
}

void TextToFixedAnsi(std::u16string_view text, int width, std::uint8_t* buffer) { FixedAnsi(text, width, buffer, 0x00); }

void TextToFixedAnsiSpaced(std::u16string_view text, int width, std::uint8_t* buffer) {
  FixedAnsi(text, width, buffer, 0x20);
}

// Low byte first: 41 00 42 00 gives "AB". A zero unit ends the text, and an odd last byte is
// ignored.
Text Utf16BytesToText(const std::uint8_t* data, std::size_t size) {
  Text out;
  out.reserve(size / 2);
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    out.push_back(c);
  }
  return out;
}

Text Utf16BytesToText(const TBytes& bytes) { return Utf16BytesToText(bytes.data(), bytes.size()); }

// Writes no terminator. A NUL inside the text is written like any other unit, though
// Utf16BytesToText would stop there.
TBytes TextToUtf16Bytes(std::u16string_view text) {
  TBytes out;
  out.reserve(text.size() * 2);
  for (char16_t c : text) {
    out.push_back(static_cast<std::uint8_t>(c & 0xFF));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return out;
}

// Lone surrogates become U+FFFD rather than failing.
std::string ToUtf8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

Text FromUtf8(std::string_view utf8) { return platform::Utf8ToUtf16(utf8); }

// Answers the offset of the first byte of the bad sequence, not of the byte that broke it; npos
// when all is valid, empty text included.
std::size_t FirstInvalidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned c = p[i];
    std::size_t len;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return i;
    }
    // A sequence cut off by the end is invalid; this test also keeps p[i + k] below within the
    // text.
    if (n - i < len) return i;
    for (std::size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return i;
      // Each continuation byte adds 6 bits: E3 81 82 starts with 3, becomes 0xC1, then 0x3042.
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Well-formed bits can still be wrong: E0 80 80 is an overlong 0, F4 90 80 80 is 0x110000,
    // past the last code point, and ED A0 80 is the surrogate 0xD800.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return i;
    i += len;
  }
  return std::string_view::npos;
}

TBytes TextToUtf8Bytes(std::u16string_view text) {
  const std::string s = ToUtf8(text);
  return TBytes(s.begin(), s.end());
}

// One invalid sequence turns the whole text into "?", unlike FromUtf8, which replaces just the bad
// parts.
Text Utf8BytesToText(const TBytes& bytes) {
  Text out;
  if (!platform::Utf8ToUtf16Strict(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), out))
    return u"?";
  return CutAtNul(std::move(out));
}

// Digits come out lowest first and are reversed at the end: 0x12 with minDigits 4 gives "0012".
// `minDigits` never shortens a longer number, and 0 gives at least one "0".
Text HexText(std::uint64_t value, int minDigits) {
  Text out;
  for (; value != 0 || static_cast<int>(out.size()) < std::max(minDigits, 1); value >>= 4)
    out.push_back(static_cast<char16_t>(kHexDigits[value & 15]));
  std::reverse(out.begin(), out.end());
  return out;
}

// A zero byte ends the output, so the terminator that HexToBytes adds does not come back as "00".
Text BytesToHex(const TBytes& bytes) {
  Text out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    if (b == 0) break;
    out.push_back(static_cast<char16_t>(kHexDigits[b >> 4]));
    out.push_back(static_cast<char16_t>(kHexDigits[b & 0xF]));
  }
  return out;
}

// The result ends with an added zero byte: "4142" gives 41 42 00. A pair with a character that is
// no hex digit becomes 0, which BytesToHex and Utf8BytesToText take as the end.
TBytes HexToBytes(std::u16string_view text) {
  TBytes out;
  out.reserve(text.size() / 2 + 1);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    if (i + 1 >= text.size()) {
      out.push_back(0);  // a lone final character
      break;
    }
    const int hi = HexDigitValue(text[i]);
    const int lo = HexDigitValue(text[i + 1]);
    out.push_back(hi < 0 || lo < 0 ? 0 : static_cast<std::uint8_t>(hi * 16 + lo));
  }
  out.push_back(0);
  return out;
}

Text TextToUtf8Hex(std::u16string_view text) { return BytesToHex(TextToUtf8Bytes(text)); }

Text Utf8HexToText(std::u16string_view text) { return Utf8BytesToText(HexToBytes(text)); }

// ------------------------------------------------------------ cleaning, width, case

Text StripControlChars(std::u16string_view text) {
  Text out;
  out.reserve(text.size());
  for (char16_t c : text)
    if (c >= 0x20) out.push_back(c);
  return out;
}

// Drops the control characters as well as the space, and the ideographic space U+3000.
Text StripSpaces(std::u16string_view text) {
  Text out;
  out.reserve(text.size());
  for (char16_t c : text)
    if (c > 0x20 && c != 0x3000) out.push_back(c);
  return out;
}

// Removes "^m" and "\n" typed as two characters, lower case only, along with control characters.
// It is a single pass: "^^mm" loses its middle and leaves "^m".
Text StripLineMarks(std::u16string_view text) {
  if (text.empty()) return {};
  Text out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (i + 1 < text.size() &&
        ((text[i] == u'^' && text[i + 1] == u'm') || (text[i] == u'\\' && text[i + 1] == u'n'))) {
      i += 2;
      continue;
    }
    if (text[i] >= 0x20) out.push_back(text[i]);
    ++i;
  }
  // Text made of marks alone becomes one space, so the result is empty only when the input was.
  if (out.empty()) return Text(1, u' ');
  return out;
}

// Printable ASCII and the half-width forms U+FF61 to U+FF9F take one unit; CutToHalfWidth and
// HalfWidthLength count 2 for the rest.
bool IsHalfWidthChar(char16_t c) { return (c >= 0x20 && c <= 0x7E) || (c >= 0xFF61 && c <= 0xFF9F); }

Text AsciiUpperText(std::u16string_view text) {
  Text out(text);
  for (char16_t& c : out) c = AsciiToUpper(c);
  return out;
}

// U+1F600 less 0x10000 is 0xF600: its upper bits give D83D, its lower ten DE00. `c` must not
// exceed 0x10FFFF, or the first unit leaves the surrogate range.
void AppendCodePoint(Text& out, char32_t c) {
  if (c >= 0x10000) {
    out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

// A character outside the basic plane counts as one double-width character.
TCutResult CutToHalfWidth(std::u16string_view text, int start, int limit) {
  TCutResult result;
  std::size_t i = static_cast<std::size_t>(std::max(start, 0));
  int sum = 0;
  while (i < text.size()) {
    const std::size_t length = CharLengthAt(text, i);
    const int units = IsHalfWidthChar(text[i]) ? 1 : 2;
    // Stops at the first character that does not fit, even if a narrower one follows. With limit 1
    // and a wide character at `start`, the text is empty and `next` equals `start`, so a caller
    // looping over pieces must expect no progress.
    if (sum + units > limit) break;
    result.text.append(text.substr(i, length));
    sum += units;
    i += length;
  }
  // `next` counts UTF-16 units and can be passed as the next `start`; a start past the end gives
  // the text's size.
  result.next = static_cast<int>(std::min(i, text.size()));
  return result;
}

int HalfWidthLength(std::u16string_view text) {
  int units = 0;
  for (std::size_t i = 0; i < text.size(); i += CharLengthAt(text, i))
    units += IsHalfWidthChar(text[i]) ? 1 : 2;
  return units;
}

Text TextToUpper(std::u16string_view text) { return platform::MapCase(text, true); }

Text TextToLower(std::u16string_view text) { return platform::MapCase(text, false); }

// An empty `sub` is found at 0.
int IndexOfText(std::u16string_view sub, std::u16string_view text) {
  const auto pos = text.find(sub);
  return pos == std::u16string_view::npos ? -1 : static_cast<int>(pos);
}

Text SubTextFrom(std::u16string_view text, int start) {
  if (start < 0) start = 0;
  if (static_cast<std::size_t>(start) >= text.size()) return {};
  return Text(text.substr(static_cast<std::size_t>(start)));
}

// A negative start becomes 0 without shortening `count`: "ABC" from -1 for 2 gives "AB". The range
// test matters because substr throws for a start past the end, while it clips a count that is too
// long.
Text SubText(std::u16string_view text, int start, int count) {
  if (start < 0) start = 0;
  if (count <= 0 || static_cast<std::size_t>(start) >= text.size()) return {};
  return Text(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

Text RepeatText(std::u16string_view text, int n) {
  Text out;
  if (n <= 0) return out;
  out.reserve(text.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out.append(text);
  return out;
}

// A negative `n` would turn into a huge size for memset.
void FillBytes(std::uint8_t value, int n, std::uint8_t* buffer) {
  if (n > 0) std::memset(buffer, value, static_cast<std::size_t>(n));
}

// ------------------------------------------------------------ numbers and flags

std::int32_t TextToInt(std::u16string_view text) {
  const auto nul = text.find(u'\0');
  if (nul != std::u16string_view::npos) text = text.substr(0, nul);
  std::size_t i = 0;
  while (i < text.size() && IsAsciiSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  int base = 10;
  // The prefix comes after the sign: "$1F", "x1F" and "0x1F" are all 31, and "-$10" is -16.
  if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return 0;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int d = HexDigitValue(text[i]);
    // One bad character, a trailing space included, makes the whole result 0, not the part read so
    // far.
    if (d < 0 || d >= base) return 0;
    value = value * base + d;
    // Stops before the 64-bit value can overflow, yet lets 0x80000000 through for "-2147483648".
    // "$FFFFFFFF" therefore gives 0, not -1.
    if (value > 0x80000000LL) return 0;
  }
  if (negative) value = -value;
  // Catches the one value still too large: 2147483648 without a minus.
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::int32_t>(value);
}

Text IntToText(std::int32_t value) {
  char buf[16];
  const auto done = std::to_chars(buf, buf + sizeof buf, value);
  return Text(buf, done.ptr);
}

double TextToDouble(std::u16string_view text) {
  const auto nul = text.find(u'\0');
  if (nul != std::u16string_view::npos) text = text.substr(0, nul);
  std::size_t i = 0;
  while (i < text.size() && IsAsciiSpace(text[i])) ++i;
  std::string ascii;
  ascii.reserve(text.size() - i);
  // Validate the shape by hand: sign, digits, point, digits, exponent.
  std::size_t j = i;
  // Moves `j` past a run of digits and answers how many there were.
  auto digits = [&] {
    std::size_t start = j;
    while (j < text.size() && text[j] >= u'0' && text[j] <= u'9') ++j;
    return j - start;
  };
  if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ++j;
  std::size_t mantissa = digits();
  if (j < text.size() && text[j] == u'.') {
    ++j;
    mantissa += digits();
  }
  // Digits on either side of the point suffice: "5." and ".5" pass, "." and "-" do not.
  if (mantissa == 0) return 0;
  if (j < text.size() && (text[j] == u'e' || text[j] == u'E')) {
    ++j;
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ++j;
    if (digits() == 0) return 0;
  }
  if (j != text.size()) return 0;
  // The shape check has let through ASCII only, so the narrowing loses nothing. It has also kept
  // out "inf" and "nan", which from_chars would accept.
  for (std::size_t k = i; k < text.size(); ++k) ascii.push_back(static_cast<char>(text[k]));
  const char* first = ascii.data();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  double value = 0;
  const auto [ptr, ec] = std::from_chars(first, ascii.data() + ascii.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Overflow gives an infinity of the right sign, underflow zero, as strtod would.
    return std::strtod(ascii.c_str(), nullptr);
  }
  if (ec != std::errc() || ptr != ascii.data() + ascii.size()) return 0;
  return value;
}

namespace {

// The significant digits of a number in to_chars' scientific form, without trailing zeros.
struct TDecimalDigits {
  bool negative = false;
  std::string digits;
  int exponent = 0;  // of the first digit
};

// "-1.250e+03" gives negative, digits "125" and exponent 3. At least one digit is kept, since both
// layout functions need it.
TDecimalDigits SplitScientific(const char* scientific, std::size_t length) {
  const std::string s(scientific, length);
  const auto ePos = s.find('e');
  TDecimalDigits d;
  d.exponent = std::stoi(s.substr(ePos + 1));
  std::string mantissa = s.substr(0, ePos);
  d.negative = mantissa[0] == '-';
  if (d.negative) mantissa.erase(0, 1);
  for (char c : mantissa)
    if (c != '.') d.digits.push_back(c);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Mantissa, "E", a minus only for a negative exponent, no leading zeros.
std::string ExponentForm(const TDecimalDigits& d) {
  // Digits "125" with exponent 20 give "1.25E20".
  std::string out = d.negative ? "-" : "";
  out += d.digits[0];
  if (d.digits.size() > 1) {
    out += '.';
    out += d.digits.substr(1);
  }
  out += 'E';
  if (d.exponent < 0) out += '-';
  out += std::to_string(std::abs(d.exponent));
  return out;
}

// Puts the point by the exponent. Digits "125" give "0.0125" for exponent -2, "12.5" for 1 and
// "12500" for 4.
std::string PlainForm(const TDecimalDigits& d) {
  std::string out = d.negative ? "-" : "";
  if (d.exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    out += d.digits;
    return out;
  }
  const std::size_t intDigits = static_cast<std::size_t>(d.exponent) + 1;
  if (d.digits.size() <= intDigits) {
    out += d.digits;
    out.append(intDigits - d.digits.size(), '0');
  } else {
    out += d.digits.substr(0, intDigits);
    out += '.';
    out += d.digits.substr(intDigits);
  }
  return out;
}

Text AsciiText(const std::string& s) { return Text(s.begin(), s.end()); }

// The general format: plain when the exponent lies in -4..14, else the exponent form.
Text GeneralFormat(const char* scientific, std::size_t length) {
  const TDecimalDigits d = SplitScientific(scientific, length);
  // Rounded to 15 digits, 123456789012345 (exponent 14) still prints in full, while 1e15 becomes
  // "1E15". At the low end 0.0001 stays plain and 0.00001 becomes "1E-5".
  return AsciiText(d.exponent < -4 || d.exponent >= 15 ? ExponentForm(d) : PlainForm(d));
}

}  // namespace

Text DoubleToText(double value) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value > 0 ? u"INF" : u"-INF";
  // Negative zero ends here too, so it prints without a sign.
  if (value == 0) return u"0";
  // Rounded to 15 significant digits first; to_chars, unlike printf, never follows the
  // locale that a window framework may have set.
  char buf[64];
  // Precision 14 counts the digits after the point, which makes 15 with the first. The sum 0.1 +
  // 0.2 so prints as "0.3", and the text need not read back as the same double.
  const auto done = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  return GeneralFormat(buf, static_cast<std::size_t>(done.ptr - buf));
}

Text FloatToShortText(float value) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value > 0 ? u"INF" : u"-INF";
  if (value == 0) return u"0";
  char buf[64];
  // Without a precision to_chars gives the fewest digits that read back as the same float, so 0.1f
  // prints as "0.1".
  const auto done = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const TDecimalDigits d = SplitScientific(buf, static_cast<std::size_t>(done.ptr - buf));
  // Whichever form is shorter, the plain one on a tie: 1e14 is "1E14", not 15 digits.
  const std::string plain = PlainForm(d), exponent = ExponentForm(d);
  // 100 stays "100", a tie with "1E2", while 1000 becomes "1E3".
  return AsciiText(exponent.size() < plain.size() ? exponent : plain);
}

// The whole text must match, in either case: "true" and "tr" are true, "1 " with a space is not.
// The case mapping throws on failure, and so does this.
bool TextToBool(std::u16string_view text) {
  if (text.empty()) return false;
  const Text upper = TextToUpper(text);
  static constexpr std::u16string_view kTrue[] = {u"T", u"TR", u"TRU", u"TRUE", u"1", u"\uFF11", u"\u25CB", u"ON", u"\u771F", u"\u6B63"};
  for (auto t : kTrue)
    if (upper == t) return true;
  return false;
}

// TextToBool reads both answers back as they were.
Text BoolToText(bool value) { return value ? u"1" : u"0"; }

// False for NaN and both infinities.
bool IsFiniteNumber(double value) { return std::isfinite(value); }

}  // namespace veltrano
