// The program's one table of code page 932 (Cp932Table.cpp, written by tools/cp932/Cp932Gen.cpp),
// read by the converter in Cp932.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veltrano::cp932 {

// A lead byte's row holds the characters of the trail bytes 0x40..0xFC.
constexpr unsigned kTrailFirst = 0x40;
constexpr unsigned kTrailCount = 0xFC - kTrailFirst + 1;
// No character: a lead byte in kSingleBytes, an undefined pair in kPairs.
constexpr char16_t kNoCharacter = 0xFFFF;
// kLeadRows of a lead byte none of whose pairs is defined (0x85, 0x86, 0xEB, 0xEC, 0xEF).
constexpr std::uint8_t kLeadWithoutRow = 255;

// Each byte decoded on its own; kNoCharacter for the lead bytes.
extern const char16_t kSingleBytes[256];
// 0 for a byte that is no lead byte, else its row of kPairs plus one, or kLeadWithoutRow.
extern const std::uint8_t kLeadRows[256];
extern const char16_t kPairs[][kTrailCount];

// A character the code page holds only as a look-alike, and the look-alike it is written as.
struct TLookAlike {
  char16_t From;
  char16_t To;
};
extern const TLookAlike kLookAlikes[];
extern const std::size_t kLookAlikeCount;

}  // namespace veltrano::cp932
