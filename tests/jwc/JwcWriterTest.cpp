// Writing JWC drawings: the layout, the rebuilt header blocks, the
// normalisations, round trips, the limits of the text area and I/O faults.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "JwcFileBuilder.h"
#include "TestKit.h"
#include "jwc/JwcUnit.h"

namespace veltrano {
namespace {

using testkit::JwcFileBuilder;

// Copies n raw bytes into a string, so that fields with embedded NULs or Shift-JIS bytes can be
// compared whole. Neither this nor ValueAt checks its range: offset + n must lie inside the
// buffer, which is why tests check the file size or load result first.
std::string BytesAt(const TBytes& bytes, std::size_t offset, std::size_t n) {
  return std::string(bytes.begin() + offset, bytes.begin() + offset + n);
}

template <class T>
T ValueAt(const TBytes& bytes, std::size_t offset) {
  // Copied with memcpy because file fields are not aligned: the first pen word, for instance, sits
  // at the odd offset 1709. The value is read in the machine's own byte order.
  T v;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

// A header block as the writer must lay it out: the text, then spaces to 199, then a line feed.
std::string ExpectedBlock(const std::string& itemsWithNul) {
  // The items bring their own closing NUL, which counts towards the 199 bytes, so callers append
  // '\0' to the expected text before passing it in.
  std::string block = itemsWithNul.substr(0, 199);
  block.resize(199, ' ');
  return block + "\n";
}

// Gives each test a new temporary folder and an unloaded document. A test stores source bytes with
// Save, loads them into jwc, usually changes fields in memory, writes out.jwc and then checks
// either the raw bytes or a second document that reads the file back.
class JwcWriter : public ::testing::Test {
 protected:
  // Puts the bytes on disk as they are, without going through the writer under test, and returns
  // the path in the form FileIn takes.
  Text Save(const TBytes& bytes, const std::string& name = "src.jwc") {
    testkit::WriteFileBytes(dir.NativeFile(name), bytes);
    return dir.File(FromUtf8(name));
  }
  // Loads the bytes, writes them back and returns what was written.
  TBytes LoadAndWrite(const TBytes& source) {
    // EXPECT rather than ASSERT, because the fatal macros return without a value and cannot be
    // used in a function that returns one. After a failed load the write is therefore still tried,
    // and the test goes on with whatever out.jwc holds.
    EXPECT_TRUE(jwc.FileIn(Save(source))) << jwc.LastError() << " " << jwc.LastErrorDetail();
    EXPECT_TRUE(jwc.FileOut(dir.File(u"out.jwc"))) << jwc.LastError() << " " << jwc.LastErrorDetail();
    return testkit::ReadFileBytes(dir.NativeFile("out.jwc"));
  }
  testkit::TTempDir dir;
  TJwcData jwc;
};

// The 4725 bytes are the 800-byte header, the fixed tables up to 2421 where the records start, no
// records or texts, 256 layer names of 8 bytes (2048) and 16 group names of 16 bytes (256): 2421 +
// 2048 + 256 = 4725.
TEST_F(JwcWriter, EmptyDrawingIs4725BytesInTheFileLayout) {
  JwcFileBuilder b;
  b.comment1 = "memo one";
  const TBytes source = b.Build();
  const TBytes out = LoadAndWrite(source);
  ASSERT_EQ(out.size(), 4725u);

  // The header starts with NUL-padded fields: the identification in 40 bytes, then two memos of 32
  // bytes each. The filler from 104 to 199 is padded with spaces instead and ends in a line feed,
  // as the three number blocks at 200, 400 and 600 do.
  EXPECT_EQ(BytesAt(out, 0, 40), b.id + std::string(40 - b.id.size(), '\0'));
  EXPECT_EQ(BytesAt(out, 40, 32), "memo one" + std::string(24, '\0'));
  EXPECT_EQ(BytesAt(out, 72, 32), std::string(32, '\0'));
  EXPECT_EQ(BytesAt(out, 104, 96), std::string(95, ' ') + "\n");
  EXPECT_EQ(BytesAt(out, 200, 200),
            ExpectedBlock(std::string("0,0,0,0,0,1,1,1,1,1,0,3,2,1,0,0,5,10,0,0,0,0,0,0,0,5,5,0,0,0,420,0") + '\0'));
  EXPECT_EQ(BytesAt(out, 400, 200),
            ExpectedBlock(std::string("0,0,3,15,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,100,100,100,100,100,100,0,0,1") + '\0'));
  EXPECT_EQ(BytesAt(out, 600, 200),
            ExpectedBlock(std::string("6000:0000,6000:0000,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0") + '\0'));
  // Everything behind the header is the stored layout again, byte for byte.
  EXPECT_EQ(TBytes(out.begin() + 800, out.end()), TBytes(source.begin() + 800, source.end()));
}

// Floats take the shortest digits that read back as the same float: 0.1f becomes 0.1 and not
// 0.100000001, and 0.00005f becomes 5E-5, with no plus sign or padded exponent.
TEST_F(JwcWriter, HeaderNumbersInTheWritersForms) {
  JwcFileBuilder b;
  const TBytes source = b.Build();
  ASSERT_TRUE(jwc.FileIn(Save(source)));
  jwc.Enthd.wLayScale = 0.5f;
  jwc.Enthd.plotOrgX = 0.1f;
  jwc.Enthd.plotOrgY = -1234.5f;
  jwc.Enthd.lpitch1 = 0.00005f;
  jwc.Enthd.drawtime = -7;
  jwc.Enthd.lineCount = 99;  // the header's count is not what is written
  // The counts written come from the document, here zero lines, so the block still starts with 0
  // although the header field says 99.
  jwc.lineN = 0;
  ASSERT_TRUE(jwc.FileOut(dir.File(u"out.jwc")));
  const TBytes out = testkit::ReadFileBytes(dir.NativeFile("out.jwc"));
  EXPECT_EQ(BytesAt(out, 200, 200),
            ExpectedBlock(std::string("0,0,0,0,0,1,1,1,1,0.5,0,3,2,1,0.1,-1234.5,5E-5,10,"
                                      "-7,0,0,0,0,0,0,5,5,0,0,0,420,0") +
                          '\0'));
  // Has to be checked before the next step, because FileHeaderIn loads the file's header into this
  // same document.
  EXPECT_EQ(jwc.Enthd.lineCount, 99);  // writing leaves the header alone
  ASSERT_TRUE(jwc.FileHeaderIn(dir.File(u"out.jwc")));
  EXPECT_EQ(jwc.Enthd.plotOrgX, 0.1f);
  EXPECT_EQ(jwc.Enthd.lpitch1, 0.00005f);
  EXPECT_EQ(jwc.Enthd.drawtime, -7);
}

TEST_F(JwcWriter, DrawingOfEveryKindWritesItsSourceBackAndRoundTrips) {
  // This drawing holds lines, arcs, points and texts whose values are already in the form the
  // writer uses, so everything behind the header must come back byte for byte. The first 800 bytes
  // are left out of the comparison because the writer builds them anew from the loaded fields.
  const TBytes source = testkit::JwcDrawingOfEveryKind().Build();
  const TBytes out = LoadAndWrite(source);
  ASSERT_EQ(out.size(), source.size());
  EXPECT_EQ(TBytes(out.begin() + 800, out.end()), TBytes(source.begin() + 800, source.end()));

  TJwcData again;
  ASSERT_TRUE(again.FileIn(dir.File(u"out.jwc")));
  ASSERT_EQ(again.lineN, jwc.lineN);
  ASSERT_EQ(again.arcN, jwc.arcN);
  ASSERT_EQ(again.mojiN, jwc.mojiN);
  ASSERT_EQ(again.tenN, jwc.tenN);
  // Checked against a fixed number too: comparing only with jwc would also pass if both loads had
  // missed the value.
  EXPECT_EQ(again.Enthd.dataUnit, 2.0f);
  for (int i = 0; i < jwc.lineN; ++i) {
    const auto &a = jwc.EntLine[i], &b = again.EntLine[i];
    EXPECT_TRUE(a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.typ == b.typ && a.col == b.col &&
                a.lay == b.lay && a.flg1 == b.flg1 && a.flg2 == b.flg2 && a.flg3 == b.flg3)
        << i;
  }
  // Compares the first 12 bytes of each point bit by bit, so 0.0 and -0.0 would count as different
  // here, while the == comparisons of the other kinds treat them as equal.
  for (int i = 0; i < jwc.tenN; ++i) EXPECT_EQ(std::memcmp(&again.EntTen[i], &jwc.EntTen[i], 12), 0) << i;
  for (int i = 0; i < jwc.arcN; ++i) {
    const auto &a = jwc.EntArc[i], &b = again.EntArc[i];
    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.r == b.r && a.h == b.h && a.st == b.st && a.et == b.et &&
                a.tt == b.tt && a.typ == b.typ && a.col == b.col && a.lay == b.lay && a.flg1 == b.flg1 &&
                a.flg2 == b.flg2 && a.flg3 == b.flg3)
        << i;
  }
  for (int i = 0; i < jwc.mojiN; ++i) {
    const auto &a = jwc.EntMoji[i], &b = again.EntMoji[i];
    EXPECT_TRUE(a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.p == b.p && a.no == b.no &&
                a.lay == b.lay && a.flg1 == b.flg1 && a.flg2 == b.flg2 && a.s == b.s)
        << i;
  }
  // The tables from here on have a fixed number of entries, whatever the counts in the header say,
  // so they are compared in full: 101 points, 11 text types, 16 groups and 256 layers (16 for each
  // group).
  for (int i = 0; i < 101; ++i)
    EXPECT_TRUE(again.EntVten[i].x == jwc.EntVten[i].x && again.EntVten[i].y == jwc.EntVten[i].y &&
                again.EntVten[i].lay == jwc.EntVten[i].lay);
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(std::memcmp(&again.EntMjtp[i], &jwc.EntMjtp[i], sizeof(TEntJwcMojiType)), 0);
  for (int i = 0; i < 16; ++i)
    EXPECT_TRUE(again.EntLgrp[i].scale == jwc.EntLgrp[i].scale && again.EntLgrp[i].srchF == jwc.EntLgrp[i].srchF &&
                again.EntLgrp[i].dispF == jwc.EntLgrp[i].dispF && again.EntLgrp[i].w_lay == jwc.EntLgrp[i].w_lay &&
                again.EntLgrp[i].name == jwc.EntLgrp[i].name);
  for (int i = 0; i < 256; ++i)
    EXPECT_TRUE(again.EntLay[i].srchF == jwc.EntLay[i].srchF && again.EntLay[i].dispF == jwc.EntLay[i].dispF &&
                again.EntLay[i].name == jwc.EntLay[i].name);

  // Writing the reread drawing gives the same bytes again.
  ASSERT_TRUE(again.FileOut(dir.File(u"again.jwc")));
  // Writing must reach a stable form after one pass; otherwise a drawing would change a little
  // each time it is opened and saved.
  EXPECT_EQ(testkit::ReadFileBytes(dir.NativeFile("again.jwc")), out);
}

// Fills the three number blocks with mostly different values, so that two items swapped between
// reader and writer show up as unequal fields. The blocks hold 32, 28 and 22 items.
TEST_F(JwcWriter, HeaderFieldsRoundTrip) {
  JwcFileBuilder b;
  std::vector<std::string> b2(32), b3(28), b4(22);
  for (int i = 0; i < 32; ++i) b2[i] = std::to_string(i * 3 + 1);
  // The first four items stay 0 because the builder adds no records; other numbers here would
  // announce records that the file does not contain.
  for (int i = 0; i < 4; ++i) b2[i] = "0";
  b2[9] = "0.1", b2[11] = "9", b2[14] = "-2.75", b2[29] = "1E20", b2[30] = "0";
  for (int i = 0; i < 28; ++i) b3[i] = std::to_string(-i);
  b3[0] = "12.5", b3[27] = "0.3";
  for (int i = 0; i < 22; ++i) b4[i] = std::to_string(i * 7);
  // An address is written as segment:offset in hexadecimal and loaded as segment * 16 + offset, so
  // 6000:0008 becomes 0x60000 + 8 = 0x60008.
  b4[0] = "6000:0008", b4[1] = "6000:0008", b4[20] = "-3";
  b.block2 = testkit::JwcItems(b2);
  b.block3 = testkit::JwcItems(b3);
  b.block4 = testkit::JwcItems(b4);
  LoadAndWrite(b.Build());
  // The source gives this item as 0, yet 518 is loaded. The round trip is therefore measured
  // against the loaded header and not against the source text.
  EXPECT_EQ(jwc.Enthd.drawWidth, 518);
  TJwcData again;
  ASSERT_TRUE(again.FileHeaderIn(dir.File(u"out.jwc")));
  const auto &h = jwc.Enthd, &g = again.Enthd;
// Prints the field's name when a comparison fails. The argument is pasted behind h. and g., so
// indexed fields such as penWidth[i] work as well.
#define SAME(f) EXPECT_EQ(h.f, g.f) << #f
  SAME(vtenCount); SAME(curFno); SAME(curMfno); SAME(curMlcol); SAME(curMpcol); SAME(wLayScale); SAME(wLayNo);
  SAME(psize); SAME(lcol); SAME(ltyp); SAME(plotOrgX); SAME(plotOrgY); SAME(lpitch1); SAME(lpitch2); SAME(drawtime);
  for (int i = 0; i < 6; ++i) SAME(penWidth[i]);
  SAME(gridX); SAME(gridY); SAME(gridOrgX); SAME(gridOrgY); SAME(gridScale); SAME(drawWidth); SAME(flgPthin);
  SAME(mvDist); SAME(mtDist); SAME(arLen); SAME(arAng); SAME(locMR); SAME(flgMconma); SAME(flgMzeros);
  SAME(typLside); SAME(mvUnit); SAME(mvKeta); SAME(sOfsetXL); SAME(sOfsetXM); SAME(sOfsetXR); SAME(sOfsetYD);
  SAME(sOfsetYM); SAME(sOfsetYT); SAME(s1len); SAME(sOrgXm); SAME(sOrgYm); SAME(dlinDistB);
  for (int i = 0; i < 5; ++i) SAME(dlinDist[i]);
  SAME(svScrnOX); SAME(svScrnOY); SAME(svScrnScl); SAME(sBufAdr1); SAME(sBufAdr2);
  SAME(subZm0X); SAME(subZm0Y); SAME(subZm0S); SAME(subZm1X); SAME(subZm1Y); SAME(subZm1S); SAME(subZm2X);
  SAME(subZm2Y); SAME(subZm2S); SAME(subZm3X); SAME(subZm3Y); SAME(subZm3S); SAME(subZm4X); SAME(subZm4Y);
  SAME(subZm4S); SAME(hiIdo); SAME(hiHi); SAME(hiTaka); SAME(flgHok); SAME(flg25Dm); SAME(dataUnit);
  SAME(jwID); SAME(comment1); SAME(comment2); SAME(scaleF);
#undef SAME
  // Absolute values for a few items, since SAME would not notice a misreading that happens the
  // same way in both loads.
  EXPECT_EQ(g.gridScale, 1e20f);
  EXPECT_EQ(g.sBufAdr1, 0x60008);
  EXPECT_EQ(g.flgHok, -3);
}

// Of the values tried, colours 1, 3 and 6 stay while 0, 7, 9 and 255 become 1; line types 9, 11
// and 18 stay while 0, 10 and 19 become 1. Type 10 is refused although its neighbours 9 and 11 are
// valid, so a plain range check would not do.
TEST_F(JwcWriter, ColoursLineTypesAndPensAreNormalisedInTheFileOnly) {
  JwcFileBuilder b;
  for (auto [typ, col] : {std::pair{0, 0}, {10, 7}, {18, 6}, {19, 255}, {9, 1}, {11, 3}})
    b.lines.push_back({0, 0, 1, 1, static_cast<std::uint8_t>(typ), static_cast<std::uint8_t>(col), 0, 0, 0, 0});
  b.arcs.push_back({0, 0, 1, 0, 0, 0, 0, 10, 0});
  b.points.push_back({0, 0, 0, 9, 0, 0});
  // Entry 0 of the builder's text types is loaded as EntMjtp[1]. Its first three words are set to
  // 0, 7 and 6 and must be written as 1, 1 and 6 from offset 1709 on.
  b.mojiTypes[0][0] = 0;
  b.mojiTypes[0][1] = 7;
  b.mojiTypes[0][2] = 6;
  const TBytes out = LoadAndWrite(b.Build());
  // Records follow each other without gaps: six lines of 22 bytes from 2421 put the arc at 2553,
  // and its 32 bytes put the point at 2585. Type and colour are bytes 16 and 17 of a line and 26
  // and 27 of an arc; the colour of a point is byte 9.
  const std::size_t lines = 2421, arcs = lines + 6 * 22, points = arcs + 32;
  const std::pair<int, int> expected[] = {{1, 1}, {1, 1}, {18, 6}, {1, 1}, {9, 1}, {11, 3}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(out[lines + 22 * i + 16], expected[i].first) << "line type " << i;
    EXPECT_EQ(out[lines + 22 * i + 17], expected[i].second) << "line colour " << i;
  }
  EXPECT_EQ(out[arcs + 26], 1);
  EXPECT_EQ(out[arcs + 27], 1);
  EXPECT_EQ(out[points + 9], 1);
  EXPECT_EQ(ValueAt<std::uint16_t>(out, 1709), 1);
  EXPECT_EQ(ValueAt<std::uint16_t>(out, 1711), 1);
  EXPECT_EQ(ValueAt<std::uint16_t>(out, 1713), 6);
  // The document keeps what it held.
  EXPECT_EQ(jwc.EntLine[1].typ, 10);
  EXPECT_EQ(jwc.EntLine[1].col, 7);
  EXPECT_EQ(jwc.EntTen[0].col, 9);
  EXPECT_EQ(jwc.EntMjtp[1].penNo, 7);
}

// Texts are written as they stand, control characters too; only a bound image's mark loses
// its temporary folder part.
TEST_F(JwcWriter, BoundImageMarkAndControlCharactersInTexts) {
  JwcFileBuilder b;
  b.adr1 = "6000:0008";
  // Each stored "x" takes two bytes with its NUL, so the texts start at offsets 8, 10, 12, 14 and
  // 16. The first offset must match the buffer address 6000:0008 for the reader to find them.
  for (int i = 0; i < 5; ++i) b.AddText("x").offset = static_cast<std::uint16_t>(8 + 2 * i);
  const TBytes source = b.Build();
  ASSERT_TRUE(jwc.FileIn(Save(source)));
  // The folder part goes only where the text begins with the mark: the first two texts lose
  // %temp%, while the third has an "a" in front and the fourth has no mark at all, so both keep
  // it.
  jwc.EntMoji[0].s = u"^@BM%temp%";
  jwc.EntMoji[1].s = u"^@BM%temp%pic.bmp,100,50";
  jwc.EntMoji[2].s = u"a^@BM%temp%";
  jwc.EntMoji[3].s = u"A\r\nB%temp%";
  jwc.EntMoji[4].s = u"あ";
  ASSERT_TRUE(jwc.FileOut(dir.File(u"out.jwc")));
  const TBytes out = testkit::ReadFileBytes(dir.NativeFile("out.jwc"));

  // The expected text area, each text closed by a NUL. The NULs are added as single characters
  // because one inside a literal would end the string there. The last text is one full-width
  // character, two bytes in Shift-JIS. In all the area takes 5 + 19 + 12 + 11 + 3 = 50 bytes.
  const std::string area = std::string("^@BM") + '\0' + "^@BMpic.bmp,100,50" + '\0' + "a^@BM%temp%" + '\0' +
                           "A\r\nB%temp%" + '\0' + "\x82\xa0" + '\0';
  const std::size_t records = 2421;
  // The area follows the five 24-byte text records directly, at 2421 + 120 = 2541, and the layer
  // and group names come after it.
  const std::size_t areaStart = records + 5 * 24;
  EXPECT_EQ(BytesAt(out, areaStart, area.size()), area);
  EXPECT_EQ(out.size(), areaStart + area.size() + 2048 + 256);
  // Offsets follow the rebuilt area from the remainder of sBufAdr1, all in its segment.
  std::size_t offset = 8;
  for (int i = 0; i < 5; ++i) {
    // Bytes 16 and 18 of a text record hold its offset and segment. The five offsets come out as
    // 8, 13, 32, 44 and 55: each is the previous one plus the text's bytes and its NUL.
    EXPECT_EQ(ValueAt<std::uint16_t>(out, records + 24 * i + 16), offset) << i;
    EXPECT_EQ(ValueAt<std::uint16_t>(out, records + 24 * i + 18), 0x6000) << i;
    offset = area.find('\0', offset - 8) + 1 + 8;
  }
  char adr2[16];
  // The second address is the end of the area: 8 + 50 = 58, written as 6000:003A. The save also
  // stores it in the document's own header, as checked below.
  std::snprintf(adr2, sizeof adr2, "6000:%04X", static_cast<unsigned>(8 + area.size()));
  EXPECT_EQ(BytesAt(out, 600, 20), std::string("6000:0008,") + adr2 + ",");
  EXPECT_EQ(jwc.Enthd.sBufAdr2, 0x60008 + static_cast<int>(area.size()));
  EXPECT_EQ(jwc.EntMoji[0].s, u"^@BM");  // the document holds the written form
  EXPECT_EQ(jwc.EntMoji[3].s, u"A\r\nB%temp%");

  TJwcData again;
  ASSERT_TRUE(again.FileIn(dir.File(u"out.jwc")));
  EXPECT_EQ(again.EntMoji[1].s, u"^@BMpic.bmp,100,50");
  EXPECT_EQ(again.EntMoji[4].s, u"あ");
}

// Names are cut by their Shift-JIS bytes and not by characters: 8 bytes for a layer, 16 for a
// group, 32 for a memo. A character that would not fit whole is dropped and its place filled with
// NUL, since half of it would read back as something else.
TEST_F(JwcWriter, NamesInFixedFieldsWithoutSplitCharacters) {
  const TBytes source = JwcFileBuilder().Build();
  ASSERT_TRUE(jwc.FileIn(Save(source)));
  jwc.EntLay[0].name = u"あいうえお";            // five full-width characters
  jwc.EntLay[1].name = u"Aあいうえ";             // the last one would be split
  jwc.EntLay[2].name = u"a\tb";
  jwc.EntLgrp[0].name = u"0123456789ABCDEF";     // sixteen half-width characters
  jwc.EntLgrp[1].name = u"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁ";  // half-width katakana, one byte each
  jwc.Enthd.comment1 = Text(17, u'漢');
  ASSERT_TRUE(jwc.FileOut(dir.File(u"out.jwc")));
  const TBytes out = testkit::ReadFileBytes(dir.NativeFile("out.jwc"));
  // Counted from the end of the file, where the names stand whatever records come before: the last
  // 256 bytes are the groups, the 2048 before them the layers.
  const std::size_t layers = out.size() - 2304, groups = out.size() - 256;
  EXPECT_EQ(BytesAt(out, layers, 8), "\x82\xa0\x82\xa2\x82\xa4\x82\xa6");
  // "A" and four full-width characters need 1 + 8 = 9 bytes. The last one would straddle the end
  // of the field, so 7 bytes are used and one NUL follows.
  EXPECT_EQ(BytesAt(out, layers + 8, 8), std::string("A\x82\xa0\x82\xa2\x82\xa4") + '\0');
  EXPECT_EQ(BytesAt(out, layers + 16, 8), std::string("ab") + std::string(6, '\0'));
  // A name that fills its field has no closing NUL, so a reader must stop at the field's length.
  EXPECT_EQ(BytesAt(out, groups, 16), "0123456789ABCDEF");
  EXPECT_EQ(BytesAt(out, groups + 16, 16), "\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba\xbb\xbc\xbd\xbe\xbf\xc0");
  EXPECT_EQ(BytesAt(out, 40 + 30, 2), "\x8a\xbf");  // 16th 漢 fills the memo field
  // The tab is removed from the document as well as from the file, whereas a name that is merely
  // too long is cut in the file only.
  EXPECT_EQ(jwc.EntLay[2].name, u"ab");
  EXPECT_EQ(jwc.EntLay[0].name, u"あいうえお");  // the document is not cut

  TJwcData again;
  ASSERT_TRUE(again.FileIn(dir.File(u"out.jwc")));
  EXPECT_EQ(again.EntLay[0].name, u"あいうえ");
  EXPECT_EQ(again.EntLay[1].name, u"Aあいう");
  EXPECT_EQ(again.EntLgrp[0].name, u"0123456789ABCDEF");
  EXPECT_EQ(again.EntLgrp[1].name, u"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀ");
  EXPECT_EQ(again.Enthd.comment1, Text(16, u'漢'));
}

TEST_F(JwcWriter, HeaderBlockTooLongForItsFieldFailsTheSave) {
  ASSERT_TRUE(jwc.FileIn(Save(JwcFileBuilder().Build())));
  auto& h = jwc.Enthd;
  // Ordinary values fit: the floats are written in their shortest form.
  h.mvDist = h.mtDist = h.arLen = h.arAng = 0.1f;
  h.sOfsetXL = h.sOfsetXM = h.sOfsetXR = h.sOfsetYD = h.sOfsetYM = h.sOfsetYT = 0.1f;
  h.dlinDistB = 123;
  h.svScrnScl = 2;
  ASSERT_TRUE(jwc.FileOut(dir.File(u"out.jwc")));
  TJwcData again;
  ASSERT_TRUE(again.FileHeaderIn(dir.File(u"out.jwc")));
  EXPECT_EQ(again.Enthd.sOfsetYT, 0.1f);
  EXPECT_EQ(again.Enthd.dlinDistB, 123);
  EXPECT_EQ(again.Enthd.svScrnScl, 2);

  // Values that need every digit would outgrow the 199 bytes; cutting the block would
  // read its last items back as other values, so the save is refused and nothing written.
  h.mvDist = h.mtDist = h.arLen = h.arAng = -1.23456791e-20f;
  // The ten long floats take about 15 bytes each with their commas and the four whole numbers
  // below 12 each. These 14 items alone nearly fill the 199 bytes, and the block has 14 more.
  h.sOfsetXL = h.sOfsetXM = h.sOfsetXR = h.sOfsetYD = h.sOfsetYM = h.sOfsetYT = -1.23456791e-20f;
  h.s1len = h.sOrgXm = h.sOrgYm = h.dlinDistB = -2000000000;
  EXPECT_FALSE(jwc.FileOut(dir.File(u"long.jwc")));
  EXPECT_NE(jwc.LastError().find("header block"), std::string::npos) << jwc.LastError();
  EXPECT_FALSE(testkit::NativeExists(dir.NativeFile("long.jwc")));
}

// Whole numbers of 15 digits and more take the exponent form, which keeps a block of
// such values within its 199 bytes.
TEST_F(JwcWriter, LargeWholeNumbersKeepTheBlockWithinItsField) {
  ASSERT_TRUE(jwc.FileIn(Save(JwcFileBuilder().Build())));
  auto& h = jwc.Enthd;
  // Written out in full, 1E14 has 15 digits, and 14 such items with their commas would take 224
  // bytes. In exponent form each takes 5 with its comma, 70 together.
  for (float* f : {&h.mvDist, &h.mtDist, &h.arLen, &h.arAng, &h.sOfsetXL, &h.sOfsetXM, &h.sOfsetXR, &h.sOfsetYD,
                   &h.sOfsetYM, &h.sOfsetYT, &h.dlinDistB, &h.svScrnOX, &h.svScrnOY, &h.svScrnScl})
    *f = 1e14f;
  ASSERT_TRUE(jwc.FileOut(dir.File(u"out.jwc"))) << jwc.LastError();
  EXPECT_EQ(BytesAt(testkit::ReadFileBytes(dir.NativeFile("out.jwc")), 400, 15), "1E14,1E14,1E14,");
  TJwcData again;
  ASSERT_TRUE(again.FileHeaderIn(dir.File(u"out.jwc")));
  EXPECT_EQ(again.Enthd.svScrnScl, 1e14f);
  EXPECT_EQ(again.Enthd.sOfsetYT, 1e14f);
}

// A header number beyond the float range loads as the largest float of its sign, which
// the writer can write and the reader read back: a second save gives the same bytes.
TEST_F(JwcWriter, HeaderNumbersBeyondTheFloatRangeRoundTrip) {
  // The drawing lies beside the corpus folder and may be absent, in which case the test is skipped
  // and not failed.
  const std::string found = testkit::CorpusDir() + "/../found/jwc-header-overflow.jwc";
  if (!testkit::NativeExists(found))
    GTEST_SKIP() << "regression drawing not found at " << found << " (expected ../shared/corpus/found)";
  ASSERT_TRUE(jwc.FileIn(Save(testkit::ReadFileBytes(found)))) << jwc.LastError();
  ASSERT_TRUE(jwc.FileOut(dir.File(u"out1.jwc"))) << jwc.LastError();
  const TBytes first = testkit::ReadFileBytes(dir.NativeFile("out1.jwc"));
  // Only the 800 header bytes are searched, because the letters could turn up by chance in the
  // binary records behind them.
  const std::string header(first.begin(), first.begin() + 800);
  EXPECT_EQ(header.find("INF"), std::string::npos);
  EXPECT_EQ(header.find("NAN"), std::string::npos);
  // The shortest form of the largest float, which reads back as exactly that float and so keeps
  // the second save equal to the first.
  EXPECT_NE(header.find("3.4028235E38"), std::string::npos);

  TJwcData again;
  ASSERT_TRUE(again.FileIn(dir.File(u"out1.jwc"))) << again.LastError();
  ASSERT_TRUE(again.FileOut(dir.File(u"out2.jwc"))) << again.LastError();
  EXPECT_SAME_BYTES(testkit::ReadFileBytes(dir.NativeFile("out2.jwc")), first);
}

TEST_F(JwcWriter, NonFiniteHeaderValuesAreWrittenAsTheReaderTakesThem) {
  ASSERT_TRUE(jwc.FileIn(Save(JwcFileBuilder().Build())));
  // Set in memory rather than loaded. Infinity has to come back as the largest float of its sign
  // and NaN as 0, so the block holds numbers the reader can parse.
  jwc.Enthd.gridX = std::numeric_limits<float>::infinity();
  jwc.Enthd.gridY = -std::numeric_limits<float>::infinity();
  jwc.Enthd.gridScale = std::numeric_limits<float>::quiet_NaN();
  ASSERT_TRUE(jwc.FileOut(dir.File(u"out.jwc"))) << jwc.LastError();
  TJwcData again;
  ASSERT_TRUE(again.FileHeaderIn(dir.File(u"out.jwc")));
  EXPECT_EQ(again.Enthd.gridX, std::numeric_limits<float>::max());
  EXPECT_EQ(again.Enthd.gridY, -std::numeric_limits<float>::max());
  EXPECT_EQ(again.Enthd.gridScale, 0.0f);
}

TEST_F(JwcWriter, WordGroupScalesRoundHalvesToEven) {
  JwcFileBuilder b;
  // This identification makes the reader clear scaleF, and group scales are then stored as 16-bit
  // words instead of 4-byte floats. With 16 groups the file is 16 * 2 = 32 bytes shorter.
  b.id = "jw_cad(c)data.......V2 ";
  ASSERT_TRUE(jwc.FileIn(Save(b.Build())));
  ASSERT_FALSE(jwc.Enthd.scaleF);
  const float scales[] = {2.5f, 3.5f, 2.4f, 0.5f, 1.5f, 65535.4f, 65536.0f, 70000.0f, -1.0f};
  // Halves go to the even neighbour (2.5 to 2, 3.5 to 4, 0.5 to 0), and then the low 16 bits are
  // kept: 65536 becomes 0, 70000 becomes 4464 and -1 becomes 65535.
  const std::uint16_t words[] = {2, 4, 2, 0, 2, 65535, 0, 70000 - 65536, 65535};
  for (int i = 0; i < 9; ++i) jwc.EntLgrp[i].scale = scales[i];
  ASSERT_TRUE(jwc.FileOut(dir.File(u"out.jwc")));
  const TBytes out = testkit::ReadFileBytes(dir.NativeFile("out.jwc"));
  EXPECT_EQ(out.size(), 4725u - 32u);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(ValueAt<std::uint16_t>(out, 1797 + 2 * i), words[i]) << scales[i];
}

TEST_F(JwcWriter, ArcValuesRoundHalvesToEven) {
  JwcFileBuilder b;
  b.arcs.resize(1);
  ASSERT_TRUE(jwc.FileIn(Save(b.Build())));
  auto& a = jwc.EntArc[0];
  // The height is stored as a word in units of 1/10000, so 0.25 becomes 2500. The three values
  // below are stored as 32-bit integers in units of 1/65536; dividing by a power of two is exact
  // in a float, so 2.5 and 3.5 reach the writer as true halves and round to 2 and 4.
  a.h = 0.25f;
  a.st = 2.5f / 65536.0f;
  a.et = 3.5f / 65536.0f;
  a.tt = -1.0f / 65536.0f;
  ASSERT_TRUE(jwc.FileOut(dir.File(u"out.jwc")));
  const TBytes out = testkit::ReadFileBytes(dir.NativeFile("out.jwc"));
  EXPECT_EQ(ValueAt<std::uint16_t>(out, 2421 + 12), 2500);
  EXPECT_EQ(ValueAt<std::int32_t>(out, 2421 + 14), 2);
  EXPECT_EQ(ValueAt<std::int32_t>(out, 2421 + 18), 4);
  EXPECT_EQ(ValueAt<std::int32_t>(out, 2421 + 22), -1);
}

// ---------------------------------------------------------------- layout limits

TEST_F(JwcWriter, TextsBeyondTheAddressableAreaFailTheSave) {
  ASSERT_TRUE(jwc.FileIn(Save(JwcFileBuilder().Build())));
  // The vector and its count have to be changed together; the writer refuses a count that goes
  // beyond the entries.
  jwc.EntMoji.resize(2);
  jwc.mojiN = 2;
  // 0xFFFF bytes including both NULs: the largest area one segment can address.
  jwc.EntMoji[0].s = Text(40000, u'a');
  // The texts take 40001 and 25534 bytes with their NULs, 65535 in all. The end address is then
  // 6000:FFFF, the last one that four hexadecimal digits can hold.
  jwc.EntMoji[1].s = Text(0xFFFF - 40000 - 2, u'b');
  ASSERT_TRUE(jwc.FileOut(dir.File(u"out.jwc"))) << jwc.LastError();
  EXPECT_EQ(BytesAt(testkit::ReadFileBytes(dir.NativeFile("out.jwc")), 600, 20), "6000:0000,6000:FFFF,");
  TJwcData again;
  ASSERT_TRUE(again.FileIn(dir.File(u"out.jwc")));
  EXPECT_EQ(again.EntMoji[1].s, jwc.EntMoji[1].s);

  jwc.EntMoji[1].s += u"b";  // one byte more
  EXPECT_FALSE(jwc.FileOut(dir.File(u"big.jwc")));
  EXPECT_EQ(jwc.LastError(), "Texts exceed the JWC text area");
  EXPECT_FALSE(testkit::NativeExists(dir.NativeFile("big.jwc")));

  // The same area from a start that is not on a segment boundary.
  jwc.EntMoji[1].s.pop_back();
  // The area is back to 65535 bytes, but from offset 1 it would end at 65536, which no longer fits
  // in an offset.
  jwc.Enthd.sBufAdr1 = 0x60001;
  EXPECT_FALSE(jwc.FileOut(dir.File(u"big.jwc")));
  EXPECT_EQ(jwc.LastError(), "Texts exceed the JWC text area");
  EXPECT_FALSE(testkit::NativeExists(dir.NativeFile("big.jwc")));
}

TEST_F(JwcWriter, AddressesBeyondFourHexDigitsMoveTheAreaToTheResetAddress) {
  JwcFileBuilder b;
  // FFFF:FFF0 stands for 0xFFFF0 + 0xFFF0 = 0x10FFE0. Divided by 16 again that gives segment
  // 10FFE, five digits where the field has four, so the writer starts the area at 6000:0000
  // instead.
  b.adr1 = "FFFF:FFF0";
  b.adr2 = "FFFF:FFF4";
  auto& text = b.AddText("abc");
  // The record has to carry the same far address as the buffer, or the reader would not find "abc"
  // at the start of the area.
  text.segment = 0xFFFF;
  text.offset = 0xFFF0;
  ASSERT_TRUE(jwc.FileIn(Save(b.Build())));
  ASSERT_EQ(jwc.Enthd.sBufAdr1, 0x10FFE0);
  ASSERT_EQ(jwc.EntMoji[0].s, u"abc");
  jwc.EntMoji[0].s = u"moved";
  ASSERT_TRUE(jwc.FileOut(dir.File(u"out.jwc"))) << jwc.LastError();
  EXPECT_EQ(BytesAt(testkit::ReadFileBytes(dir.NativeFile("out.jwc")), 600, 20), "6000:0000,6000:0006,");
  TJwcData again;
  ASSERT_TRUE(again.FileIn(dir.File(u"out.jwc")));
  EXPECT_EQ(again.EntMoji[0].s, u"moved");
  EXPECT_EQ(again.Enthd.sBufAdr1, 0x60000);
  // Saved again, the file stays the same.
  ASSERT_TRUE(again.FileOut(dir.File(u"out2.jwc")));
  EXPECT_EQ(testkit::ReadFileBytes(dir.NativeFile("out2.jwc")), testkit::ReadFileBytes(dir.NativeFile("out.jwc")));

  jwc.Enthd.sBufAdr1 = 0xFFFF0;  // the last segment that fits is kept
  EXPECT_TRUE(jwc.FileOut(dir.File(u"out.jwc")));
  EXPECT_EQ(BytesAt(testkit::ReadFileBytes(dir.NativeFile("out.jwc")), 600, 20), "FFFF:0000,FFFF:0006,");
}

TEST_F(JwcWriter, DocumentShorterThanItsCountsIsRefused) {
  EXPECT_FALSE(jwc.FileOut(dir.File(u"empty.jwc")));  // nothing loaded
  ASSERT_TRUE(jwc.FileIn(Save(JwcFileBuilder().Build())));
  // Claims one line while EntLine is empty. The save must notice this before it creates a file.
  jwc.lineN = 1;
  EXPECT_FALSE(jwc.FileOut(dir.File(u"out.jwc")));
  EXPECT_FALSE(testkit::NativeExists(dir.NativeFile("out.jwc")));
  EXPECT_FALSE(testkit::NativeExists(dir.NativeFile("empty.jwc")));
}

// ---------------------------------------------------------------- I/O faults

// The disk fills up at points of the file: the stream the save writes to fails, and the
// save says so. (Through a file: JwcWriterPosixTest.cpp.)
TEST_F(JwcWriter, FailedWritesStopAtTheFault) {
  ASSERT_TRUE(jwc.FileIn(Save(testkit::JwcDrawingOfEveryKind().Build())));
  // A complete save into memory gives the reference: its size sets the last fault point, and its
  // bytes are what each broken save must have begun with.
  TMemorySink whole;
  ASSERT_TRUE(jwc.FileOut(whole));
  const std::size_t size = whole.bytes.size();
  testkit::TTempDir target;
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{800}, std::size_t{4000},
                              std::size_t{4800}, size - 1}) {
    SCOPED_TRACE(n);
    // The sink takes n bytes and then fails. One failure in total means that the writer stops at
    // the first refused write and does not try the rest; the bytes kept must be exactly the first
    // n of a good save.
    testkit::TFailingSink sink(n);
    EXPECT_FALSE(jwc.FileOut(sink));
    EXPECT_EQ(jwc.LastError(), "File I/O Error");
    EXPECT_EQ(sink.failures, 1);
    EXPECT_SAME_BYTES(sink.bytes, TBytes(whole.bytes.begin(), whole.bytes.begin() + static_cast<long>(n)));
  }
  // After all the failed saves the same document still writes the full bytes, so a fault leaves
  // nothing behind in it.
  ASSERT_TRUE(jwc.FileOut(target.File(u"whole.jwc")));
  EXPECT_SAME_BYTES(testkit::ReadFileBytes(target.NativeFile("whole.jwc")), whole.bytes);
}

