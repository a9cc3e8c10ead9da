// Archive strings, counts and class tags of a JWW file, and the file probe.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>

#include "jww/JwwEntityIO.h"
#include "jww/JwwFormat.h"
#include "jww/JwwUnit.h"

namespace veltrano {

namespace {

constexpr std::uint8_t kLongLength = 0xFF;
constexpr std::uint16_t kUnicodeMarker = 0xFFFE;
constexpr std::uint32_t kMaxStringLength = 0xFFFF;  // the widest length field is 16 bits
// Strings up to this many bytes are read through a buffer on the stack, not a new array.
constexpr std::size_t kLocalStringBytes = 512;

// Reads n bytes, never more than the input still holds. `complete` turns false when
// the input ended before all of them were obtained.
TBytes ReadAnnounced(TBinaryReader& in, std::size_t n, bool& complete) {
  TBytes bytes = in.ReadBytes(n);
  if (bytes.size() != n) complete = false;
  return bytes;
}

bool IsPrintableAscii(unsigned c) { return c - 0x20u < 0x5Fu; }

bool IsPlainAscii(const std::uint8_t* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (!IsPrintableAscii(bytes[i])) return false;
  return AsciiMapsToItself();
}

bool IsPlainAscii(std::u16string_view text) {
  for (char16_t c : text)
    if (!IsPrintableAscii(c)) return false;
  return AsciiMapsToItself();
}

// The few texts that repeat all over a drawing (font names, common labels) are converted
// once per thread and then looked up.
constexpr std::size_t kCachedBytes = 48;
constexpr std::size_t kCacheSlots = 256;

// Eight bytes at a time: only the slots depend on it, never a result.
std::size_t HashOf(const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  for (; n >= 8; n -= 8, p += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  std::uint64_t last = 0;
  for (std::size_t i = 0; i < n; ++i) last |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  h = (h ^ last) * 0xC4CEB9FE1A85EC53ull;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

// The caches hold plain arrays only: an object that needs destroying at a thread's end
// is not safe in every C++ runtime (MinGW's frees the thread's storage before it destroys
// such objects), and the worker threads do end.
struct TDecodeSlot {
  std::size_t length = 0;
  std::uint8_t bytes[kCachedBytes];
  std::size_t textLength = 0;
  char16_t text[kCachedBytes];  // one byte decodes to at most one UTF-16 unit
  bool used = false;
};

bool HasControlChars(std::u16string_view text) {
  for (char16_t c : text)
    if (c < 0x20) return true;
  return false;
}

Text StripControlCharsIfAny(Text text) {
  if (HasControlChars(text)) return StripControlChars(text);
  return text;  // moved, not copied
}

Text CachedAnsiBytesToText(const std::uint8_t* bytes, std::size_t n) {
  if (n > kCachedBytes) return AnsiBytesToText(bytes, n);
  thread_local std::array<TDecodeSlot, kCacheSlots> cache;
  TDecodeSlot& slot = cache[HashOf(bytes, n) % kCacheSlots];
  if (!slot.used || slot.length != n || std::memcmp(slot.bytes, bytes, n) != 0) {
    Text text = AnsiBytesToText(bytes, n);
    if (text.size() > kCachedBytes) return text;
    std::copy(text.begin(), text.end(), slot.text);
    slot.textLength = text.size();
    slot.length = n;
    std::memcpy(slot.bytes, bytes, n);
    slot.used = true;
    return text;
  }
  return Text(slot.text, slot.textLength);
}

// Decodes code page 932; `clean` drops the control characters.
Text DecodeAnsi(const std::uint8_t* bytes, std::size_t n, bool clean) {
  if (n == 0) return {};
  if (IsPlainAscii(bytes, n)) return Text(bytes, bytes + n);  // printable: nothing to drop
  Text text = CachedAnsiBytesToText(bytes, n);
  if (clean) return StripControlCharsIfAny(std::move(text));
  return text;
}

struct TEncodeSlot {
  std::size_t textLength = 0;
  char16_t text[kCachedBytes / 2];
  std::size_t byteLength = 0;
  std::uint8_t bytes[kCachedBytes];  // at most two bytes for each UTF-16 unit
  bool used = false;
};

// The code page 932 bytes of a text that is not plain ASCII, in `storage` or the cache;
// valid until the next call on this thread.
std::span<const std::uint8_t> EncodeAnsi(std::u16string_view text, TBytes& storage) {
  if (text.size() > kCachedBytes / 2) {
    storage = TextToAnsiBytes(text);
    return {storage.data(), storage.size()};
  }
  thread_local std::array<TEncodeSlot, kCacheSlots> cache;
  TEncodeSlot& slot = cache[HashOf(text.data(), text.size() * sizeof(char16_t)) % kCacheSlots];
  if (!slot.used || std::u16string_view(slot.text, slot.textLength) != text) {
    storage = TextToAnsiBytes(text);
    if (storage.size() > kCachedBytes) return {storage.data(), storage.size()};
    std::copy(text.begin(), text.end(), slot.text);
    slot.textLength = text.size();
    std::copy(storage.begin(), storage.end(), slot.bytes);
    slot.byteLength = storage.size();
    slot.used = true;
  }
  return {slot.bytes, slot.byteLength};
}

// Reads and decodes n announced bytes of code page 932.
Text ReadAnsi(TBinaryReader& in, std::size_t n, bool& complete, bool clean) {
  if (n <= kLocalStringBytes) {
    std::uint8_t local[kLocalStringBytes];
    const std::size_t got = in.Read(local, n);
    if (got != n) complete = false;
    return DecodeAnsi(local, got, clean);
  }
  const TBytes bytes = ReadAnnounced(in, n, complete);
  return DecodeAnsi(bytes.data(), bytes.size(), clean);
}

Text ReadUtf16(TBinaryReader& in, std::size_t units, bool& complete, bool clean) {
  const std::size_t n = units * 2;
  Text text;
  if (n <= kLocalStringBytes) {
    std::uint8_t local[kLocalStringBytes];
    const std::size_t got = in.Read(local, n);
    if (got != n) complete = false;
    text = Utf16BytesToText(local, got & ~std::size_t{1});  // half a code unit is no character
  } else {
    TBytes bytes = ReadAnnounced(in, n, complete);
    bytes.resize(bytes.size() & ~std::size_t{1});
    text = Utf16BytesToText(bytes);
  }
  if (clean) return StripControlCharsIfAny(std::move(text));
  return text;
}

// The length prefix of an archived string: how many code units follow and whether they are
// UTF-16 (`utf16` is set as soon as the marker is read). False when the prefix is cut off.
bool ReadArchiveLength(TBinaryReader& in, std::uint32_t& units, bool& utf16) {
  utf16 = false;
  std::uint8_t length8 = 0;
  std::uint16_t length16 = 0;
  if (!in.ReadU8(length8)) return false;
  units = length8;
  if (length8 != kLongLength) return true;
  if (!in.ReadU16(length16)) return false;
  units = length16;
  if (length16 != kUnicodeMarker) return true;
  utf16 = true;
  if (!in.ReadU8(length8)) return false;
  units = length8;
  if (length8 != kLongLength) return true;
  if (!in.ReadU16(length16)) return false;
  units = length16;
  return true;
}

}  // namespace

Text jwwio::ReadArchiveText(TBinaryReader& in, bool& complete, bool clean, bool& mojiEncode) {
  std::uint32_t units = 0;
  bool utf16 = false;
  complete = ReadArchiveLength(in, units, utf16);
  if (utf16) mojiEncode = true;
  if (!complete || units == 0) return {};  // most names of a drawing are empty
  return utf16 ? ReadUtf16(in, units, complete, clean) : ReadAnsi(in, units, complete, clean);
}

bool jwwio::SkipArchiveString(TBinaryReader& in, bool* unicodeForm) {
  std::uint32_t units = 0;
  bool utf16 = false;
  if (!ReadArchiveLength(in, units, utf16)) return false;
  if (utf16 && unicodeForm != nullptr) *unicodeForm = true;
  const std::uint64_t n = utf16 ? std::uint64_t{units} * 2 : units;
  return in.Skip(n) == n;
}

namespace {

// The length field of a string in the one-byte-per-unit form. 0xFFFE in the long field
// is the Unicode marker, so 65534 bytes cannot be stored.
void WriteAnsiLength(TBinaryWriter& out, std::size_t n) {
  if (n > kMaxStringLength || n == kUnicodeMarker) throw EInOutError(TFailureKind::JwwStringLength);
  if (n >= kLongLength) {
    out.WriteU8(kLongLength);
    out.WriteU16(static_cast<std::uint16_t>(n));
  } else {
    out.WriteU8(static_cast<std::uint8_t>(n));
  }
}

}  // namespace

Text TJwwData::ReadArchiveString(TBinaryReader& in) {
  bool complete = true;
  return ReadArchiveString(in, complete);
}

Text TJwwData::ReadArchiveString(TBinaryReader& in, bool& complete) {
  return jwwio::ReadArchiveText(in, complete, false, MojiEncode);
}

Text TJwwData::ReadArchiveStringClean(TBinaryReader& in) {
  bool complete = true;
  return jwwio::ReadArchiveText(in, complete, true, MojiEncode);
}

Text TJwwData::ReadArchiveStringClean(TBinaryReader& in, bool& complete) {
  return jwwio::ReadArchiveText(in, complete, true, MojiEncode);
}

void TJwwData::WriteArchiveString(TBinaryWriter& out, std::u16string_view text) const {
  if (FileOutOpt & 0x20) {
    // A length field that disagreed with the bytes would wreck every later value
    // of the file, so a text the form cannot hold fails the save instead.
    if (text.size() > kMaxStringLength) throw EInOutError(TFailureKind::JwwStringLength);
    const auto units = static_cast<std::uint32_t>(text.size());
    out.WriteU8(0xFF);
    out.WriteU16(kUnicodeMarker);
    if (units >= kLongLength) {
      out.WriteU8(kLongLength);
      out.WriteU16(static_cast<std::uint16_t>(units));
    } else {
      out.WriteU8(static_cast<std::uint8_t>(units));
    }
    // UTF-16LE is the text's own layout on this (little-endian) host.
    if (units > 0) out.Write(text.data(), text.size() * sizeof(char16_t));
    return;
  }

  if (IsPlainAscii(text)) {
    // One byte per character and no zero byte among them.
    const std::size_t n = text.size();
    WriteAnsiLength(out, n);
    std::uint8_t local[kLocalStringBytes];
    for (std::size_t done = 0; done < n;) {
      const std::size_t take = std::min(n - done, sizeof local);
      for (std::size_t i = 0; i < take; ++i) local[i] = static_cast<std::uint8_t>(text[done + i]);
      out.Write(local, take);
      done += take;
    }
    return;
  }

  // The ANSI form ends the text at its first zero byte, as the reader would.
  TBytes storage;
  const auto encoded = EncodeAnsi(text, storage);
  std::size_t n = 0;
  while (n < encoded.size() && encoded[n] != 0) ++n;
  WriteAnsiLength(out, n);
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

bool TJwwData::FileCheck(std::u16string_view FName) const { return FileCheckFrom(nullptr, FName); }

bool TJwwData::FileCheck(TByteSource& source) const { return FileCheckFrom(&source, {}); }

bool TJwwData::FileCheckFrom(TByteSource* source, std::u16string_view FName) const {
  return Guard([&] {
    TSourceOrFile from(source, FName);
    TBinaryReader in(from.Source(), 64);
    std::uint8_t signature[jwwformat::kSignatureBytes];
    if (in.Read(signature, sizeof signature) != sizeof signature ||
        AnsiBytesToText(signature, sizeof signature) != jwwformat::kSignatureText)
      throw EInOutError(TFailureKind::JwwHeader);
    std::int32_t version = 0;
    if (!in.ReadI32(version) || !jwwformat::IsReadableVersion(version)) throw EInOutError(TFailureKind::JwwVersion);
    return true;
  });
}

}  // namespace veltrano
