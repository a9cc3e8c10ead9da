// The items of JWC header blocks 2 to 4 in file order. One list serves the
// reader and the writer: a visitor gets Int, Float or Address for each field.
#pragma once

#include "jwc/JwcUnit.h"

namespace veltrano {


// The order of the calls is the order of the items in the block, so a line added, removed or
// swapped shifts the values after it. The 26 single fields leave six items for penWidth to reach
// the 32 of kJwcBlock2Items.
template <class H, class V>
void VisitJwcBlock2(H& h, V& v) {
  v.Int(h.lineCount);
  v.Int(h.arcCount);
  v.Int(h.mojiCount);
  v.Int(h.tenCount);
  v.Int(h.vtenCount);
  v.Int(h.curFno);
  v.Int(h.curMfno);
  v.Int(h.curMlcol);
  v.Int(h.curMpcol);
  v.Float(h.wLayScale);
  v.Int(h.wLayNo);
  v.Int(h.psize);
  v.Int(h.lcol);
  v.Int(h.ltyp);
  v.Float(h.plotOrgX);
  v.Float(h.plotOrgY);
  v.Float(h.lpitch1);
  v.Float(h.lpitch2);
  v.Int(h.drawtime);
  for (auto& w : h.penWidth) v.Int(w);
  v.Float(h.gridX);
  v.Float(h.gridY);
  v.Float(h.gridOrgX);
  v.Float(h.gridOrgY);
  v.Float(h.gridScale);
  v.Int(h.drawWidth);
  v.Int(h.flgPthin);
}

// The 23 single fields leave five items for dlinDist to reach the 28 of kJwcBlock3Items; another
// array size would shift the last three.
template <class H, class V>
void VisitJwcBlock3(H& h, V& v) {
  v.Float(h.mvDist);
  v.Float(h.mtDist);
  v.Float(h.arLen);
  v.Float(h.arAng);
  v.Int(h.locMR);
  v.Int(h.flgMconma);
  v.Int(h.flgMzeros);
  v.Int(h.typLside);
  v.Int(h.mvUnit);
  v.Int(h.mvKeta);
  v.Float(h.sOfsetXL);
  v.Float(h.sOfsetXM);
  v.Float(h.sOfsetXR);
  v.Float(h.sOfsetYD);
  v.Float(h.sOfsetYM);
  v.Float(h.sOfsetYT);
  v.Int(h.s1len);
  v.Int(h.sOrgXm);
  v.Int(h.sOrgYm);
  v.Float(h.dlinDistB);
  for (auto& d : h.dlinDist) v.Float(d);
  v.Float(h.svScrnOX);
  v.Float(h.svScrnOY);
  v.Float(h.svScrnScl);
}

// Two addresses, 18 floats and two integers make the 22 of kJwcBlock4Items. An address item is
// written as segment:offset in hexadecimal: 6000:0000 is 16 * 0x6000 = 0x60000.
template <class H, class V>
void VisitJwcBlock4(H& h, V& v) {
  v.Address(h.sBufAdr1);
  v.Address(h.sBufAdr2);
  v.Float(h.subZm0X);
  v.Float(h.subZm0Y);
  v.Float(h.subZm0S);
  v.Float(h.subZm1X);
  v.Float(h.subZm1Y);
  v.Float(h.subZm1S);
  v.Float(h.subZm2X);
  v.Float(h.subZm2Y);
  v.Float(h.subZm2S);
  v.Float(h.subZm3X);
  v.Float(h.subZm3Y);
  v.Float(h.subZm3S);
  v.Float(h.subZm4X);
  v.Float(h.subZm4Y);
  v.Float(h.subZm4S);
  v.Float(h.hiIdo);
  v.Float(h.hiHi);
  v.Float(h.hiTaka);
  v.Int(h.flgHok);
  v.Int(h.flg25Dm);
}

}  // namespace veltrano
