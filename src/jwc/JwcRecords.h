// Each JWC entity record mapped to and from its bytes in one place: the file holds
// coordinates in file units (paper millimetres divided by dataUnit), arc angles and
// heights as scaled integers, and only the colours and line types JW_CAD can draw.
#pragma once

#include <cstdint>

#include "jwc/jwctype.h"

namespace veltrano {

// What the writer puts for a colour or line type it cannot store.
inline constexpr std::uint8_t kJwcDefaultColor = 1;
inline constexpr std::uint8_t kJwcDefaultLineType = 1;

// Colours 1 to 6 are stored as they are, any other as the default colour.
std::uint8_t JwcWrittenColor(std::uint8_t col);
// Line types 1 to 9 and 11 to 18 are stored as they are, any other as the default.
std::uint8_t JwcWrittenLineType(std::uint8_t typ);
// The low 32 bits of the value rounded to the nearest integer (halves to even); values
// that are not numbers give 0.
std::uint32_t JwcRoundedLowBits(float value);

TEntJwcLine JwcLineFromFile(const TJwcLineRecord& rec, float unit);
TJwcLineRecord JwcLineToFile(const TEntJwcLine& line, float unit);

TEntJwcArc2 JwcArcFromFile(const TJwcArcRecord& rec, float unit);
TJwcArcRecord JwcArcToFile(const TEntJwcArc2& arc, float unit);

// The record holds no text: `s` of the held text is left as it is.
void JwcMojiFromFile(const TJwcMojiRecord& rec, float unit, TEntJwcMoji2& moji);
TJwcMojiRecord JwcMojiToFile(const TEntJwcMoji2& moji, float unit, std::uint16_t offset, std::uint16_t segment);

TEntJwcTen JwcTenFromFile(const TEntJwcTen& rec, float unit);
TEntJwcTen JwcTenToFile(const TEntJwcTen& ten, float unit);

}  // namespace veltrano