// The operations over an open source or sink do what those over a file do: the same
// document, the same bytes, the same failures and details.
TEST_F(JwcWriter, StreamFormsMatchTheFileForms) {
  const TBytes drawing = testkit::JwcDrawingOfEveryKind().Build();
  TBytes wrong = drawing;
  // Changes one byte of the identification and leaves the rest of the drawing intact.
  wrong[0] ^= 0x20;
  const std::pair<const char*, TBytes> inputs[] = {
      {"whole", drawing},
      {"empty", {}},
      {"not a drawing", wrong},
      {"header blocks only", TBytes(drawing.begin(), drawing.begin() + 800)},
      {"cut in the records", TBytes(drawing.begin(), drawing.end() - 200)},
  };
  for (const auto& [name, bytes] : inputs) {
    SCOPED_TRACE(name);
    const Text path = Save(bytes, "in.jwc");
    TJwcData fromFile, fromStream;
    // Both results are passed as arguments, so both operations have finished before the error
    // texts and fields are compared. Failed loads are compared too, including the counts and the
    // identification they leave behind.
    const auto same = [&](bool byFile, bool byStream) {
      EXPECT_EQ(byFile, byStream);
      EXPECT_EQ(fromFile.LastError(), fromStream.LastError());
      EXPECT_EQ(fromFile.LastErrorDetail(), fromStream.LastErrorDetail());
      EXPECT_EQ(fromFile.Enthd.jwID, fromStream.Enthd.jwID);
      EXPECT_EQ(fromFile.lineN, fromStream.lineN);
      EXPECT_EQ(fromFile.mojiN, fromStream.mojiN);
    };
    {
      // Each operation gets a new source, so that it starts at the first byte as it does when it
      // opens the file itself.
      TMemorySource source(bytes);
      same(fromFile.FileCheck(path), fromStream.FileCheck(source));
    }
    {
      TMemorySource source(bytes);
      same(fromFile.FileHeaderIn(path), fromStream.FileHeaderIn(source));
    }
    TMemorySource source(bytes);
    const bool loaded = fromFile.FileIn(path);
    same(loaded, fromStream.FileIn(source));
    // Only the inputs that load are written back. The two saves start from documents loaded in
    // different ways, one to memory and one to a file, and must give the same bytes.
    if (!loaded) continue;
    TMemorySink sink;
    ASSERT_TRUE(fromStream.FileOut(sink));
    ASSERT_TRUE(fromFile.FileOut(dir.File(u"out.jwc")));
    EXPECT_SAME_BYTES(sink.bytes, testkit::ReadFileBytes(dir.NativeFile("out.jwc")));
  }
  // A document that cannot be written writes nothing, to a stream as to a file.
  TJwcData empty;
  TMemorySink refused;
  EXPECT_FALSE(empty.FileOut(refused));
  EXPECT_EQ(empty.LastError(), FailureText(TFailureKind::JwcNotLoaded));
  EXPECT_TRUE(refused.bytes.empty());
}

TEST_F(JwcWriter, MissingDestinationFolder) {
  ASSERT_TRUE(jwc.FileIn(Save(JwcFileBuilder().Build())));
  EXPECT_FALSE(jwc.FileOut(dir.File(u"no such folder/out.jwc")));
  EXPECT_EQ(jwc.LastError(), "File I/O Error");
  // The first save fails because the folder does not exist, this one because src.jwc is a file.
  // The folder listing then shows that neither attempt created a folder or left a partial file.
  EXPECT_FALSE(jwc.FileOut(dir.File(u"src.jwc/out.jwc")));  // a file where the folder should be
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"src.jwc"});
}

}  // namespace
}  // namespace veltrano
