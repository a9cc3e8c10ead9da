// Reading JWC drawings built byte by byte from the file layout.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "JwcFileBuilder.h"
#include "TestKit.h"
#include "jwc/JwcUnit.h"

namespace veltrano {
namespace {

using testkit::JwcFileBuilder;
using testkit::JwcItems;

// Builds JWC drawings byte by byte, saves them in a temporary folder and checks what TJwcData
// reads back. A test sets up a JwcFileBuilder, passes its bytes through Save() and hands the path
// to FileCheck, FileHeaderIn or FileIn; only the NamesIn test reads from memory. The tests go from
// single header items over the paper table to whole drawings and damaged ones. The one jwc of a
// test often takes several files in a row, so its checks also depend on a read leaving nothing
// behind from the one before.
class JwcReader : public ::testing::Test {
 protected:
  // Writes under the native path and returns the same file as Text for the reader. Loops save
  // under the default name again and again, so a path returned earlier then names the newest
  // bytes.
  Text Save(const TBytes& bytes, const std::string& name = "a.jwc") {
    testkit::WriteFileBytes(dir.NativeFile(name), bytes);
    return dir.File(FromUtf8(name));
  }
  testkit::TTempDir dir;
  TJwcData jwc;
};

// The same check runs on a fresh object, after a load followed by DataFree, and after a second
// DataFree on data already empty, so all three states must match.
TEST_F(JwcReader, ResetValuesAfterCreateAndDataInit) {
  const auto check = [](const TJwcData& d) {
    EXPECT_EQ(d.Enthd.psize, 3);
    EXPECT_EQ(d.Enthd.drawWidth, 518);
    // The reset unit is a plain 1, not the 420 / 518 that a file with paper 3 and width 518 would
    // give.
    EXPECT_EQ(d.Enthd.dataUnit, 1.0f);
    EXPECT_TRUE(d.Enthd.scaleF);
    // 393216 is 0x60000, the address that 6000:0000 stands for in a file.
    EXPECT_EQ(d.Enthd.sBufAdr1, 393216);
    EXPECT_EQ(d.Enthd.sBufAdr2, 393216);
    EXPECT_EQ(d.Enthd.curFno, 1);
    EXPECT_EQ(d.Enthd.lcol, 2);
    EXPECT_EQ(d.Enthd.gridX, 5.0f);
    EXPECT_EQ(d.Enthd.arAng, 15.0f);
    EXPECT_EQ(d.Enthd.dlinDist[4], 100.0f);
    EXPECT_EQ(d.lineN + d.arcN + d.mojiN + d.tenN, 0);
    EXPECT_TRUE(d.EntLay.empty() && d.EntLgrp.empty() && d.EntVten.empty() && d.EntLine.empty());
  };
  check(jwc);
  JwcFileBuilder b;
  b.lines.resize(2);
  // Differs from the reset value 3, and two lines are stored as well, so a DataFree that left the
  // header or the counts alone would fail the next check.
  b.psize = 8;
  ASSERT_TRUE(jwc.FileIn(Save(b.Build())));
  jwc.DataFree();
  check(jwc);
  jwc.DataFree();
  check(jwc);
}

TEST_F(JwcReader, FileCheckNeedsTheDrawingIdentification) {
  JwcFileBuilder b;
  EXPECT_TRUE(jwc.FileCheck(Save(b.Build())));
  // Shares the "jw_cad(c)" start with a drawing and differs only after it, so comparing that start
  // alone would not be enough.
  b.id = "jw_cad(c)sym........";
  EXPECT_FALSE(jwc.FileCheck(Save(b.Build())));
  // Six bytes, fewer than the identification itself: the answer is a plain false.
  EXPECT_FALSE(jwc.FileCheck(Save(TBytes{'j', 'w', '_', 'c', 'a', 'd'})));
  EXPECT_FALSE(jwc.FileCheck(dir.File(u"missing.jwc")));
  // The 20 identification characters are the whole file here. FileCheck accepts it, so its yes
  // does not promise that FileIn can read the drawing.
  EXPECT_TRUE(jwc.FileCheck(Save(testkit::TByteBuilder().Ascii("jw_cad(c)data.......").Get())));
}

// ---------------------------------------------------------------- header items

struct ItemCase {
  const char* what;
  std::string block2;
  // Integers and floats both come back as double, which holds 32-bit values of either kind
  // exactly, so one table with exact comparison serves them all.
  std::function<double(const TEntJwcHeader&)> field;
  double expected;
};

TEST_F(JwcReader, Block2ItemsConvertAsStored) {
  using H = TEntJwcHeader;
  const auto lineCount = [](const H& h) { return h.lineCount; };
  const auto arcCount = [](const H& h) { return h.arcCount; };
  // Items are found by position, counted from 0: 0 is lineCount, 1 arcCount, 9 wLayScale, 19 to 24
  // the six pen widths, 31 flgPthin. Spaces before a number are accepted, but anything after it
  // except a NUL makes it 0, so " 12" gives 12 and "12 " gives 0. The strings with "\0" pass their
  // length 5, because without it the literal would end at the NUL and lose ",7". A missing item
  // becomes 0, except drawWidth, which becomes 518.
  const std::vector<ItemCase> cases = {
      {"only the counts: the rest becomes 0", "3,0,0,0", [](const H& h) { return h.curFno; }, 0},
      {"only the counts: lineCount", "3,0,0,0", lineCount, 3},
      {"missing drawWidth becomes 518", "3,0,0,0", [](const H& h) { return h.drawWidth; }, 518},
      {"digits then a space count 0", "12 ,5", lineCount, 0},
      {"a space then digits count", " 12,5", lineCount, 12},
      {"digits then NUL count", std::string("12\0,7", 5), lineCount, 12},
      {"split goes on past a NUL", std::string("12\0,7", 5), arcCount, 7},
      {"letters count 0", "12a,5", lineCount, 0},
      {"empty item counts 0", ",5", lineCount, 0},
      {"hexadecimal integer", "$1F,5", lineCount, 31},
      {"float item", JwcItems({"0", "0", "0", "0", "0", "1", "1", "1", "1", "0.5"}),
       [](const H& h) { return h.wLayScale; }, 0.5},
      {"float rounded to 32 bits", JwcItems({"0", "0", "0", "0", "0", "1", "1", "1", "1", "0.1"}),
       [](const H& h) { return h.wLayScale; }, static_cast<double>(0.1f)},
      {"float with a trailing space counts 0", JwcItems({"0", "0", "0", "0", "0", "1", "1", "1", "1", "2.5 "}),
       [](const H& h) { return h.wLayScale; }, 0},
      {"float with exponent", JwcItems({"0", "0", "0", "0", "0", "1", "1", "1", "1", " 25E-1"}),
       [](const H& h) { return h.wLayScale; }, 2.5},
      {"last item followed by spaces without NUL counts 0",
       JwcItems({"0", "0", "0", "0", "0", "1", "1", "1", "1", "1", "0", "3", "2", "1", "0", "0", "5", "10", "0", "0",
                 "0", "0", "0", "0", "0", "5", "5", "0", "0", "0", "420", "7"}) +
           std::string(200, ' ').substr(0, 100) + "\n",
       [](const H& h) { return h.flgPthin; }, 0},
      {"last item followed by NUL counts",
       JwcItems({"0", "0", "0", "0", "0", "1", "1", "1", "1", "1", "0", "3", "2", "1", "0", "0", "5", "10", "0", "0",
                 "0", "0", "0", "0", "0", "5", "5", "0", "0", "0", "420", "7"}),
       [](const H& h) { return h.flgPthin; }, 7},
      {"extra items are ignored",
       JwcItems({"0", "0", "0", "0", "0", "1", "1", "1", "1", "1", "0", "3", "2", "1", "0", "0", "5", "10", "0", "0",
                 "0", "0", "0", "0", "0", "5", "5", "0", "0", "0", "420", "7", "99"}),
       [](const H& h) { return h.flgPthin; }, 7},
      {"penWidth 6 is item 24",
       JwcItems({"0", "0", "0", "0", "0", "1", "1", "1", "1", "1", "0", "3", "2", "1", "0", "0", "5", "10", "0", "1",
                 "2", "3", "4", "5", "6"}),
       [](const H& h) { return h.penWidth[5]; }, 6},
      {"a trailing comma ends the split", "4,", [](const H& h) { return h.drawWidth; }, 518},
  };
  for (const auto& c : cases) {
    // A new builder per case, but the same jwc: a value left from the case before would show up as
    // a wrong item.
    JwcFileBuilder b;
    b.block2 = c.block2;
    ASSERT_TRUE(jwc.FileHeaderIn(Save(b.Build()))) << c.what;
    EXPECT_EQ(c.field(jwc.Enthd), c.expected) << c.what;
    EXPECT_TRUE(jwc.Enthd.para.empty()) << c.what;
  }
}

TEST_F(JwcReader, Blocks3And4ItemsAndAddresses) {
  using H = TEntJwcHeader;
  struct Case {
    const char* what;
    // A case is about one of the two blocks and leaves the other as an empty string.
    std::string block3, block4;
    std::function<double(const H&)> field;
    double expected;
  };
  std::vector<std::string> b3(28, "0");
  // The other items stay "0", so a reader that is one position off gets 0 instead of the expected
  // value.
  b3[2] = "3.5", b3[9] = "4", b3[19] = "7", b3[24] = "55.25", b3[27] = "2";
  const std::string block3 = JwcItems(b3);
  std::vector<std::string> b4(22, "0");
  // Items 0 and 1 are segment:offset addresses in hexadecimal, joined as segment * 16 + offset:
  // 6000:0010 gives 0x60000 + 0x10 = 0x60010.
  b4[0] = "6000:0010", b4[1] = "6000:0020", b4[16] = "-1.5", b4[19] = "9", b4[21] = "3";
  const std::string block4 = JwcItems(b4);
  // The address cases show a fixed layout: four digits, one character of any kind, four digits. A
  // bad half counts 0 without spoiling the other, so 60G0:0010 gives 0x10. The "0x10" in 6000:0x10
  // is a bad offset, not a prefix. The sum is not cut to 20 bits: FFFF:FFFF gives 0x10FFEF.
  const std::vector<Case> cases = {
      {"arLen", block3, "", [](const H& h) { return h.arLen; }, 3.5},
      {"mvKeta", block3, "", [](const H& h) { return h.mvKeta; }, 4},
      {"dlinDistB", block3, "", [](const H& h) { return h.dlinDistB; }, 7},
      {"dlinDist 5", block3, "", [](const H& h) { return h.dlinDist[4]; }, 55.25},
      {"svScrnScl", block3, "", [](const H& h) { return h.svScrnScl; }, 2},
      {"sBufAdr1", "", block4, [](const H& h) { return h.sBufAdr1; }, 0x60010},
      {"sBufAdr2", "", block4, [](const H& h) { return h.sBufAdr2; }, 0x60020},
      {"subZm4S", "", block4, [](const H& h) { return h.subZm4S; }, -1.5},
      {"hiTaka", "", block4, [](const H& h) { return h.hiTaka; }, 9},
      {"flg25Dm", "", block4, [](const H& h) { return h.flg25Dm; }, 3},
      {"separator not examined", "", "6000-0010", [](const H& h) { return h.sBufAdr1; }, 0x60010},
      {"lower-case hexadecimal", "", "abcd:00ff", [](const H& h) { return h.sBufAdr1; }, 0xABCD0 + 0xFF},
      {"bad segment counts 0", "", "60G0:0010", [](const H& h) { return h.sBufAdr1; }, 0x10},
      {"bad offset counts 0", "", "6000:0x10", [](const H& h) { return h.sBufAdr1; }, 0x60000},
      {"missing offset counts 0", "", "6000", [](const H& h) { return h.sBufAdr1; }, 0x60000},
      {"short segment", "", "60", [](const H& h) { return h.sBufAdr1; }, 0x600},
      {"largest address", "", "FFFF:FFFF", [](const H& h) { return h.sBufAdr1; }, 0xFFFF0 + 0xFFFF},
  };
  for (const auto& c : cases) {
    JwcFileBuilder b;
    b.block3 = c.block3;
    b.block4 = c.block4;
    ASSERT_TRUE(jwc.FileHeaderIn(Save(b.Build()))) << c.what;
    EXPECT_EQ(c.field(jwc.Enthd), c.expected) << c.what;
  }
}

TEST_F(JwcReader, IdentificationAndMemo) {
  JwcFileBuilder b;
  // Fills all 40 characters, and the 23rd is an x, so scaleF must be false.
  b.id = std::string(40, 'x');
  // Shift-JIS bytes, two for each kana, which the reader turns into Unicode.
  b.comment1 = "\x82\xa0\x82\xa2 memo";  // あい memo
  b.comment2 = std::string(32, 'c');       // fills its field: no NUL
  ASSERT_TRUE(jwc.FileHeaderIn(Save(b.Build())));
  EXPECT_EQ(jwc.Enthd.jwID, Text(40, u'x'));
  EXPECT_EQ(jwc.Enthd.comment1, u"あい memo");
  EXPECT_EQ(jwc.Enthd.comment2, Text(32, u'c'));
  EXPECT_FALSE(jwc.Enthd.scaleF);
  // With 19 characters there is no 23rd one to look at; this must read as false too, not fail.
  b.id = "jw_cad(c)data......";  // shorter than 23 characters
  ASSERT_TRUE(jwc.FileHeaderIn(Save(b.Build())));
  EXPECT_FALSE(jwc.Enthd.scaleF);
}

// ---------------------------------------------------------------- paper sizes

TEST_F(JwcReader, DataUnitFromThePaperTable) {
  struct Case {
    std::int32_t psize, drawWidth;
    float paperLength;
  };
  // Each row is paper code, stored width and the paper length expected for it. The unit is length
  // / width: code 2 with width 297 gives 594 / 297 = 2. Codes 5, 6, 7, 15 and -1 take the stored
  // width itself as length, so their unit is 1 whatever the width.
  const Case cases[] = {{0, 1189, 1189}, {1, 841, 841},     {2, 297, 594},      {3, 420, 420},
                        {3, 518, 420},   {4, 100, 297},     {5, 333, 333},      {6, 518, 518},
                        {7, 12, 12},     {8, 1682, 1682},   {9, 1000, 2378},    {10, 3364, 3364},
                        {11, 4000, 4756}, {12, 518, 10000}, {13, 518, 50000},   {14, 518, 100000},
                        {15, 7, 7},      {-1, 900, 900},    {3, 0, 420}};
  for (const auto& c : cases) {
    JwcFileBuilder b;
    b.psize = c.psize;
    b.drawWidth = c.drawWidth;
    ASSERT_TRUE(jwc.FileHeaderIn(Save(b.Build())));
    // A stored width of 0 is replaced by 518 before the division, so the last row gives 420 / 518
    // and never divides by zero.
    const std::int32_t width = c.drawWidth == 0 ? 518 : c.drawWidth;
    EXPECT_EQ(jwc.Enthd.drawWidth, width);
    // The expected value is divided in float, as exact equality needs the same rounding as the
    // reader's.
    EXPECT_EQ(jwc.Enthd.dataUnit, c.paperLength / static_cast<float>(width))
        << "psize " << c.psize << " drawWidth " << c.drawWidth;
  }
  // The cases where one file unit is one millimetre.
  for (auto [psize, width] : {std::pair{3, 420}, {0, 1189}, {6, 518}}) {
    JwcFileBuilder b;
    b.psize = psize;
    b.drawWidth = width;
    ASSERT_TRUE(jwc.FileHeaderIn(Save(b.Build())));
    EXPECT_EQ(jwc.Enthd.dataUnit, 1.0f);
  }
}

// ---------------------------------------------------------------- whole drawings

TEST_F(JwcReader, DrawingOfEveryKind) {
  // The fixture drawing holds lines, an arc, texts and a point together, so a record read with the
  // wrong length shifts everything behind it and shows in the later checks.
  const JwcFileBuilder b = testkit::JwcDrawingOfEveryKind();
  ASSERT_TRUE(jwc.FileIn(Save(b.Build()))) << jwc.LastError() << " " << jwc.LastErrorDetail();
  // A plain drawing has unit 1; the 2 here lets SecondLoadStartsFromScratch notice a unit kept
  // from this load.
  EXPECT_EQ(jwc.Enthd.dataUnit, 2.0f);
  ASSERT_EQ(jwc.lineN, 2);
  ASSERT_EQ(jwc.arcN, 1);
  ASSERT_EQ(jwc.mojiN, 2);
  ASSERT_EQ(jwc.tenN, 1);
  // These four tables have fixed sizes, whatever the counts in the header; the 256 layers are 16
  // for each of the 16 groups.
  ASSERT_EQ(jwc.EntVten.size(), 101u);
  ASSERT_EQ(jwc.EntMjtp.size(), 12u);
  ASSERT_EQ(jwc.EntLgrp.size(), 16u);
  ASSERT_EQ(jwc.EntLay.size(), 256u);

  EXPECT_EQ(jwc.EntVten[100].x, 100.0f);
  EXPECT_EQ(jwc.EntVten[7].y, -14.0f);
  EXPECT_EQ(jwc.EntVten[99].lay, 99);
  EXPECT_EQ(jwc.EntMjtp[10].penNo, b.mojiTypes[0][10]);
  EXPECT_EQ(jwc.EntMjtp[10].width, 30);
  EXPECT_EQ(jwc.EntMjtp[10].height, 40);
  EXPECT_EQ(jwc.EntMjtp[10].dist, 10);
  EXPECT_EQ(jwc.EntMjtp[11].penNo, 0);
  EXPECT_EQ(jwc.EntLgrp[15].scale, 4.75f);
  EXPECT_EQ(jwc.EntLgrp[3].srchF, 3);
  EXPECT_EQ(jwc.EntLgrp[3].dispF, 19);
  EXPECT_EQ(jwc.EntLgrp[3].w_lay, 35);
  // Values above 127 such as 255 and 200 must come out positive: the bytes are unsigned.
  EXPECT_EQ(jwc.EntLay[0].srchF, 255);
  EXPECT_EQ(jwc.EntLay[200].dispF, 200);

  const auto& l = jwc.EntLine[0];
  EXPECT_EQ(l.x1, 2.0f);
  EXPECT_EQ(l.y1, 4.0f);
  EXPECT_EQ(l.x2, 6.0f);
  EXPECT_EQ(l.y2, 8.0f);
  // From typ to flg3 the expected values run from 5 to 10, so two swapped bytes cannot pass.
  EXPECT_EQ(l.typ, 5);
  EXPECT_EQ(l.col, 6);
  EXPECT_EQ(l.lay, 7);
  EXPECT_EQ(l.flg1, 8);
  EXPECT_EQ(l.flg2, 9);
  EXPECT_EQ(l.flg3, 10);
  EXPECT_EQ(jwc.EntLine[1].y2, 2e6f);
  // The highest layer index; read as a signed byte it would be -1 and could not index EntLay.
  EXPECT_EQ(jwc.EntLine[1].lay, 255);

  const auto& a = jwc.EntArc[0];
  EXPECT_EQ(a.x, 20.0f);
  EXPECT_EQ(a.y, 40.0f);
  EXPECT_EQ(a.r, 10.0f);
  EXPECT_EQ(a.h, 0.5f);
  EXPECT_EQ(a.st, 90.0f);
  EXPECT_EQ(a.et, -0.5f);
  EXPECT_EQ(a.tt, 360.0f);
  EXPECT_EQ(a.typ, 2);
  EXPECT_EQ(a.col, 4);
  EXPECT_EQ(a.lay, 1);
  EXPECT_EQ(a.flg3, 4);

  const auto& t = jwc.EntMoji[0];
  EXPECT_EQ(t.x1, 2.0f);
  EXPECT_EQ(t.y2, 8.0f);
  EXPECT_EQ(t.p, 0x60000);
  EXPECT_EQ(t.no, 3);
  EXPECT_EQ(t.lay, 4);
  EXPECT_EQ(t.flg1, 5);
  EXPECT_EQ(t.flg2, 6);
  EXPECT_EQ(t.s, u"ABC");
  // Four bytes behind the first text, since "ABC" and its NUL fill 0x60000 to 0x60003.
  EXPECT_EQ(jwc.EntMoji[1].p, 0x60004);
  EXPECT_EQ(jwc.EntMoji[1].x1, 14.0f);
  EXPECT_EQ(jwc.EntMoji[1].s, u"あい");

  const auto& p = jwc.EntTen[0];
  EXPECT_EQ(p.x, 6.0f);
  EXPECT_EQ(p.y, -8.0f);
  EXPECT_EQ(p.lay, 12);
  EXPECT_EQ(p.col, 5);
  EXPECT_EQ(p.flg1, 1);
  EXPECT_EQ(p.flg2, 2);

  // Names stand at the very end of the file, so the last layer and group names come out right only
  // if all records before them had the right length.
  EXPECT_EQ(jwc.EntLay[255].name, u"L255");
  EXPECT_EQ(jwc.EntLgrp[15].name, u"G15");
  EXPECT_EQ(jwc.LastError(), "");
}

TEST_F(JwcReader, WordGroupScalesMoveTheRecords) {
  // With 2-byte scales the line records begin at 2389 instead of 2421.
  for (const bool floats : {true, false}) {
    // The two identifications differ only in their 23rd character: f means 4-byte float scales, a
    // space 2-byte integers. For 16 groups that is 64 or 32 bytes, hence 2421 - 2389 = 32.
    JwcFileBuilder b;
    b.id = floats ? "jw_cad(c)data.......V2f" : "jw_cad(c)data.......V2 ";
    b.groupScales[0] = 3;
    // The largest 16-bit value, which a signed read would turn into -1; a float holds it exactly.
    b.groupScales[15] = 65535;
    b.lines.push_back({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const TBytes bytes = b.Build();
    float x1;
    // Confirms first that the builder put the record at this offset, so a later failure points at
    // the reader. The copy is needed because 2421 and 2389 are odd and a float cannot be read in
    // place there.
    std::memcpy(&x1, bytes.data() + (floats ? 2421 : 2389), 4);
    ASSERT_EQ(x1, 1.0f);
    ASSERT_TRUE(jwc.FileIn(Save(bytes)));
    EXPECT_EQ(jwc.Enthd.scaleF, floats);
    EXPECT_EQ(jwc.EntLgrp[0].scale, 3.0f);
    EXPECT_EQ(jwc.EntLgrp[15].scale, 65535.0f);
    EXPECT_EQ(jwc.EntLine[0].x1, 1.0f);
    EXPECT_EQ(jwc.EntLine[0].flg3, 10);
  }
}

TEST_F(JwcReader, TextAreaOfSizeZeroOrLessLeavesTextsEmpty) {
  // The area's size is the second address minus the first: against 6000:0000 the two values give 0
  // and -65536. Neither may be used as a length to read.
  for (const char* adr2 : {"6000:0000", "5000:0000"}) {
    JwcFileBuilder b;
    b.AddText("ABC");
    b.textArea.clear();  // nothing stored, as the size announces
    b.adr2 = adr2;
    // Points follow the text area in the file, so this one reads correctly only if the area took
    // no bytes.
    b.points.push_back({1, 1, 0, 1, 0, 0});
    ASSERT_TRUE(jwc.FileIn(Save(b.Build()))) << adr2;
    ASSERT_EQ(jwc.mojiN, 1);
    EXPECT_EQ(jwc.EntMoji[0].s, u"");
    EXPECT_EQ(jwc.EntTen[0].x, 1.0f);  // and nothing was consumed for the area
  }
}

TEST_F(JwcReader, TextAddressOutsideTheAreaReadsAsEmpty) {
  JwcFileBuilder b;
  b.AddText("AB");
  // "AB" and its NUL take offsets 0 to 2, so "CD" starts at 3.
  b.AddText("CD").offset = 3;
  b.AddText("EF").offset = 0xFFF0;                  // behind the area
  // One segment less is 16 bytes less. The string stands at offset 9, so its address falls 7 bytes
  // before the area, and the difference must not be used as an index.
  b.AddText("GH").segment = 0x5FFF;                 // before the area
  b.AddText("IJ");
  // Set after all five strings are stored: at three bytes each the area holds 15, so offset 15 is
  // the first one outside.
  b.texts.back().offset = static_cast<std::uint16_t>(b.textArea.size());  // right at its end
  ASSERT_TRUE(jwc.FileIn(Save(b.Build())));
  ASSERT_EQ(jwc.mojiN, 5);
  EXPECT_EQ(jwc.EntMoji[0].s, u"AB");
  EXPECT_EQ(jwc.EntMoji[1].s, u"CD");
  EXPECT_EQ(jwc.EntMoji[2].s, u"");
  EXPECT_EQ(jwc.EntMoji[3].s, u"");
  EXPECT_EQ(jwc.EntMoji[4].s, u"");
}

TEST_F(JwcReader, LastTextWithoutNulEndsAtTheArea) {
  JwcFileBuilder b;
  b.AddText("AB");
  // With no NUL left, only the end of the area can stop the string; a search for the NUL must not
  // run on behind it.
  b.textArea.pop_back();  // area "AB" without its NUL
  ASSERT_TRUE(jwc.FileIn(Save(b.Build())));
  EXPECT_EQ(jwc.EntMoji[0].s, u"AB");
}

// Texts are the drawing's own and keep every character; names lose their control characters.
TEST_F(JwcReader, TextsKeepControlCharactersNamesLoseThem) {
  JwcFileBuilder b;
  b.AddText("\x82\xa0\r\x82\xa2\t!");  // あ CR い TAB !
  b.layerNames[3] = "A\tB\x01";
  b.groupNames[2] = "\x1f" "Grp\n";
  // Eight characters leave no room for a NUL, so the field's width has to end the name.
  b.layerNames[4] = "12345678";                    // fills the field
  b.groupNames[5] = "\x82\xa0\x82\xa2\x82\xa4";    // あいう
  ASSERT_TRUE(jwc.FileIn(Save(b.Build())));
  EXPECT_EQ(jwc.EntMoji[0].s, u"あ\rい\t!");
  EXPECT_EQ(jwc.EntLay[3].name, u"AB");
  EXPECT_EQ(jwc.EntLgrp[2].name, u"Grp");
  EXPECT_EQ(jwc.EntLay[4].name, u"12345678");
  EXPECT_EQ(jwc.EntLgrp[5].name, u"あいう");
}

// A drawing that ends before what its header announces is damaged, wherever it ends: read
// with zeros for its missing bytes, it would convert with part of its data gone.
TEST_F(JwcReader, DrawingsCutShortAreRefusedWhereverTheyEnd) {
  JwcFileBuilder b = testkit::JwcDrawingOfEveryKind();
  const TBytes whole = b.Build();
  ASSERT_TRUE(jwc.FileIn(Save(whole)));
  // The sizes of what closes a file: 256 layer names of 8 bytes and 16 group names of 16, together
  // 2304, and before them 12 bytes for each point. Counting back from the end by these gives the
  // end of the text area.
  const std::size_t names = 256 * 8 + 16 * 16, points = 12 * b.points.size();
  const std::size_t areaEnd = whole.size() - names - points;
  // The cuts move from the end of the file to its front. Each one ends in another part, so no part
  // may fill up missing bytes by itself.
  const struct {
    const char* where;
    std::size_t size;
  } cuts[] = {
      {"last byte of the last group name", whole.size() - 1},
      {"inside the last group name", whole.size() - 15},
      {"before the group names", whole.size() - 16 * 16},
      {"inside the layer names", whole.size() - names + 3},
      {"inside the point records", areaEnd + 5},
      {"inside the text string area", areaEnd - 1},
      {"inside the tables", 1000},
  };
  for (const auto& c : cuts) {
    SCOPED_TRACE(c.where);
    // The same jwc has just read the whole drawing, so its old data must not make a cut one look
    // complete.
    EXPECT_FALSE(jwc.FileIn(Save(TBytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.size)))));
    EXPECT_EQ(jwc.LastError(), "File I/O Error");
    EXPECT_NE(jwc.LastErrorDetail(), "");
  }
}

TEST_F(JwcReader, ShortFiles) {
  JwcFileBuilder b;
  b.lines.resize(3);
  const TBytes whole = b.Build();
  const auto cut = [&](std::size_t size) { return TBytes(whole.begin(), whole.begin() + size); };

  ASSERT_TRUE(jwc.FileIn(Save(whole)));
  // Ending inside the last group name: the drawing fails, the header alone does not.
  EXPECT_FALSE(jwc.FileIn(Save(cut(whole.size() - 15))));
  EXPECT_EQ(jwc.LastError(), "File I/O Error");
  // The last group name is missing completely here, and FileHeaderIn does not notice, as it needs
  // only the header.
  EXPECT_TRUE(jwc.FileHeaderIn(Save(cut(whole.size() - 16))));
  // Each header block needs one byte.
  EXPECT_TRUE(jwc.FileHeaderIn(Save(cut(601))));
  // The count comes from the second block, which is complete; only the fourth is down to one byte.
  EXPECT_EQ(jwc.Enthd.lineCount, 3);
  EXPECT_FALSE(jwc.FileIn(Save(cut(601))));
  EXPECT_FALSE(jwc.FileHeaderIn(Save(cut(600))));
  EXPECT_FALSE(jwc.FileHeaderIn(Save(TBytes{})));
  // Ending inside the tables fails at the records or names behind them.
  EXPECT_FALSE(jwc.FileIn(Save(cut(1000))));
  EXPECT_FALSE(jwc.FileIn(dir.File(u"missing.jwc")));
  EXPECT_FALSE(jwc.FileHeaderIn(dir.File(u"missing.jwc")));
}

TEST_F(JwcReader, CountsBeyondTheFileFailWithoutAllocating) {
  // Each of the four counts is made too large in turn, and two are negative. Counts have to be
  // checked against the file before any array is sized: 2147483647 records would ask for
  // gigabytes, and -1 as an unsigned size for far more.
  for (const char* counts : {"2147483647,0,0,0", "0,2147483647,0,0", "0,0,2147483647,0", "0,0,0,2147483647",
                             "-1,0,0,0", "0,0,-5,0"}) {
    JwcFileBuilder b;
    b.lines.resize(3);
    b.block2 = counts;
    EXPECT_FALSE(jwc.FileIn(Save(b.Build()))) << counts;
    EXPECT_EQ(jwc.LastError(), "File I/O Error") << counts;
    EXPECT_TRUE(jwc.EntLine.empty()) << counts;
  }
  // One record more than stored is caught where the file runs out.
  JwcFileBuilder b;
  b.lines.resize(3);
  // The fourth record can still be filled from the bytes of the names behind the three stored
  // ones, so the shortage appears only when the names are read.
  b.block2 = "4,0,0,0";
  EXPECT_FALSE(jwc.FileIn(Save(b.Build())));
}

// The names check reads only the header and the names of a drawing. Wherever it answers, the
// whole read must agree; a drawing that ends early is left to the whole read.
TEST_F(JwcReader, NamesInAgreesWithTheWholeReadWhereverTheFileEnds) {
  std::vector<TBytes> drawings;
  drawings.push_back(testkit::JwcDrawingOfEveryKind().Build());
  for (const bool floats : {true, false}) {
    JwcFileBuilder b;
    b.id = floats ? "jw_cad(c)data.......V2f" : "jw_cad(c)data.......V2 ";
    b.lines.resize(3);
    b.AddText("AB");
    b.points.push_back({1, 1, 0, 1, 0, 0});
    b.layerNames[0] = "A\tB";
    b.layerNames[255] = "12345678";
    b.groupNames[15] = "\x82\xa0\x82\xa2";
    drawings.push_back(b.Build());
  }
  {
    JwcFileBuilder b;  // an area announced as empty
    b.AddText("ABC");
    b.textArea.clear();
    // Lies below the start of the area, so its size is negative. NamesIn has to treat that as 0,
    // as FileIn does, or it would look for the names in the wrong place.
    b.adr2 = "5000:0000";
    b.layerNames[7] = "X";
    drawings.push_back(b.Build());
  }
  for (const TBytes& whole : drawings) {
    // Tries each size in the first 600 bytes and the last 300, and steps by 37 between. The last
    // 300 cover all 256 bytes of group names and the end of the layer names. Single steps there
    // also make the loop reach whole.size() exactly, where a quick answer is required.
    for (std::size_t size = 0; size <= whole.size(); size += (size < 600 || size + 300 > whole.size()) ? 1 : 37) {
      const TBytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
      // One source for each read, so that both start at the first byte.
      TMemorySource forNames(part), forWhole(part);
      TJwcData names;
      const bool quick = names.NamesIn(forNames);
      const bool read = jwc.FileIn(forWhole);
      if (size == whole.size()) {
        ASSERT_TRUE(quick);
      }
      // A false from NamesIn is allowed for any cut file and ends the comparison; only a true
      // binds the whole read to succeed with the same names.
      if (!quick) continue;
      ASSERT_TRUE(read) << "cut at " << size;
      for (int i = 0; i < 256; ++i) ASSERT_EQ(names.EntLay[i].name, jwc.EntLay[i].name) << i;
      for (int g = 0; g < 16; ++g) ASSERT_EQ(names.EntLgrp[g].name, jwc.EntLgrp[g].name) << g;
    }
  }
  // Counts that the file cannot hold: no answer, nothing allocated for them.
  JwcFileBuilder b;
  b.block2 = "2147483647,0,0,0";
  const TBytes bytes = b.Build();
  TMemorySource source(bytes);
  EXPECT_FALSE(jwc.NamesIn(source));
  EXPECT_TRUE(jwc.EntLine.empty());
}

TEST_F(JwcReader, SecondLoadStartsFromScratch) {
  ASSERT_TRUE(jwc.FileIn(Save(testkit::JwcDrawingOfEveryKind().Build())));
  JwcFileBuilder plain;
  ASSERT_TRUE(jwc.FileIn(Save(plain.Build(), "b.jwc")));
  EXPECT_EQ(jwc.lineN + jwc.arcN + jwc.mojiN + jwc.tenN, 0);
  EXPECT_TRUE(jwc.EntLine.empty() && jwc.EntMoji.empty());
  EXPECT_EQ(jwc.Enthd.dataUnit, 1.0f);
  // After FileIn the layer table exists and its names are empty; after FileHeaderIn below, the
  // table itself is empty.
  EXPECT_EQ(jwc.EntLay[255].name, u"");
  ASSERT_TRUE(jwc.FileIn(Save(testkit::JwcDrawingOfEveryKind().Build())));
  // A header read must also drop the records and names of the drawing loaded before, or a new
  // header would stand over old data.
  ASSERT_TRUE(jwc.FileHeaderIn(Save(plain.Build(), "b.jwc")));
  EXPECT_TRUE(jwc.EntLay.empty() && jwc.EntLine.empty());
  EXPECT_EQ(jwc.lineN, 0);
}

}  // namespace
}  // namespace veltrano
