// The header blocks shared by the DOS formats (JWC drawings, JWK figures): a
// 200-byte block of identification and memo, and 200-byte blocks of
// comma-separated number items.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "util/BinaryStream.h"
#include "util/TextUtils.h"

namespace veltrano {

// One header block as read: 200 bytes (fewer at the end of the file) and a NUL behind.
using THeaderBlockBytes = std::array<std::uint8_t, 201>;

// Reads one 200-byte block into a zero-filled buffer. Throws "File I/O Error"
// when the read obtains no byte at all; a short block keeps zeros behind what was read.
THeaderBlockBytes ReadHeaderBlock(TBinaryReader& in);

// The identification (bytes 0-39) and the two memo lines (40-71, 72-103) of block 1.
void DecodeIdBlock(const THeaderBlockBytes& block, Text& jwID, Text& comment1, Text& comment2);

// Decodes a number block as a whole. NUL bytes stay in the text as NUL characters,
// because the item split goes on past them.
Text DecodeItemBlockText(const THeaderBlockBytes& block);

// Splits text at commas into count items. Missing items are "0", items beyond
// count are dropped, the last item taken runs to the next comma or the end.
void SplitCommaItems(std::u16string_view text, int count, std::vector<Text>& para);

// Item conversions. A NUL character ends a number; anything else unexpected,
// trailing spaces included, gives 0.
std::int32_t HeaderItemToInt(std::u16string_view item);
// The nearest float: a number beyond the float range gives the largest float of its sign.
float HeaderItemToFloat(std::u16string_view item);
// "ssss:oooo": characters 0-3 and 5-8 as hexadecimal, 16 * segment + offset.
std::int32_t HeaderItemToAddress(std::u16string_view item);

// Writer forms: a float in its shortest form that reads back to it (FloatToShortText),
// always with a point as decimal separator, never "INF" or "NAN"; an address as
// upper-case hexadecimal segment ":" offset.
Text FloatToHeaderItem(float value);
Text AddressToHeaderItem(std::int64_t segment, std::int64_t offset);

// Puts the items, comma-separated with one NUL after the last, into a 199-byte
// space-filled field followed by a line feed. Throws EInOutError when they do not fit.
void ItemsToHeaderBlock(const std::vector<Text>& items, std::uint8_t* block200);

}  // namespace veltrano
