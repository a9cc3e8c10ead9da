// Comma-separated header blocks of the DOS formats.
#include "jwc/JwcHeaderText.h"

#include "util/BinaryStream.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace veltrano {

THeaderBlockBytes ReadHeaderBlock(TBinaryReader& in) {
  THeaderBlockBytes block{};
  if (in.Read(block.data(), 200) == 0) throw EInOutError(TFailureKind::FileIO);
  return block;
}

void DecodeIdBlock(const THeaderBlockBytes& block, Text& jwID, Text& comment1, Text& comment2) {
  jwID = AnsiBytesToText(block.data(), 40);
  comment1 = AnsiBytesToText(block.data() + 40, 32);
  comment2 = AnsiBytesToText(block.data() + 72, 32);
}

Text DecodeItemBlockText(const THeaderBlockBytes& block) {
  // A NUL byte is never part of a double-byte character in code page 932, so
  // decoding the runs between NULs one by one equals decoding the whole block.
  Text text;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= block.size(); ++i) {
    if (i == block.size() || block[i] == 0) {
      if (i > start) text += AnsiBytesToText(block.data() + start, i - start);
      if (i < block.size()) text += u'\0';
      start = i + 1;
    }
  }
  return text;
}

void SplitCommaItems(std::u16string_view text, int count, std::vector<Text>& para) {
  para.assign(count > 0 ? count : 0, Text(u"0"));
  if (count <= 0) return;
  std::u16string_view rest = text;
  for (int i = 0;;) {
    const auto comma = rest.find(u',');
    if (comma == std::u16string_view::npos) {
      para[i] = Text(rest);
      return;
    }
    para[i] = Text(rest.substr(0, comma));
    rest = rest.substr(comma + 1);
    if (rest.empty()) return;
    if (++i == count) return;
  }
}

std::int32_t HeaderItemToInt(std::u16string_view item) { return TextToInt(item); }

// The nearest float to the number the item writes. Beyond the float range that is the
// largest float of its sign, not an infinity, which no header form can hold.
float HeaderItemToFloat(std::u16string_view item) {
  const double value = TextToDouble(item);
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax) return std::numeric_limits<float>::max();
  if (value < -kMax) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

namespace {

// Hexadecimal digits up to the end or a NUL; anything else (or nothing) gives 0.
std::int32_t HexPart(std::u16string_view part) {
  std::int32_t value = 0;
  int digits = 0;
  for (char16_t c : part) {
    if (c == u'\0') break;
    const int d = HexDigitValue(c);
    if (d < 0) return 0;
    value = value * 16 + d;
    ++digits;
  }
  return digits ? value : 0;
}

}  // namespace

std::int32_t HeaderItemToAddress(std::u16string_view item) {
  const auto part = [&](std::size_t start) {
    return start < item.size() ? item.substr(start, 4) : std::u16string_view{};
  };
  return 16 * HexPart(part(0)) + HexPart(part(5));
}

// The shortest text that reads back to the same float, with a point whatever the
// locale. The 15-digit form of the double would turn 0.1 into 0.100000001490116, and
// a block of such items outgrows its 199 bytes. A value that no item can hold is
// written as what the reader makes of it: an infinity as the largest float of its
// sign, NaN as 0 (the value of any item that is not a number).
Text FloatToHeaderItem(float value) {
  if (std::isnan(value)) return u"0";
  if (std::isinf(value)) value = std::copysign(std::numeric_limits<float>::max(), value);
  return FloatToShortText(value);
}

Text AddressToHeaderItem(std::int64_t segment, std::int64_t offset) {
  return HexText(static_cast<std::uint64_t>(segment), 4) + u":" + HexText(static_cast<std::uint64_t>(offset), 4);
}

void ItemsToHeaderBlock(const std::vector<Text>& items, std::uint8_t* block200) {
  Text text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) text += u',';
    text += items[i];
  }
  text += u'\0';
  // A longer block would be cut, and its last items would read back as other values
  // (the drawing's width, and with it every coordinate): refuse the save instead.
  if (AnsiByteLength(text) + 1 > 199) throw EInOutError(TFailureKind::JwcHeaderBlockTooLong);
  TextToFixedAnsiSpaced(text, 199, block200);
  block200[199] = 0x0A;
}

}  // namespace veltrano
