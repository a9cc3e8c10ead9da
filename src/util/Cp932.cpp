/*
 * Converts between code page 932 bytes and UTF-16 text, using constant tables in both directions.
 * Decoding looks up a plain byte directly; a lead byte selects a row of pairs that its trail byte
 * indexes. The lenient decoder substitutes a default character where the strict one gives up.
 * Encoding and the fit check share one reverse table, built on first use and only read afterwards.
 */
#include "util/Cp932.h"

#include <array>
#include <bitset>
#include <memory>

#include "util/Cp932Table.h"

namespace veltrano {
namespace {

using namespace cp932;

constexpr char16_t kWindowsDefault = 0x30FB;  // KATAKANA MIDDLE DOT
constexpr std::uint16_t kNoCode = 0xFFFF;     // no byte pair ends in 0xFF

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code of every character: the single byte, or lead * 256 + trail. The table read
// backwards, the first code of a character winning, with the NEC-selected IBM rows (0xED,
// 0xEE) after the IBM rows (0xFA..0xFC): so Windows writes the duplicates.
struct TEncodeTable {
  std::array<std::uint16_t, 0x10000> Code;
  std::bitset<0x10000> LookAlike;

  // The order matters: single bytes claim their characters first, pairs fill what is still free,
  // and look-alikes come last because they copy codes already entered.
  TEncodeTable() {
    Code.fill(kNoCode);
    for (unsigned b = 0; b < 256; ++b)
      if (kLeadRows[b] == 0 && Code[kSingleBytes[b]] == kNoCode) Code[kSingleBytes[b]] = static_cast<std::uint16_t>(b);
    for (bool necSelected : {false, true})
      for (unsigned lead = 0; lead < 256; ++lead) {
        const unsigned row = kLeadRows[lead];
        // Both row tests must precede the indexing below, since neither 0 nor kLeadWithoutRow
        // names a row of kPairs. The last test leaves 0xED and 0xEE to the second pass.
        if (row == 0 || row == kLeadWithoutRow || (lead == 0xED || lead == 0xEE) != necSelected) continue;
        for (unsigned t = 0; t < kTrailCount; ++t) {
          const char16_t c = kPairs[row - 1][t];
          // Lead 0x81 with t = 0 gives 0x8140.
          if (c != kNoCharacter && Code[c] == kNoCode) Code[c] = static_cast<std::uint16_t>(lead << 8 | (t + kTrailFirst));
        }
      }
    for (std::size_t i = 0; i < kLookAlikeCount; ++i) {
      Code[kLookAlikes[i].From] = Code[kLookAlikes[i].To];
      LookAlike.set(kLookAlikes[i].From);
    }
  }
};

// The table takes over 128 KB, so it lives on the heap. Initialising a local static is
// thread-safe, so concurrent first calls build it once.
const TEncodeTable& Encoding() {
  static const auto table = std::make_unique<TEncodeTable>();
  return *table;
}

}  // namespace

bool IsCp932LeadByte(std::uint8_t b) { return kLeadRows[b] != 0; }

Text DecodeCp932(const std::uint8_t* data, std::size_t size) {
  Text out;
  out.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = data[i];
    const unsigned row = kLeadRows[b];
    if (row == 0) {
      out += kSingleBytes[b];
      continue;
    }
    // A lead byte takes the next byte with it, whatever it is, except the NUL ending a field.
    if (i + 1 == size || data[i + 1] == 0) {
      // Only the lead byte is consumed here; a following NUL gets its own turn in the loop.
      out += kWindowsDefault;
      continue;
    }
    // The trail byte is consumed before it is checked, so 0x81 0x20 gives one default character
    // and no space.
    const unsigned trail = data[++i];
    const bool defined = row != kLeadWithoutRow && trail >= kTrailFirst && trail < kTrailFirst + kTrailCount &&
                         kPairs[row - 1][trail - kTrailFirst] != kNoCharacter;
    out += defined ? kPairs[row - 1][trail - kTrailFirst] : kWindowsDefault;
  }
  return out;
}

// On false, out keeps the characters decoded before the failure.
bool DecodeCp932Strict(const std::uint8_t* data, std::size_t size, Text& out) {
  out.clear();
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = data[i];
    if (b == 0x80 || b == 0xA0 || b >= 0xFD) return false;
    if (kLeadRows[b] == 0) {
      out += kSingleBytes[b];
      continue;
    }
    const unsigned row = kLeadRows[b];
    // A missing trail byte becomes 0, which is below kTrailFirst and so fails the range test.
    const unsigned trail = i + 1 < size ? data[++i] : 0;
    if (row == kLeadWithoutRow || trail < kTrailFirst || trail >= kTrailFirst + kTrailCount ||
        kPairs[row - 1][trail - kTrailFirst] == kNoCharacter)
      return false;
    out += kPairs[row - 1][trail - kTrailFirst];
  }
  return true;
}

TBytes EncodeCp932(std::u16string_view text) {
  const TEncodeTable& table = Encoding();
  TBytes out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // c still holds the high surrogate after the skip, so the pair yields a single "?".
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
    const std::uint16_t code = table.Code[c];
    if (code == kNoCode || IsHighSurrogate(c) || IsLowSurrogate(c)) {
      out.push_back('?');
    } else if (code > 0xFF) {
      out.push_back(static_cast<std::uint8_t>(code >> 8));
      out.push_back(static_cast<std::uint8_t>(code & 0xFF));
    } else {
      out.push_back(static_cast<std::uint8_t>(code));
    }
  }
  return out;
}

TCp932Fit Cp932Fit(std::u16string_view text) {
  const TEncodeTable& table = Encoding();
  TCp932Fit fit = TCp932Fit::Exact;
  for (char16_t c : text) {
    // This must stay the same test as in EncodeCp932. A loss settles the answer, while a
    // look-alike does not, because a lost character may still follow.
    if (table.Code[c] == kNoCode || IsHighSurrogate(c) || IsLowSurrogate(c)) return TCp932Fit::Loss;
    if (table.LookAlike[c]) fit = TCp932Fit::LookAlike;
  }
  return fit;
}

}  // namespace veltrano
