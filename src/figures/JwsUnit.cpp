// The JWS figure probe: signature, version and the fixed part of the header.
#include "figures/JwsUnit.h"

#include <optional>

namespace veltrano {

namespace {

// The signature is read into a zero-filled buffer, so a short file or a NUL
// inside the seven bytes decodes to something shorter than "JwsData".
Text ReadSignature(TBinaryReader& in) {
  std::uint8_t id[200] = {};
  in.Read(id, TJwsData::SignatureBytes);
  return AnsiBytesToText(id, sizeof id);
}

bool IsAcceptedVersion(std::int32_t version) {
  return version >= TJwsData::MinVersion && version <= TJwsData::MaxVersion;
}

}  // namespace

TJwsData::TJwsData() { DataInit(); }

TJwsData::~TJwsData() { DataFree(); }

void TJwsData::DataInit() {
  Enthd = TEntJwsHeader{};
  EntLgrp.clear();
  BindImageInit();
}

void TJwsData::DataFree() {
  EntLgrp = {};
  BindImage = {};
  DataInit();
}

void TJwsData::BindImageInit() {
  BindImage.clear();
  BindImageN = 0;
}

bool TJwsData::FileCheck(std::u16string_view FName) const { return FileCheckFrom(nullptr, FName); }

bool TJwsData::FileCheck(TByteSource& source) const { return FileCheckFrom(&source, {}); }

bool TJwsData::FileCheckFrom(TByteSource* source, std::u16string_view FName) const {
  return Guard([&] {
    TSourceOrFile from(source, FName);
    TBinaryReader in(from.Source(), 256);
    if (ReadSignature(in) != TJwsData::Signature) throw EInOutError(TFailureKind::JwsHeader);
    in.Skip(TJwsData::VersionOffset - TJwsData::SignatureBytes);
    std::int32_t version = 0;
    if (!in.ReadI32(version) || !IsAcceptedVersion(version)) throw EInOutError(TFailureKind::JwsVersion);
    return true;
  });
}

bool TJwsData::ReadHeaderFields(TBinaryReader& in) {
  return Guard([&] {
    EntLgrp.resize(16);
    Enthd.jwID = ReadSignature(in);
    if (Enthd.jwID != TJwsData::Signature) throw EInOutError(TFailureKind::JwsHeader);
    // The fields behind the signature are not checked one by one: a file ending among
    // them leaves zeros and fails at the last one.
    TUncheckedReads fields(in);
    fields.Skip(TJwsData::VersionOffset - TJwsData::SignatureBytes);
    fields.ReadValue(Enthd.jwVer);
    if (!IsAcceptedVersion(Enthd.jwVer)) throw EInOutError(TFailureKind::JwsVersion);
    fields.ReadValue(Enthd.BasePoint_x);
    fields.ReadValue(Enthd.BasePoint_y);
    for (auto& group : EntLgrp) {
      fields.ReadValue(group.adScale);
      group.anGLay = 2;
      group.anWriteLay = 0;
      group.anGLayProtect = 0;
      group.aStrGLayName.clear();
    }
    for (auto* field : {&Enthd.dmy01, &Enthd.dmy02, &Enthd.dmy03, &Enthd.dmy04, &Enthd.dmy05, &Enthd.dmy06})
      fields.ReadValue(*field);
    for (auto* field : {&Enthd.dmy11, &Enthd.dmy12, &Enthd.dmy13, &Enthd.dmy14, &Enthd.dmy15, &Enthd.dmy16,
                        &Enthd.Mx1, &Enthd.My1, &Enthd.Mx2})
      fields.ReadValue(*field);
    if (in.Read(&Enthd.My2, sizeof Enthd.My2) == 0) throw EInOutError(TFailureKind::FileIO);
    return true;
  });
}

bool TJwsData::FileHeaderIn(std::u16string_view FName) { return FileHeaderInFrom(nullptr, FName); }

bool TJwsData::FileHeaderIn(TByteSource& source) { return FileHeaderInFrom(&source, {}); }

bool TJwsData::FileHeaderInFrom(TByteSource* source, std::u16string_view FName) {
  DataInit();
  return Guard([&] {
    TSourceOrFile from(source, FName);
    TBinaryReader in(from.Source(), 512);
    return ReadHeaderFields(in);
  });
}

}  // namespace veltrano
