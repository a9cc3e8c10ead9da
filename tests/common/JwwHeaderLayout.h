// A header section written value by value from the file layout, for reader tests,
// and a field-by-field comparison of the document against what was written.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JwwHeaderBytes.h"
#include "jww/JwwUnit.h"

namespace veltrano::testkit {

// What a test header section holds, in the document's own records.
struct THeaderSample {
  // At the default of 700 every version-dependent block in BuildHeader is written, since the
  // highest threshold tested there is 420. Lower it to get the older, shorter layouts.
  std::int32_t version = 700;
  TEntJwwHeader h;
  // BuildHeader writes this one word and neither nPrtDpi nor nPrtDispOnlyNonDraw. MakeHeaderSample
  // sets those two to 3 and 1, the values a reader is expected to get from 31, so a test that
  // changes the word must change both fields with it.
  std::int32_t printWord = 31;  // row 25 as stored
  std::vector<TEntJwwLayerGroup> groups = std::vector<TEntJwwLayerGroup>(16);
  // One flat table for all groups: layer i of group g is row g * 16 + i, so layer 3 of group 2 is
  // row 35.
  std::vector<TEntJwwLayer> layers = std::vector<TEntJwwLayer>(256);
  std::vector<TEntJwwColorNo> pens = std::vector<TEntJwwColorNo>(10);
  std::vector<TEntJwwLineTypeNo> lineTypes = std::vector<TEntJwwLineTypeNo>(8);
  std::vector<TEntJwwRandomLineNo> randomLines = std::vector<TEntJwwRandomLineNo>(5);
  std::vector<TEntJwwLineTypeNo> lineTypes3 = std::vector<TEntJwwLineTypeNo>(4);
  // This table and lineTypesEx keep their full size even for versions below 420, where nothing of
  // them is written. ExpectDocumentHolds then expects the document to hold the same number of
  // default rows.
  std::vector<TEntJwwColorExNo> colorsEx = std::vector<TEntJwwColorExNo>(257);
  std::vector<TEntJwwLineTypeExNo> lineTypesEx = std::vector<TEntJwwLineTypeExNo>(33);
  std::vector<TEntJwwMojiType> mojiTypes = std::vector<TEntJwwMojiType>(10);
  std::uint8_t reservedFill = 0x20;  // content of the 56-byte reserved block
  bool allUnicode = false;           // every string in the Unicode form
  // An index into colorsEx, so it has an effect only from version 420 on. By default one name is
  // in the other string form while its neighbours are not, which makes a reader choose the form
  // string by string. The value -1 matches no row.
  int unicodeColorName = 30;         // this extended colour name in the Unicode form (-1: none)
};

// Where the parts of a built section start.
struct THeaderBytes {
  TBytes bytes;
  // Byte offsets into `bytes`, each pointing at the length byte or marker of the first name in its
  // table, so a test can cut or alter the section there.
  std::size_t layerNamesAt = 0;
  std::size_t groupNamesAt = 0;
  std::size_t end = 0;
};

// Shift_JIS for the few non-ASCII characters the samples use.
inline std::string Sjis(const Text& text) {
  // The result is counted in bytes, not characters: the first mapped character takes two bytes and
  // the second takes one. AnsiStr takes its length from this string, so a name made of both is
  // stored with length 3.
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c == u'\u4E9C') {
      out += "\x88\x9F";
    } else if (c == u'\uFF71') {
      out += "\xB1";
    } else {
      // Marks the test as failed but carries on without the character, so the string comes out
      // shorter. A new sample character needs its own branch above.
      ADD_FAILURE() << "no Shift_JIS in the test table for U+" << std::hex << int(c);
    }
  }
  return out;
}

