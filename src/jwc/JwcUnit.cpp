// Life cycle and probe of the JWC document.
#include "jwc/JwcUnit.h"

#include <new>
#include <optional>

namespace veltrano {

TJwcData::TJwcData() { DataInit(); }

TJwcData::~TJwcData() { DataFree(); }

void TJwcData::DataInit() {
  EntVten.clear();
  EntMjtp.clear();
  EntLgrp.clear();
  EntLay.clear();
  EntLine.clear();
  EntArc.clear();
  EntMoji.clear();
  EntTen.clear();
  // The counters are reset with the lists, because FileOutTo refuses a counter larger than its
  // list.
  lineN = arcN = mojiN = tenN = 0;
  Enthd = TEntJwcHeader{};  // the record's defaults are the reset values
}

void TJwcData::DataFree() {
  // Give the memory of a large drawing back, which a mere emptying would keep.
  EntLine = {};
  EntArc = {};
  EntMoji = {};
  EntTen = {};
  DataInit();
}

bool TJwcData::FileCheck(std::u16string_view FName) const { return FileCheckFrom(nullptr, FName); }

bool TJwcData::FileCheck(TByteSource& source) const { return FileCheckFrom(&source, {}); }

bool TJwcData::FileCheckFrom(TByteSource* source, std::u16string_view FName) const {
  return Guard([&] {
    TSourceOrFile from(source, FName);
    TBinaryReader in(from.Source(), 64);
    std::uint8_t id[kJwcSignatureBytes + 1] = {};
    in.Read(id, kJwcSignatureBytes);
    if (AnsiBytesToText(id, sizeof id) != kJwcSignature) throw EInOutError(TFailureKind::NotJwc);
    return true;
  });
}

float TJwcData::PaperLength(std::int32_t psize, std::int32_t drawWidth) {
  // Sizes run from 1189 mm for code 0 down to 297 mm for code 4, then up from code 8. Codes 5 to 7
  // take the default, so psize 6 with drawWidth 518 returns 518, which makes dataUnit 1.
  switch (psize) {
    case 0: return 1189;
    case 1: return 841;
    case 2: return 594;
    case 3: return 420;
    case 4: return 297;
    case 8: return 1682;
    case 9: return 2378;
    case 10: return 3364;
    case 11: return 4756;
    case 12: return 10000;
    case 13: return 50000;
    case 14: return 100000;
    default: return static_cast<float>(drawWidth);
  }
}

}  // namespace veltrano
