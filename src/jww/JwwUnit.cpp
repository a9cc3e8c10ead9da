// Life cycle of the JWW document.
#include "jww/JwwUnit.h"

namespace veltrano {

TJwwData::TJwwData() { DataInit(); }

TJwwData::~TJwwData() { DataFree(); }

void TJwwData::DataInit() {
  FileOutOpt = 0;
  EntLgrp.clear();
  EntLay.clear();
  EntCol.clear();
  EntLtp1.clear();
  EntLtp2.clear();
  EntLtp3.clear();
  EntColS.clear();
  EntLtpS.clear();
  EntMoj.clear();
  EntNo.clear();
  EntLine.clear();
  EntEnko.clear();
  EntTen.clear();
  EntMoji.clear();
  EntSunpo.clear();
  EntSolid.clear();
  EntBlock.clear();
  EntBlockDef.clear();
  EntBlockTree.clear();
  EntLineN = EntEnkoN = EntTenN = EntMojiN = EntSunpoN = EntSolidN = EntBlockN = 0;
  EntBlockDefN = EntBlockTreeN = EntBlockNum = 0;
  Enthd = TEntJwwHeader{};  // the record's defaults are those of an empty document
  BindImageInit();
  FontNameN = 0;
  FontNames.clear();
  MojiEncode = false;
}

void TJwwData::DataFree() {
  // Releasing the definitions releases their nested entity lists with them; the
  // arrays also give their memory back, which a mere emptying would keep.
  EntBlockDef = {};
  EntLine = {};
  EntEnko = {};
  EntTen = {};
  EntMoji = {};
  EntSunpo = {};
  EntSolid = {};
  EntBlock = {};
  EntNo = {};
  EntBlockTree = {};
  DataInit();
}

void TJwwData::SetFileOutOption(std::int32_t n) { FileOutOpt = (n >= 0 && n < 64) ? n : 0; }

void TJwwData::BindImageInit() {
  BindImage.clear();
  BindImageN = 0;
}

}  // namespace veltrano