// Every field present in the version gets its own value, so a field read into the
// wrong place shows. Fields the version lacks keep their defaults.
inline THeaderSample MakeHeaderSample(std::int32_t v) {
  THeaderSample s;
  s.version = v;
  int k = 0;
  auto I = [&] { return static_cast<std::int32_t>(1000 + k++); };
  auto D = [&] { return 0.25 + k++; };
  TEntJwwHeader& h = s.h;
  h.jwID = u"JwwData.";
  h.jwVer = v;
  h.strMemo = u"memo\r\nsecond line";
  h.nZumen = I();
  h.nWriteGLay = I();
  for (int g = 0; g < 16; ++g) {
    auto& e = s.groups[g];
    e.anGLay = I();
    e.anWriteLay = I();
    e.adScale = D();
    e.anGLayProtect = I();
    e.aStrGLayName = u"G" + IntToText(g);
    for (int i = 0; i < 16; ++i) {
      auto& l = s.layers[g * 16 + i];
      l.aanLay = I();
      l.aanLayProtect = I();
      l.aStrLayName = u"L" + IntToText(g) + u"-" + IntToText(i);
    }
  }
  // Replaces "L0-1" with a name of one two-byte and one single-byte Shift_JIS character. It is
  // written as 03 88 9F B1, so a reader that takes the length for a character count loses its
  // place.
  s.layers[1].aStrLayName = u"\u4E9C\uFF71";
  h.lnSunpou1 = I(); h.lnSunpou2 = I(); h.lnSunpou3 = I(); h.lnSunpou4 = I(); h.lnSunpou5 = I();
  h.nMaxDrawWid = 7;
  // Has no word of its own in the section. The comparison expects the document to hold the value
  // of nMaxDrawWid here too, so the two change together.
  h.nMaxDrawWidBak = 7;
  h.DPPrtGenten_x = D(); h.DPPrtGenten_y = D(); h.dPrtBairitsu = D();
  h.nPrtSet = I(); h.nMemoriMode = I();
  h.dMemoriHyoujiMin = D(); h.dMemoriX = D(); h.dMemoriY = D(); h.DpMemoriKjTen_x = D(); h.DpMemoriKjTen_y = D();
  h.dKageLevel = D(); h.dKageIdo = D(); h.nKage9_15JiFlg = I(); h.dKabeKageLevel = D();
  if (v >= 300) {
    h.dTenkuuZuLevel = D();
    h.dTenkuuZuEnkoR = D();
  }
  h.nMMTani3D = I();
  h.dBairitsu = D(); h.DPGenten_x = D(); h.DPGenten_y = D();
  h.dHanniBairitsu = D(); h.DPHanniGenten_x = D(); h.DPHanniGenten_y = D();
  // The zoom arrays are used from index 1, and slot 0 keeps its default. Versions below 231 have
  // four entries without a layer group, so slots 5 to 8 and all of nZoomJumpGLay stay at their
  // defaults there.
  for (int i = 1; i <= (v >= 231 ? 8 : 4); ++i) {
    h.dZoomJumpBairitsu[i] = D();
    h.DPZoomJumpGenten_x[i] = D();
    h.DPZoomJumpGenten_y[i] = D();
    if (v >= 231) h.nZoomJumpGLay[i] = I();
  }
  if (v >= 231) {
    h.dDm11 = D(); h.dDm12 = D(); h.dDm13 = D(); h.lnDm1 = I(); h.dDm21 = D(); h.dDm22 = D();
    h.dMojiBG = D(); h.nMojiBG = I();
  }
  for (auto& d : h.adFukusenSuuchi) d = D();
  h.dRyougawaFukusenTomeDe = D();
  for (int e = 0; e < 10; ++e) {
    auto& p = s.pens[e];
    // The three bytes differ in every row, from 0x010203 in row 0 to 0x0A141E in row 9, so a
    // reader that swaps colour bytes is caught. No byte overflows into the next.
    p.aPenColor = 0x010203 * (e + 1);
    p.anPenWidth = 1 + e;
    p.aPrtPenColor = e == 0 ? 0xFFFFFF : 0x102030 + e;
    p.anPrtPenWidth = 10 * (e + 1);
    p.adPrtTenHankei = 0.5 + 0.25 * e;
  }
  for (auto& t : s.lineTypes) { t.alLType = I(); t.anTokushuSenUintDot = I(); t.anTokushuSenPich = I(); t.anPrtTokushuSenPich = I(); }
  for (auto& t : s.randomLines) {
    t.alLType = I(); t.anRandSenWide = I(); t.anTokushuSenPich = I(); t.anPrtRandSenWide = I(); t.anPrtTokushuSenPich = I();
  }
  for (auto& t : s.lineTypes3) { t.alLType = I(); t.anTokushuSenUintDot = I(); t.anTokushuSenPich = I(); t.anPrtTokushuSenPich = I(); }
  h.nDrawGamenTen = I(); h.nDrawPrtTen = I(); h.nBitMapFirstDraw = I(); h.nGyakuDraw = I(); h.nGyakuSearch = I();
  h.nColorPrint = I(); h.nLayJunPrint = I(); h.nColJunPrint = I(); h.nPrtRenzoku = I(); h.nPrtKyoutsuuGray = I();
  h.nPrtDpi = 3;
  h.nPrtDispOnlyNonDraw = 1;
  if (v >= 223) {
    h.lnDrawTime = I(); h.nEyeInit = I(); h.dEye_H_Ichi_1 = I(); h.dEye_H_Ichi_2 = I(); h.dEye_H_Ichi_3 = I();
    h.dEye_Z_Ichi_1 = D(); h.dEye_Y_Ichi_1 = D(); h.dEye_Z_Ichi_2 = D(); h.dEye_Y_Ichi_2 = D(); h.dEye_V_Ichi_3 = D();
  }
  if (v >= 225) {
    h.dSenNagasaSnpou = D(); h.dBoxSunpouX = D(); h.dBoxSunpouY = D(); h.dEnHankeiSnpou = D();
  }
  if (v >= 230) {
    h.nSolidNinniColor = I();
    h.SolidColor = I();
  }
  if (v >= 420) {
    for (int i = 0; i < 257; ++i) {
      auto& c = s.colorsEx[i];
      // Steps the middle byte: row 1 is 0x000105 and row 255 is 0x00FF05. Row 256 carries into the
      // high byte and gives 0x010005.
      c.aPenColor = 0x000100 * i + 5;
      c.anPenWidth = I();
      c.astrUDColorName = u"C" + IntToText(i);
      c.aPrtPenColor = i >= 17 ? c.aPenColor : 0x300000 + i;  // user colours print in their screen colour
      c.anPrtPenWidth = I();
      c.adPrtTenHankei = D();
    }
    for (int i = 0; i < 33; ++i) {
      auto& t = s.lineTypesEx[i];
      t.alLType = I(); t.anTokushuSenUintDot = I(); t.anTokushuSenPich = I(); t.anPrtTokushuSenPich = I();
      t.astrUDLTypeName = u"T" + IntToText(i);
      // Rows from 17 on get an even count between 2 and 8, within the ten pitch slots: row 17 gets
      // 4, row 19 gets 8, row 20 gets 2. The lower rows take a plain counter value, and only they
      // advance the counter here.
      t.anUDLTypeSegment = i >= 17 ? 2 + 2 * (i % 4) : I();
      for (int j = 1; j <= 10; ++j) t.aadUDLTypePitch[j] = D();
    }
  }
  for (auto& m : s.mojiTypes) {
    m.adMojiX = D(); m.adMojiY = D(); m.adMojiD = D(); m.anMojiCol = I();
  }
  h.dMojiSizeX = D(); h.dMojiSizeY = D(); h.dMojiKankaku = D();
  h.nMojiColor = I(); h.nMojiShu = I(); h.dMojiSeiriGyouKan = D(); h.dMojiSeiriSuu = D(); h.nMojiKijunZureOn = I();
  h.adMojiKijunZureX0 = D(); h.adMojiKijunZureX1 = D(); h.adMojiKijunZureX2 = D();
  h.adMojiKijunZureY0 = D(); h.adMojiKijunZureY1 = D(); h.adMojiKijunZureY2 = D();
  return s;
}

