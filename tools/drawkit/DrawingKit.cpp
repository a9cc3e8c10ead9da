/*
 * Makes drawing records in memory and sets up whole JWW and JW_CAD for DOS drawings to hold them.
 * The record functions return plain values and touch no drawing; a record becomes part of one only
 * when the caller adds it to a list. A drawing is begun with StartJww or StartJwc, which size the
 * tables, then filled, and closed with SetCounts before it is written. For JWW, BuilderOf supplies
 * the lists and keeps the drawing order in step with them.
 */
#include "DrawingKit.h"

namespace veltrano::drawkit {

// Group and layer wrap to 0..15, so layer 17 becomes layer 1; the other values are only narrowed
// to the field's type.
TEntJwwAttr Attr(int group, int layer, int color, int style, int width) {
  TEntJwwAttr att;
  att.nGLayer = static_cast<std::uint16_t>(group & 15);
  att.nLayer = static_cast<std::uint16_t>(layer & 15);
  att.nPenColor = static_cast<std::uint16_t>(color);
  att.nPenStyle = static_cast<std::uint8_t>(style);
  att.nPenWidth = static_cast<std::uint16_t>(width);
  return att;
}

TEntJwwLine Line(const TEntJwwAttr& att, double x1, double y1, double x2, double y2) {
  TEntJwwLine line;
  line.att = att;
  line.start_x = x1;
  line.start_y = y1;
  line.end_x = x2;
  line.end_y = y2;
  return line;
}

TEntJwwEnko Arc(const TEntJwwAttr& att, double x, double y, double r, double start, double sweep) {
  TEntJwwEnko arc;
  arc.att = att;
  arc.start_x = x;
  arc.start_y = y;
  arc.dHankei = r;
  arc.radKaishiKaku = start;
  arc.radEnkoKaku = sweep;
  arc.radKatamukiKaku = 0.0;
  arc.dHenpeiRitsu = 1.0;
  // The flag depends on the signed sweep: kPi / 2 leaves it 0, 2 * kPi sets it, and a full turn
  // given as a negative sweep does not.
  arc.bZenEnFlg = sweep >= 2 * kPi ? 1 : 0;
  return arc;
}

TEntJwwTen Point(const TEntJwwAttr& att, double x, double y, bool withTail) {
  TEntJwwTen ten;
  ten.att = att;
  ten.start_x = x;
  ten.start_y = y;
  if (withTail) {
    // Replaces the caller's pen style, but only in this record's copy of the attributes.
    ten.att.nPenStyle = 100;
    ten.nCode = 3;
    ten.radKaitenKaku = kPi / 4;
    ten.dBairitsu = 2.0;
  } else {
    ten.dBairitsu = 1.0;
  }
  return ten;
}

TEntJwwMoji Moji(const TEntJwwAttr& att, double x, double y, const Text& str) {
  TEntJwwMoji moji;
  moji.att = att;
  moji.start_x = x;
  moji.start_y = y;
  // The baseline is 3.0 per UTF-16 unit, the same figure as dSizeX, with dKankaku left out: 12
  // units from x = 500 end at 536.
  moji.end_x = x + 3.0 * static_cast<double>(str.size());
  moji.end_y = y;
  moji.nMojiShu = 1;
  moji.dSizeX = 3.0;
  moji.dSizeY = 3.0;
  moji.dKankaku = 0.5;
  moji.degKakudo = 0.0;
  moji.strFontName = u"ＭＳ ゴシック";
  moji.str = str;
  return moji;
}

TEntJwwSolid Solid(const TEntJwwAttr& att, double x, double y, bool ownColor) {
  TEntJwwSolid solid;
  solid.att = att;
  solid.start_x = x;
  solid.start_y = y;
  // The four corners run round the square in order; swapping two of them would make the outline
  // cross itself.
  solid.end_x = x + 100;
  solid.end_y = y;
  solid.DPoint2_x = x + 100;
  solid.DPoint2_y = y + 100;
  solid.DPoint3_x = x;
  solid.DPoint3_y = y + 100;
  if (ownColor) {
    // Overrides the pen colour from att, so that argument has no effect on the colour when
    // ownColor is set.
    solid.att.nPenColor = 10;
    solid.Color = 0x336699;
  }
  return solid;
}

// The number must equal the nNumber of a block definition in the drawing, as 1 does for the demo's
// column; nothing is checked here.
TEntJwwBlock Insert(const TEntJwwAttr& att, double x, double y, std::uint32_t number) {
  TEntJwwBlock block;
  block.att = att;
  block.DPKijunTen_x = x;
  block.DPKijunTen_y = y;
  block.dBairitsuX = 1.0;
  block.dBairitsuY = 1.0;
  block.radKaitenKaku = 0.0;
  block.nNumber = number;
  return block;
}

TEntJwwSunpo Dimension(const TEntJwwAttr& att, double x, double y, double length) {
  TEntJwwSunpo dim;
  dim.att = att;
  dim.Sen = Line(att, x, y, x + length, y);
  // The label starts at the middle of the line and drops the fraction: a length of 1234.9 reads
  // 1234.
  dim.Moji = Moji(att, x + length / 2, y + 50, IntToText(static_cast<std::int32_t>(length)));
  dim.bSxfMode = 1;
  dim.Ho1 = Line(att, x, y - 100, x, y);
  dim.Ho2 = Line(att, x + length, y - 100, x + length, y);
  dim.Te1 = Point(att, x, y, true);
  dim.Te2 = Point(att, x + length, y, true);
  dim.Kt1 = Point(att, x, y - 100, false);
  dim.Kt2 = Point(att, x + length, y - 100, false);
  // Has to follow the two Point calls, which set 1.0 for a point without a tail.
  dim.Kt1.dBairitsu = dim.Kt2.dBairitsu = 0.0;
  return dim;
}

// The builder holds references to the lists, so the drawing must outlive it; growth of a list does
// no harm.
TListBuilder BuilderOf(TJwwData& d) {
  return {d.EntNo, d.EntLine, d.EntEnko, d.EntTen, d.EntMoji, d.EntSunpo, d.EntSolid, d.EntBlock};
}

// The builder stays tied to this object. Once the definition has been copied into EntBlockDef,
// further Adds change only the original.
TListBuilder BuilderOf(TEntJwwBlockDef& d) {
  return {d.mNo, d.mLine, d.mEnko, d.mTen, d.mMoji, d.mSunpo, d.mSolid, d.mBlock};
}

void StartJww(TJwwData& jww, std::int32_t version, const Text& memo) {
  // Comes first so that it cannot undo the values set below; the demo also starts its second
  // drawing on the same object.
  jww.DataInit();
  jww.Enthd.jwID = u"JwwData.";
  jww.Enthd.jwVer = version;
  jww.Enthd.strMemo = memo;
  jww.Enthd.nZumen = 3;  // A3
  // Callers index groups and layers directly after this function returns, so the tables need their
  // full size here: 16 groups with 16 layers each make 256.
  jww.EntLgrp.resize(16);
  jww.EntLay.resize(256);
  jww.EntCol.resize(10);
  jww.EntLtp1.resize(8);
  jww.EntLtp2.resize(5);
  jww.EntLtp3.resize(4);
  jww.EntColS.resize(257);
  jww.EntLtpS.resize(33);
  jww.EntMoj.resize(10);
  for (auto& g : jww.EntLgrp) {
    g.anGLay = 2;
    g.adScale = 100.0;
  }
  for (auto& l : jww.EntLay) l.aanLay = 2;
  const std::int32_t colors[10] = {0xFFFFFF, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000,
                                   0x00FFFF, 0xFF00FF, 0xFFFF00, 0x808080, 0x404040};
  for (int i = 0; i < 10; ++i) {
    jww.EntCol[i] = {colors[i], 1, colors[i], 1, 0.5};
    // The first two values grow with the index, from 2.0 in entry 0 to 11.0 in entry 9.
    jww.EntMoj[i] = {2.0 + i, 2.0 + i, 0.0, 1};
  }
  const char16_t* sxfColors[17] = {u"",          u"black",     u"red",      u"green",     u"blue",    u"yellow",
                                   u"magenta",   u"cyan",      u"white",    u"deeppink",  u"brown",   u"orange",
                                   u"lightgreen", u"lightblue", u"lavender", u"lightgray", u"darkgray"};
  const char16_t* sxfLineTypes[17] = {u"",
                                      u"continuous",
                                      u"dashed",
                                      u"dashed spaced",
                                      u"long dashed dotted",
                                      u"long dashed double-dotted",
                                      u"long dashed triplicate-dotted",
                                      u"dotted",
                                      u"chain",
                                      u"chain double dash",
                                      u"dashed dotted",
                                      u"double-dashed dotted",
                                      u"dashed double-dotted",
                                      u"double-dashed double-dotted",
                                      u"dashed triplicate-dotted",
                                      u"double-dashed triplicate-dotted",
                                      u"user"};
  // Both name arrays need 17 entries because they share this loop. Index 0 is skipped, and the
  // slots above 16 in the two larger tables get no name.
  for (int n = 1; n <= 16; ++n) {
    jww.EntColS[n].astrUDColorName = sxfColors[n];
    jww.EntLtpS[n].astrUDLTypeName = sxfLineTypes[n];
  }
}

// Call after the last Add, since the counts do not follow the lists. The demo's 6.00 plan has 5
// lines, 1 arc, 1 point, 1 text and 2 inserts, so n1 is 10 and n2 is 1.
void SetCounts(TJwwData& jww) {
  jww.EntLineN = static_cast<std::int32_t>(jww.EntLine.size());
  jww.EntEnkoN = static_cast<std::int32_t>(jww.EntEnko.size());
  jww.EntTenN = static_cast<std::int32_t>(jww.EntTen.size());
  jww.EntMojiN = static_cast<std::int32_t>(jww.EntMoji.size());
  jww.EntSunpoN = static_cast<std::int32_t>(jww.EntSunpo.size());
  jww.EntSolidN = static_cast<std::int32_t>(jww.EntSolid.size());
  jww.EntBlockN = static_cast<std::int32_t>(jww.EntBlock.size());
  jww.EntBlockDefN = static_cast<std::int32_t>(jww.EntBlockDef.size());
  jww.Enthd.n1 = static_cast<std::int32_t>(jww.EntNo.size());
  jww.Enthd.n2 = jww.EntBlockDefN;
}

// The drawing's overload does not descend into definitions, so each needs its own call, made
// before it is copied into the drawing.
void SetCounts(TEntJwwBlockDef& def) {
  def.mLineN = static_cast<std::int32_t>(def.mLine.size());
  def.mEnkoN = static_cast<std::int32_t>(def.mEnko.size());
  def.mTenN = static_cast<std::int32_t>(def.mTen.size());
  def.mMojiN = static_cast<std::int32_t>(def.mMoji.size());
  def.mSunpoN = static_cast<std::int32_t>(def.mSunpo.size());
  def.mSolidN = static_cast<std::int32_t>(def.mSolid.size());
  def.mBlockN = static_cast<std::int32_t>(def.mBlock.size());
  def.N = static_cast<std::int32_t>(def.mNo.size());
}

void StartJwc(TJwcData& jwc, const Text& comment1, const Text& comment2) {
  jwc.DataInit();
  jwc.Enthd.jwID = u"jw_cad(c)data.......01f";
  jwc.Enthd.comment1 = comment1;
  jwc.Enthd.comment2 = comment2;
  jwc.Enthd.scaleF = true;
  // Reads psize and drawWidth as DataInit left them; a caller that changes either afterwards must
  // work out dataUnit again.
  jwc.Enthd.dataUnit =
      TJwcData::PaperLength(jwc.Enthd.psize, jwc.Enthd.drawWidth) / static_cast<float>(jwc.Enthd.drawWidth);
  jwc.EntVten.resize(kJwcVtenCount);
  jwc.EntMjtp.resize(kJwcMojiTypeCount);
  // Both sizes step by 5 from 20: 20, 25, 30 and so on.
  for (int i = 0; i < kJwcMojiTypeCount; ++i)
    jwc.EntMjtp[i] = {1, static_cast<std::uint16_t>(20 + 5 * i), static_cast<std::uint16_t>(20 + 5 * i), 0};
  jwc.EntLgrp.resize(kJwcGroupCount);
  jwc.EntLay.resize(kJwcLayerCount);
  for (auto& g : jwc.EntLgrp) {
    g.scale = 100.0f;
    g.dispF = 1;
  }
  for (auto& l : jwc.EntLay) l.dispF = 1;
}

// Call once the lists are complete; the demo's drawing gives 4 lines, 1 arc, 1 text and 1 point.
void SetCounts(TJwcData& jwc) {
  jwc.lineN = static_cast<std::int32_t>(jwc.EntLine.size());
  jwc.arcN = static_cast<std::int32_t>(jwc.EntArc.size());
  jwc.mojiN = static_cast<std::int32_t>(jwc.EntMoji.size());
  jwc.tenN = static_cast<std::int32_t>(jwc.EntTen.size());
}

}  // namespace veltrano::drawkit
