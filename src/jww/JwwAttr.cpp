// The attribute that begins every entity record and block definition, its two on-disk forms
// and the rules applied when it is written for a target version.
#include <cstring>

#include "jww/JwwEntityIO.h"

namespace veltrano {

namespace {

// Stand-ins for codes that an entity kind does not allow.
constexpr std::uint8_t kDefaultPenStyle = 1;
constexpr std::uint16_t kDefaultPenColor = 1;

// Old files have no nPenWidth: their record bytes 7.. are our bytes 9..
constexpr std::size_t kWidthOffset = 7;
constexpr std::size_t kWidthSize = 2;

// Extended line types 31..45 as the pre-extension line types that look alike.
std::uint8_t TranslatePenStyle(std::uint8_t style) {
  static constexpr std::uint8_t kFrom31[] = {1, 4, 3, 6, 8, 8, 2, 5, 7, 6, 6, 8, 8, 17, 17};
  if (style >= 31 && style <= 45) return kFrom31[style - 31];
  if (style >= 46 && style <= 62) return kDefaultPenStyle;
  return style;
}

// Extended colours 101..116 as the nearest of the nine basic pen colours.
std::uint16_t TranslatePenColor(std::uint16_t color) {
  static constexpr std::uint16_t kFrom101[] = {2, 8, 3, 6, 4, 5, 1, 2, 5, 8, 4, 3, 6, 5, 2, 2};
  if (color >= 101 && color <= 116) return kFrom101[color - 101];
  if (color >= 117 && color <= 356) return kDefaultPenColor;
  return color;
}

bool PenStyleAllowed(std::int32_t kind, std::uint8_t style) {
  switch (kind) {
    case kJwwKindLine:
    case kJwwKindEnko:
      return (style >= 1 && style <= 9) || (style >= 11 && style <= 19) || (style >= 31 && style <= 62);
    case kJwwKindTen: return style == 1 || style == 100;
    case kJwwKindMoji: return style >= 1 && style <= 9;
    default: return true;
  }
}

bool PenColorAllowed(std::int32_t kind, std::uint16_t color) {
  const bool extended = color >= 101 && color <= 356;
  switch (kind) {
    case kJwwKindLine:
    case kJwwKindEnko:
    case kJwwKindTen:
    case kJwwKindMoji:
    case kJwwKindSunpo: return (color >= 1 && color <= 9) || extended;
    case kJwwKindSolid: return (color >= 1 && color <= 10) || extended;  // 10: the solid's own colour
    default: return true;
  }
}

}  // namespace

bool TJwwData::ReadEntityAttr(TBinaryReader& in, TEntJwwAttr& att) const {
  att = TEntJwwAttr{};
  return jwwio::ReadEntityFixed(in, Enthd.jwVer, &att, sizeof att);
}

void TJwwData::CopyEntityAttr(const TEntJwwAttr& source, TEntJwwAttr& dest) { dest = source; }

void TJwwData::WriteEntityAttr(TBinaryWriter& out, std::int32_t version, std::int32_t kind, TEntJwwAttr att) {
  if (version < jwwio::kFirstSxfVersion) {
    if (kind == kJwwKindLine || kind == kJwwKindEnko) att.nPenStyle = TranslatePenStyle(att.nPenStyle);
    if (kind >= kJwwKindLine && kind <= kJwwKindSolid) att.nPenColor = TranslatePenColor(att.nPenColor);
  }
  if (!PenStyleAllowed(kind, att.nPenStyle)) att.nPenStyle = kDefaultPenStyle;
  if (!PenColorAllowed(kind, att.nPenColor)) att.nPenColor = kDefaultPenColor;
  if (att.nLayer > 15) att.nLayer = 0;
  if (att.nGLayer > 15) att.nGLayer = 0;
  if (att.nPenWidth > 30000) att.nPenWidth = 0;

  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&att);
  if (version >= jwwio::kFirstWidthVersion) {
    out.Write(bytes, sizeof att);
  } else {
    out.Write(bytes, kWidthOffset);
    out.Write(bytes + kWidthOffset + kWidthSize, sizeof att - kWidthOffset - kWidthSize);
  }
}

namespace jwwio {

bool ReadEntityFixed(TBinaryReader& in, std::int32_t version, void* record, std::size_t fixedSize) {
  auto* bytes = static_cast<std::uint8_t*>(record);
  if (version >= kFirstWidthVersion) return in.Read(bytes, fixedSize) == fixedSize;
  // The old form skips nPenWidth: read around it and leave it zero.
  std::memset(bytes + kWidthOffset, 0, kWidthSize);
  const std::size_t rest = fixedSize - kWidthOffset - kWidthSize;
  if (in.Read(bytes, kWidthOffset) != kWidthOffset) return false;
  return in.Read(bytes + kWidthOffset + kWidthSize, rest) == rest;
}

void WriteEntityFixed(TBinaryWriter& out, std::int32_t version, std::int32_t kind, const void* record,
                      std::size_t fixedSize) {
  TEntJwwAttr att;
  std::memcpy(&att, record, sizeof att);
  TJwwData::WriteEntityAttr(out, version, kind, att);
  out.Write(static_cast<const std::uint8_t*>(record) + sizeof att, fixedSize - sizeof att);
}

}  // namespace jwwio

}  // namespace veltrano
