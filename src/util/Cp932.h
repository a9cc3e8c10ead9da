// Code page 932 as Windows converts it, from one table (Cp932Table.cpp), so that every
// system reads and writes the same bytes for the same names and texts.
#pragma once

#include <cstdint>
#include <string_view>

#include "util/TextUtils.h"

namespace veltrano {

// Every byte decodes as Windows decodes it: an undefined pair, a lead byte at the end and
// a lead byte before NUL decode to Windows' default character "・" (U+30FB), never to an
// exception. The NEC and IBM duplicates decode to one code point each.
Text DecodeCp932(const std::uint8_t* data, std::size_t size);
// The same for a text that must be code page 932 throughout: false when a byte pair is
// undefined, a lead byte has no trail byte, or a byte no character starts with (0x80, 0xA0,
// 0xFD..0xFF) appears.
bool DecodeCp932Strict(const std::uint8_t* data, std::size_t size, Text& out);

// A character the code page holds is written as its one preferred code (a duplicate as
// Windows writes it); one it holds only as a look-alike (WAVE DASH U+301C) as that look-alike
// (FULLWIDTH TILDE U+FF5E); anything else as "?", a surrogate pair as one "?".
TBytes EncodeCp932(std::u16string_view text);
// Whether the byte begins a two-byte character (0x81..0x9F, 0xE0..0xFC), as the table reads it.
bool IsCp932LeadByte(std::uint8_t b);

// What encoding does to a text: nothing, only look-alikes, or characters lost to "?".
enum class TCp932Fit { Exact, LookAlike, Loss };
TCp932Fit Cp932Fit(std::u16string_view text);

}  // namespace veltrano