// The section in the layout of s.version.
inline THeaderBytes BuildHeader(const THeaderSample& s) {
  // The layout follows s.version, while ExpectDocumentHolds compares h.jwVer. MakeHeaderSample
  // sets both to the same number, and a test that changes one by hand has to keep them equal.
  const std::int32_t v = s.version;
  const TEntJwwHeader& h = s.h;
  THeaderBytes out;
  TByteBuilder b;
  // The argument asks for the Unicode form for one string, while allUnicode forces it for all of
  // them. Only the short form goes through Sjis, so Unicode strings may hold characters missing
  // from its table.
  auto Str = [&](const Text& text, bool unicode) {
    if (unicode || s.allUnicode) {
      UniStr(b, text);
    } else {
      AnsiStr(b, Sjis(text));
    }
  };
  // Eight raw characters with no length byte and no terminator, then the version. The memo, the
  // first string with a length, therefore starts at byte 12.
  b.Raw("JwwData.", 8).I32(v);
  Str(h.strMemo, false);
  b.I32(h.nZumen).I32(h.nWriteGLay);
  for (int g = 0; g < 16; ++g) {
    const auto& e = s.groups[g];
    b.I32(e.anGLay).I32(e.anWriteLay).F64(e.adScale).I32(e.anGLayProtect);
    // The layer values are nested inside their group's record: after each group's own four values
    // come its 16 pairs. The names are not here; they follow later in tables of their own.
    for (int i = 0; i < 16; ++i) b.I32(s.layers[g * 16 + i].aanLay).I32(s.layers[g * 16 + i].aanLayProtect);
  }
  b.Fill(s.reservedFill, 56);
  b.I32(h.lnSunpou1).I32(h.lnSunpou2).I32(h.lnSunpou3).I32(h.lnSunpou4).I32(h.lnSunpou5);
  // These four bytes are zero with the default fill and take the fill byte otherwise. A test that
  // sets reservedFill to another value thus changes both blocks, and the comparison should still
  // hold because no sample field is written into either.
  b.Fill(s.reservedFill == 0x20 ? 0x00 : s.reservedFill, 4);
  b.I32(h.nMaxDrawWid);
  b.F64(h.DPPrtGenten_x).F64(h.DPPrtGenten_y).F64(h.dPrtBairitsu);
  b.I32(h.nPrtSet).I32(h.nMemoriMode);
  b.F64(h.dMemoriHyoujiMin).F64(h.dMemoriX).F64(h.dMemoriY).F64(h.DpMemoriKjTen_x).F64(h.DpMemoriKjTen_y);
  out.layerNamesAt = b.Size();
  // All 256 layer names come first, group by group, and only then the 16 group names. The strings
  // vary in length, so everything after this point has no fixed offset.
  for (const auto& l : s.layers) Str(l.aStrLayName, false);
  out.groupNamesAt = b.Size();
  for (const auto& g : s.groups) Str(g.aStrGLayName, false);
  b.F64(h.dKageLevel).F64(h.dKageIdo).I32(h.nKage9_15JiFlg).F64(h.dKabeKageLevel);
  if (v >= 300) b.F64(h.dTenkuuZuLevel).F64(h.dTenkuuZuEnkoR);
  b.I32(h.nMMTani3D);
  b.F64(h.dBairitsu).F64(h.DPGenten_x).F64(h.DPGenten_y).F64(h.dHanniBairitsu).F64(h.DPHanniGenten_x).F64(h.DPHanniGenten_y);
  // From version 231 there are eight entries, each ending in its layer group, followed by eight
  // more values. Older versions have four entries of three doubles and nothing after them. A
  // reader that picks the wrong branch misplaces all later fields.
  if (v >= 231) {
    for (int i = 1; i <= 8; ++i) {
      b.F64(h.dZoomJumpBairitsu[i]).F64(h.DPZoomJumpGenten_x[i]).F64(h.DPZoomJumpGenten_y[i]).I32(h.nZoomJumpGLay[i]);
    }
    b.F64(h.dDm11).F64(h.dDm12).F64(h.dDm13).I32(h.lnDm1).F64(h.dDm21).F64(h.dDm22).F64(h.dMojiBG).I32(h.nMojiBG);
  } else {
    for (int i = 1; i <= 4; ++i) b.F64(h.dZoomJumpBairitsu[i]).F64(h.DPZoomJumpGenten_x[i]).F64(h.DPZoomJumpGenten_y[i]);
  }
  for (double d : h.adFukusenSuuchi) b.F64(d);
  b.F64(h.dRyougawaFukusenTomeDe);
  // Two passes over the same rows: the screen colour and width of all ten pens, then the print
  // values of all ten. Merging the loops would change the layout.
  for (const auto& p : s.pens) b.I32(p.aPenColor).I32(p.anPenWidth);
  for (const auto& p : s.pens) b.I32(p.aPrtPenColor).I32(p.anPrtPenWidth).F64(p.adPrtTenHankei);
  for (const auto& t : s.lineTypes) b.I32(t.alLType).I32(t.anTokushuSenUintDot).I32(t.anTokushuSenPich).I32(t.anPrtTokushuSenPich);
  for (const auto& t : s.randomLines) {
    b.I32(t.alLType).I32(t.anRandSenWide).I32(t.anTokushuSenPich).I32(t.anPrtRandSenWide).I32(t.anPrtTokushuSenPich);
  }
  for (const auto& t : s.lineTypes3) b.I32(t.alLType).I32(t.anTokushuSenUintDot).I32(t.anTokushuSenPich).I32(t.anPrtTokushuSenPich);
  b.I32(h.nDrawGamenTen).I32(h.nDrawPrtTen).I32(h.nBitMapFirstDraw).I32(h.nGyakuDraw).I32(h.nGyakuSearch);
  b.I32(h.nColorPrint).I32(h.nLayJunPrint).I32(h.nColJunPrint).I32(h.nPrtRenzoku).I32(h.nPrtKyoutsuuGray);
  // Stands in the place of nPrtDpi and nPrtDispOnlyNonDraw, which are compared after reading but
  // not written themselves.
  b.I32(s.printWord);
  if (v >= 223) {
    b.I32(h.lnDrawTime).I32(h.nEyeInit).I32(h.dEye_H_Ichi_1).I32(h.dEye_H_Ichi_2).I32(h.dEye_H_Ichi_3);
    b.F64(h.dEye_Z_Ichi_1).F64(h.dEye_Y_Ichi_1).F64(h.dEye_Z_Ichi_2).F64(h.dEye_Y_Ichi_2).F64(h.dEye_V_Ichi_3);
  }
  if (v >= 225) b.F64(h.dSenNagasaSnpou).F64(h.dBoxSunpouX).F64(h.dBoxSunpouY).F64(h.dEnHankeiSnpou);
  if (v >= 230) b.I32(h.nSolidNinniColor).I32(h.SolidColor);
  if (v >= 420) {
    // Split like the pens: the screen values of all 257 rows first, then for each row its name
    // followed by its print values.
    for (const auto& c : s.colorsEx) b.I32(c.aPenColor).I32(c.anPenWidth);
    for (int i = 0; i < 257; ++i) {
      const auto& c = s.colorsEx[i];
      // With the defaults only row 30 matches. Its name "C30" is written as FF FE FF 03 43 00 33
      // 00 30 00, where the short form would be 03 43 33 30.
      Str(c.astrUDColorName, i == s.unicodeColorName);
      b.I32(c.aPrtPenColor).I32(c.anPrtPenWidth).F64(c.adPrtTenHankei);
    }
    for (const auto& t : s.lineTypesEx) b.I32(t.alLType).I32(t.anTokushuSenUintDot).I32(t.anTokushuSenPich).I32(t.anPrtTokushuSenPich);
    for (const auto& t : s.lineTypesEx) {
      Str(t.astrUDLTypeName, false);
      b.I32(t.anUDLTypeSegment);
      // All ten pitches are written whatever anUDLTypeSegment says, so the count does not shorten
      // the record.
      for (int j = 1; j <= 10; ++j) b.F64(t.aadUDLTypePitch[j]);
    }
  }
  for (const auto& m : s.mojiTypes) b.F64(m.adMojiX).F64(m.adMojiY).F64(m.adMojiD).I32(m.anMojiCol);
  b.F64(h.dMojiSizeX).F64(h.dMojiSizeY).F64(h.dMojiKankaku);
  b.I32(h.nMojiColor).I32(h.nMojiShu).F64(h.dMojiSeiriGyouKan).F64(h.dMojiSeiriSuu).I32(h.nMojiKijunZureOn);
  b.F64(h.adMojiKijunZureX0).F64(h.adMojiKijunZureX1).F64(h.adMojiKijunZureX2);
  b.F64(h.adMojiKijunZureY0).F64(h.adMojiKijunZureY1).F64(h.adMojiKijunZureY2);
  // Equal to bytes.size() as returned. It stays useful when a test appends data, since it marks
  // where the header stops.
  out.end = b.Size();
  out.bytes = b.Get();
  return out;
}

