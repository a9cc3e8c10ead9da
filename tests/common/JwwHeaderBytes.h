// Archive strings for hand-made JWW test input, written from the file layout
// independently of the program's own writer.
#pragma once

#include <cstdint>
#include <string_view>

#include "TestKit.h"

namespace veltrano::testkit {

// ANSI form from raw bytes: the short form below 255 bytes, the long form otherwise.
inline TByteBuilder& AnsiStr(TByteBuilder& b, std::string_view raw) {
  if (raw.size() < 255) {
    b.U8(static_cast<std::uint8_t>(raw.size()));
  } else {
    b.U8(0xFF).U16(static_cast<std::uint16_t>(raw.size()));
  }
  return b.Raw(raw.data(), raw.size());
}

// Unicode form: marker FF FE FF, then the length in code units and the UTF-16LE units.
inline TByteBuilder& UniStr(TByteBuilder& b, std::u16string_view text) {
  b.U8(0xFF).U16(0xFFFE);
  if (text.size() < 255) {
    b.U8(static_cast<std::uint8_t>(text.size()));
  } else {
    b.U8(0xFF).U16(static_cast<std::uint16_t>(text.size()));
  }
  for (char16_t c : text) b.U16(static_cast<std::uint16_t>(c));
  return b;
}

inline TBytes AnsiStrBytes(std::string_view raw) {
  TByteBuilder b;
  return AnsiStr(b, raw).Get();
}
inline TBytes UniStrBytes(std::u16string_view text) {
  TByteBuilder b;
  return UniStr(b, text).Get();
}

}  // namespace veltrano::testkit
