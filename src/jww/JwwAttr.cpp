// The attribute that begins every entity record and block definition and its two on-disk
// forms. The rules applied when it is written for a target version are in JwwEntityIO.h,
// where the writers of the common records take them inline.
#include <cstring>

#include "jww/JwwEntityIO.h"

namespace veltrano {

bool TJwwData::ReadEntityAttr(TBinaryReader& in, TEntJwwAttr& att) const {
  att = TEntJwwAttr{};
  return jwwio::ReadEntityFixed(in, Enthd.jwVer, &att, sizeof att);
}

void TJwwData::CopyEntityAttr(const TEntJwwAttr& source, TEntJwwAttr& dest) { dest = source; }

void TJwwData::WriteEntityAttr(TBinaryWriter& out, std::int32_t version, std::int32_t kind, TEntJwwAttr att) {
  std::uint8_t* to = out.Room(sizeof att);
  out.Advance(jwwio::PutAttr(to, version, jwwio::AttrAsWritten(version, kind, att)));
}

namespace jwwio {

bool ReadEntityFixedOldForm(TBinaryReader& in, void* record, std::size_t fixedSize) {
  // The old form skips nPenWidth: read around it and leave it zero.
  auto* bytes = static_cast<std::uint8_t*>(record);
  std::memset(bytes + kWidthOffset, 0, kWidthSize);
  const std::size_t rest = fixedSize - kWidthOffset - kWidthSize;
  if (in.Read(bytes, kWidthOffset) != kWidthOffset) return false;
  return in.Read(bytes + kWidthOffset + kWidthSize, rest) == rest;
}

bool ReadEntityFixed(TBinaryReader& in, std::int32_t version, void* record, std::size_t fixedSize) {
  if (version >= kFirstWidthVersion) return in.Read(record, fixedSize) == fixedSize;
  return ReadEntityFixedOldForm(in, record, fixedSize);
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