// Every field of the header record and the tables against the sample.
inline void ExpectDocumentHolds(const TJwwData& d, const THeaderSample& s, const std::string& where) {
  SCOPED_TRACE(where);
  const TEntJwwHeader& a = d.Enthd;
  const TEntJwwHeader& e = s.h;
// Needs the locals a and e, and puts the field name into the failure message. EXPECT_EQ does not
// stop the function, so one run shows all header fields that differ.
#define VELTRANO_SAME(f) EXPECT_EQ(a.f, e.f) << #f
  VELTRANO_SAME(jwID); VELTRANO_SAME(jwVer); VELTRANO_SAME(strMemo); VELTRANO_SAME(nZumen); VELTRANO_SAME(nWriteGLay);
  VELTRANO_SAME(lnSunpou1); VELTRANO_SAME(lnSunpou2); VELTRANO_SAME(lnSunpou3); VELTRANO_SAME(lnSunpou4);
  // bSenHaba100 is not set by MakeHeaderSample and has no value in the section, so its default is
  // expected back.
  VELTRANO_SAME(lnSunpou5); VELTRANO_SAME(nMaxDrawWid); VELTRANO_SAME(bSenHaba100); VELTRANO_SAME(nMaxDrawWidBak);
  VELTRANO_SAME(DPPrtGenten_x); VELTRANO_SAME(DPPrtGenten_y); VELTRANO_SAME(dPrtBairitsu); VELTRANO_SAME(nPrtSet);
  VELTRANO_SAME(nMemoriMode); VELTRANO_SAME(dMemoriHyoujiMin); VELTRANO_SAME(dMemoriX); VELTRANO_SAME(dMemoriY);
  VELTRANO_SAME(DpMemoriKjTen_x); VELTRANO_SAME(DpMemoriKjTen_y); VELTRANO_SAME(dKageLevel); VELTRANO_SAME(dKageIdo);
  VELTRANO_SAME(nKage9_15JiFlg); VELTRANO_SAME(dKabeKageLevel); VELTRANO_SAME(dTenkuuZuLevel);
  VELTRANO_SAME(dTenkuuZuEnkoR); VELTRANO_SAME(nMMTani3D); VELTRANO_SAME(dBairitsu); VELTRANO_SAME(DPGenten_x);
  VELTRANO_SAME(DPGenten_y); VELTRANO_SAME(dHanniBairitsu); VELTRANO_SAME(DPHanniGenten_x);
  // The zoom fields are compared as whole arrays, so the unused slot 0 and the slots an older
  // version lacks must still hold their defaults.
  VELTRANO_SAME(DPHanniGenten_y); VELTRANO_SAME(dZoomJumpBairitsu); VELTRANO_SAME(DPZoomJumpGenten_x);
  VELTRANO_SAME(DPZoomJumpGenten_y); VELTRANO_SAME(nZoomJumpGLay); VELTRANO_SAME(dDm11); VELTRANO_SAME(dDm12);
  VELTRANO_SAME(dDm13); VELTRANO_SAME(lnDm1); VELTRANO_SAME(dDm21); VELTRANO_SAME(dDm22); VELTRANO_SAME(dMojiBG);
  VELTRANO_SAME(nMojiBG); VELTRANO_SAME(adFukusenSuuchi); VELTRANO_SAME(dRyougawaFukusenTomeDe);
  VELTRANO_SAME(nDrawGamenTen); VELTRANO_SAME(nDrawPrtTen); VELTRANO_SAME(nBitMapFirstDraw); VELTRANO_SAME(nGyakuDraw);
  VELTRANO_SAME(nGyakuSearch); VELTRANO_SAME(nColorPrint); VELTRANO_SAME(nLayJunPrint); VELTRANO_SAME(nColJunPrint);
  VELTRANO_SAME(nPrtRenzoku); VELTRANO_SAME(nPrtKyoutsuuGray); VELTRANO_SAME(nPrtDispOnlyNonDraw);
  VELTRANO_SAME(nPrtDpi); VELTRANO_SAME(lnDrawTime); VELTRANO_SAME(nEyeInit); VELTRANO_SAME(dEye_H_Ichi_1);
  VELTRANO_SAME(dEye_H_Ichi_2); VELTRANO_SAME(dEye_H_Ichi_3); VELTRANO_SAME(dEye_Z_Ichi_1);
  VELTRANO_SAME(dEye_Y_Ichi_1); VELTRANO_SAME(dEye_Z_Ichi_2); VELTRANO_SAME(dEye_Y_Ichi_2);
  VELTRANO_SAME(dEye_V_Ichi_3); VELTRANO_SAME(dSenNagasaSnpou); VELTRANO_SAME(dBoxSunpouX); VELTRANO_SAME(dBoxSunpouY);
  VELTRANO_SAME(dEnHankeiSnpou); VELTRANO_SAME(nSolidNinniColor); VELTRANO_SAME(SolidColor); VELTRANO_SAME(dMojiSizeX);
  VELTRANO_SAME(dMojiSizeY); VELTRANO_SAME(dMojiKankaku); VELTRANO_SAME(nMojiColor); VELTRANO_SAME(nMojiShu);
  VELTRANO_SAME(dMojiSeiriGyouKan); VELTRANO_SAME(dMojiSeiriSuu); VELTRANO_SAME(nMojiKijunZureOn);
  VELTRANO_SAME(adMojiKijunZureX0); VELTRANO_SAME(adMojiKijunZureX1); VELTRANO_SAME(adMojiKijunZureX2);
  VELTRANO_SAME(adMojiKijunZureY0); VELTRANO_SAME(adMojiKijunZureY1); VELTRANO_SAME(adMojiKijunZureY2);
  VELTRANO_SAME(n1); VELTRANO_SAME(n2);
#undef VELTRANO_SAME

// Uses the loop variable i as well as d and s, so it works only inside the loops below. The
// message gives table, row and field, such as EntLay[17].aanLay.
#define VELTRANO_SAME_ROW(table, sample, f) EXPECT_EQ(d.table[i].f, s.sample[i].f) << #table "[" << i << "]." #f
  // ASSERT_EQ returns from the function when the size is wrong, because the loop would index past
  // the end. The remaining tables then go unchecked, but the calling test runs on.
  ASSERT_EQ(d.EntLgrp.size(), 16u);
  for (std::size_t i = 0; i < 16; ++i) {
    VELTRANO_SAME_ROW(EntLgrp, groups, anGLay); VELTRANO_SAME_ROW(EntLgrp, groups, anWriteLay);
    VELTRANO_SAME_ROW(EntLgrp, groups, adScale); VELTRANO_SAME_ROW(EntLgrp, groups, anGLayProtect);
    VELTRANO_SAME_ROW(EntLgrp, groups, aStrGLayName);
  }
  ASSERT_EQ(d.EntLay.size(), 256u);
  for (std::size_t i = 0; i < 256; ++i) {
    VELTRANO_SAME_ROW(EntLay, layers, aanLay); VELTRANO_SAME_ROW(EntLay, layers, aanLayProtect);
    VELTRANO_SAME_ROW(EntLay, layers, aStrLayName);
  }
  ASSERT_EQ(d.EntCol.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    VELTRANO_SAME_ROW(EntCol, pens, aPenColor); VELTRANO_SAME_ROW(EntCol, pens, anPenWidth);
    VELTRANO_SAME_ROW(EntCol, pens, aPrtPenColor); VELTRANO_SAME_ROW(EntCol, pens, anPrtPenWidth);
    VELTRANO_SAME_ROW(EntCol, pens, adPrtTenHankei);
  }
  ASSERT_EQ(d.EntLtp1.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    VELTRANO_SAME_ROW(EntLtp1, lineTypes, alLType); VELTRANO_SAME_ROW(EntLtp1, lineTypes, anTokushuSenUintDot);
    VELTRANO_SAME_ROW(EntLtp1, lineTypes, anTokushuSenPich); VELTRANO_SAME_ROW(EntLtp1, lineTypes, anPrtTokushuSenPich);
  }
  ASSERT_EQ(d.EntLtp2.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    VELTRANO_SAME_ROW(EntLtp2, randomLines, alLType); VELTRANO_SAME_ROW(EntLtp2, randomLines, anRandSenWide);
    VELTRANO_SAME_ROW(EntLtp2, randomLines, anTokushuSenPich); VELTRANO_SAME_ROW(EntLtp2, randomLines, anPrtRandSenWide);
    VELTRANO_SAME_ROW(EntLtp2, randomLines, anPrtTokushuSenPich);
  }
  ASSERT_EQ(d.EntLtp3.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    VELTRANO_SAME_ROW(EntLtp3, lineTypes3, alLType); VELTRANO_SAME_ROW(EntLtp3, lineTypes3, anTokushuSenUintDot);
    VELTRANO_SAME_ROW(EntLtp3, lineTypes3, anTokushuSenPich); VELTRANO_SAME_ROW(EntLtp3, lineTypes3, anPrtTokushuSenPich);
  }
  // The full size is required for every version. Below 420 the rows are compared with the defaults
  // of the sample.
  ASSERT_EQ(d.EntColS.size(), 257u);
  for (std::size_t i = 0; i < 257; ++i) {
    VELTRANO_SAME_ROW(EntColS, colorsEx, aPenColor); VELTRANO_SAME_ROW(EntColS, colorsEx, anPenWidth);
    VELTRANO_SAME_ROW(EntColS, colorsEx, astrUDColorName); VELTRANO_SAME_ROW(EntColS, colorsEx, aPrtPenColor);
    VELTRANO_SAME_ROW(EntColS, colorsEx, anPrtPenWidth); VELTRANO_SAME_ROW(EntColS, colorsEx, adPrtTenHankei);
  }
  ASSERT_EQ(d.EntLtpS.size(), 33u);
  for (std::size_t i = 0; i < 33; ++i) {
    VELTRANO_SAME_ROW(EntLtpS, lineTypesEx, alLType); VELTRANO_SAME_ROW(EntLtpS, lineTypesEx, anTokushuSenUintDot);
    VELTRANO_SAME_ROW(EntLtpS, lineTypesEx, anTokushuSenPich); VELTRANO_SAME_ROW(EntLtpS, lineTypesEx, anPrtTokushuSenPich);
    VELTRANO_SAME_ROW(EntLtpS, lineTypesEx, astrUDLTypeName); VELTRANO_SAME_ROW(EntLtpS, lineTypesEx, anUDLTypeSegment);
    VELTRANO_SAME_ROW(EntLtpS, lineTypesEx, aadUDLTypePitch);
  }
  ASSERT_EQ(d.EntMoj.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    VELTRANO_SAME_ROW(EntMoj, mojiTypes, adMojiX); VELTRANO_SAME_ROW(EntMoj, mojiTypes, adMojiY);
    VELTRANO_SAME_ROW(EntMoj, mojiTypes, adMojiD); VELTRANO_SAME_ROW(EntMoj, mojiTypes, anMojiCol);
  }
#undef VELTRANO_SAME_ROW
}

}  // namespace veltrano::testkit
