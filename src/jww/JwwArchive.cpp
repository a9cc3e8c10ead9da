// Archive strings, counts and class tags of a JWW file, and the file probe.
#include "jww/JwwUnit.h"

namespace veltrano {

namespace {

constexpr std::uint8_t kLongLength = 0xFF;
constexpr std::uint16_t kUnicodeMarker = 0xFFFE;
constexpr std::uint32_t kMaxStringLength = 0xFFFF;  // the widest length field is 16 bits

// Reads n bytes, never more than the input still holds. `complete` turns false when
// the input ended before all of them were obtained.
TBytes ReadAnnounced(TBinaryReader& in, std::size_t n, bool& complete) {
  TBytes bytes = in.ReadBytes(n);
  if (bytes.size() != n) complete = false;
  return bytes;
}

}  // namespace

Text TJwwData::ReadArchiveString(TBinaryReader& in) {
  bool complete = true;
  return ReadArchiveString(in, complete);
}

Text TJwwData::ReadArchiveString(TBinaryReader& in, bool& complete) {
  complete = true;
  std::uint8_t length8 = 0;
  if (!in.ReadU8(length8)) {
    complete = false;
    return {};
  }
  if (length8 != kLongLength) return AnsiBytesToText(ReadAnnounced(in, length8, complete));

  std::uint16_t length16 = 0;
  if (!in.ReadU16(length16)) {
    complete = false;
    return {};
  }
  if (length16 != kUnicodeMarker) return AnsiBytesToText(ReadAnnounced(in, length16, complete));

  MojiEncode = true;
  std::uint32_t units = 0;
  if (!in.ReadU8(length8)) {
    complete = false;
    return {};
  }
  units = length8;
  if (length8 == kLongLength) {
    if (!in.ReadU16(length16)) {
      complete = false;
      return {};
    }
    units = length16;
  }
  TBytes bytes = ReadAnnounced(in, std::size_t{units} * 2, complete);
  bytes.resize(bytes.size() & ~std::size_t{1});  // half a code unit is no character
  return Utf16BytesToText(bytes);
}

Text TJwwData::ReadArchiveStringClean(TBinaryReader& in) { return StripControlChars(ReadArchiveString(in)); }

Text TJwwData::ReadArchiveStringClean(TBinaryReader& in, bool& complete) {
  return StripControlChars(ReadArchiveString(in, complete));
}

void TJwwData::WriteArchiveString(TBinaryWriter& out, std::u16string_view text) const {
  if (FileOutOpt & 0x20) {
    // A length field that disagreed with the bytes would wreck every later value
    // of the file, so a text the form cannot hold fails the save instead.
    if (text.size() > kMaxStringLength) throw EInOutError("JWW-String Length Error");
    const auto units = static_cast<std::uint32_t>(text.size());
    out.WriteU8(0xFF);
    out.WriteU16(kUnicodeMarker);
    if (units >= kLongLength) {
      out.WriteU8(kLongLength);
      out.WriteU16(static_cast<std::uint16_t>(units));
    } else {
      out.WriteU8(static_cast<std::uint8_t>(units));
    }
    if (units > 0) out.WriteBytes(TextToUtf16Bytes(text));
    return;
  }

  // The ANSI form ends the text at its first zero byte, as the reader would.
  const TBytes encoded = TextToAnsiBytes(text);
  std::size_t n = 0;
  while (n < encoded.size() && encoded[n] != 0) ++n;
  // 0xFFFE in the long length field is the Unicode marker, so 65534 bytes cannot be stored.
  if (n > kMaxStringLength || n == kUnicodeMarker) throw EInOutError("JWW-String Length Error");
  if (n >= kLongLength) {
    out.WriteU8(kLongLength);
    out.WriteU16(static_cast<std::uint16_t>(n));
  } else {
    out.WriteU8(static_cast<std::uint8_t>(n));
  }
  if (n > 0) out.Write(encoded.data(), n);
}

void TJwwData::WriteArchiveCount(TBinaryWriter& out, std::uint32_t n) {
  if (n < 0xFFFF) {
    out.WriteU16(static_cast<std::uint16_t>(n));
  } else {
    out.WriteU16(0xFFFF);
    out.WriteU32(n);
  }
}

void TJwwData::WriteClassIndexTag(TBinaryWriter& out, std::uint32_t classIndex) {
  if (classIndex < 0x7FFF) {
    out.WriteU16(static_cast<std::uint16_t>(0x8000 + classIndex));
  } else {
    out.WriteU16(0x7FFF);
    out.WriteU32(classIndex | 0x80000000u);
  }
}

bool TJwwData::ReadArchiveCount(TBinaryReader& in, std::uint32_t& n) {
  std::uint16_t word = 0;
  if (!in.ReadU16(word)) return false;
  if (word != 0xFFFF) {
    n = word;
    return true;
  }
  std::uint32_t wide = 0;
  if (!in.ReadU32(wide)) return false;
  n = wide;
  return true;
}

bool TJwwData::FileCheck(std::u16string_view FName) const {
  try {
    TFileSource file(FName);
    TBinaryReader in(file, 64);
    std::uint8_t signature[8];
    if (in.Read(signature, sizeof signature) != sizeof signature) return false;
    if (AnsiBytesToText(signature, sizeof signature) != u"JwwData.") return false;
    std::int32_t version = 0;
    if (!in.ReadI32(version)) return false;
    return version >= 220 && version <= 700;
  } catch (...) {
    return false;
  }
}

}  // namespace veltrano
