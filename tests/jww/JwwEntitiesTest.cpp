// The entity list: every record kind in the old and new forms, the repairs made on reading,
// class tags, large and hostile counts, cut files and the writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "JwwEntityBytes.h"
#include "jww/JwwUnit.h"

namespace veltrano {
namespace {

using namespace testkit;

// Builds an entity list the way the file lays it out, remembering where each entity ends.
struct TListBytes {
  // The version picks the record forms in the Put helpers and is kept apart from the archive's
  // schema number, which holds just its low 16 bits.
  std::int32_t version;
  TByteBuilder b;
  // Remembers which class names were already written, so the same call can give a full tag the
  // first time and a short reference later.
  TArchiveBytes arc;
  // Offsets from the start of the list, with the count included. In version 600 a first line ends
  // at 2 + 14 + 47 = 63.
  std::vector<std::size_t> ends;
  // The count is written up front and is not tied to the entities added afterwards. Tests use this
  // to announce more entities than they supply.
  TListBytes(std::int32_t v, std::uint32_t count) : version(v), arc(static_cast<std::uint16_t>(v)) { PutCount(b, count); }
  void Done() { ends.push_back(b.Size()); }
  // The tag has to come before the record, and Done must come last so that the stored offset
  // covers both. The other kinds follow the same order.
  TListBytes& Line(const TLineVals& e) { arc.Tag(b, "CDataSen"); PutLine(b, version, e); Done(); return *this; }
  TListBytes& Enko(const TEnkoVals& e) { arc.Tag(b, "CDataEnko"); PutEnko(b, version, e); Done(); return *this; }
  TListBytes& Ten(const TTenVals& e) { arc.Tag(b, "CDataTen"); PutTen(b, version, e); Done(); return *this; }
  TListBytes& Moji(const TMojiVals& e) { arc.Tag(b, "CDataMoji"); PutMoji(b, version, e); Done(); return *this; }
  TListBytes& Sunpo(const TSunpoVals& e) { arc.Tag(b, "CDataSunpou"); PutSunpo(b, version, e); Done(); return *this; }
  TListBytes& Solid(const TSolidVals& e) { arc.Tag(b, "CDataSolid"); PutSolid(b, version, e); Done(); return *this; }
  TListBytes& Block(const TBlockVals& e) { arc.Tag(b, "CDataBlock"); PutBlock(b, version, e); Done(); return *this; }
};

// Reads a list without a header section in front of it, so the version that selects the record
// forms has to be put into the document by hand. It is set after DataInit so that the
// initialisation cannot replace it. The position is handed back for failed reads too.
bool ReadList(TJwwData& doc, std::int32_t version, const TBytes& bytes, std::uint64_t* position = nullptr) {
  doc.DataInit();
  doc.Enthd.jwVer = version;
  TBinaryReader in(bytes);
  // Class and object indexes count from the start of a list, so each read begins with a new state.
  TJwwArchiveState state;
  const bool ok = doc.ReadEntityList(in, state);
  if (position) *position = in.Position();
  return ok;
}

// The target version is an argument of its own and need not equal doc.Enthd.jwVer. The state is
// handed back after writing so that a test can look at the indexes given out.
TBytes WriteList(const TJwwData& doc, std::int32_t version, TJwwArchiveState* stateOut = nullptr) {
  TMemorySink sink;
  TBinaryWriter out(sink);
  TJwwArchiveState state;
  doc.WriteEntityList(out, version, state);
  // The writer buffers its output, so the sink is complete only after the flush.
  out.Flush();
  if (stateOut) *stateOut = state;
  return sink.bytes;
}

// Pen width is stored from version 351 on. For older lists the expected width is 0, whatever the
// sample values say.
void ExpectAttr(const TEntJwwAttr& a, const TAttrVals& e, std::int32_t version) {
  EXPECT_EQ(a.lGroup, e.group);
  EXPECT_EQ(a.nPenStyle, e.style);
  EXPECT_EQ(a.nPenColor, e.color);
  EXPECT_EQ(a.nPenWidth, version >= 351 ? e.width : 0);
  EXPECT_EQ(a.nLayer, e.layer);
  EXPECT_EQ(a.nGLayer, e.glayer);
  EXPECT_EQ(a.sFlg, e.flags);
}
void ExpectLine(const TEntJwwLine& l, const TLineVals& e, std::int32_t v) {
  ExpectAttr(l.att, e.att, v);
  EXPECT_EQ(l.start_x, e.x1);
  EXPECT_EQ(l.start_y, e.y1);
  EXPECT_EQ(l.end_x, e.x2);
  EXPECT_EQ(l.end_y, e.y2);
}
// Code, angle and scale form a tail that is present only with line type 100. Without it the code
// and angle are 0, while the scale depends on where the point stands: callers pass 1.0 for a point
// of the list and 0.0 for one inside a dimension.
void ExpectTen(const TEntJwwTen& t, const TTenVals& e, std::int32_t v, double scaleWithoutTail) {
  ExpectAttr(t.att, e.att, v);
  EXPECT_EQ(t.start_x, e.x);
  EXPECT_EQ(t.start_y, e.y);
  EXPECT_EQ(t.bKariten, e.kariten);
  const bool tail = e.att.style == 100;
  EXPECT_EQ(t.nCode, tail ? e.code : 0u);
  EXPECT_EQ(t.radKaitenKaku, tail ? e.angle : 0.0);
  EXPECT_EQ(t.dBairitsu, tail ? e.scale : scaleWithoutTail);
}
// The sample strings are raw ANSI bytes, so they go through the same conversion as the reader's
// before they are compared.
void ExpectMoji(const TEntJwwMoji& m, const TMojiVals& e, std::int32_t v) {
  ExpectAttr(m.att, e.att, v);
  EXPECT_EQ(m.start_x, e.x1);
  EXPECT_EQ(m.start_y, e.y1);
  EXPECT_EQ(m.end_x, e.x2);
  EXPECT_EQ(m.end_y, e.y2);
  EXPECT_EQ(m.nMojiShu, e.shu);
  EXPECT_EQ(m.dSizeX, e.sizeX);
  EXPECT_EQ(m.dSizeY, e.sizeY);
  EXPECT_EQ(m.dKankaku, e.spacing);
  EXPECT_EQ(m.degKakudo, e.angle);
  EXPECT_EQ(m.strFontName, AnsiBytesToText(reinterpret_cast<const std::uint8_t*>(e.font.data()), e.font.size()));
  EXPECT_EQ(m.str, AnsiBytesToText(reinterpret_cast<const std::uint8_t*>(e.text.data()), e.text.size()));
}

// Derives the remaining fields from a seed so that mixed-up fields or entities show up as wrong
// values. Seed 1 gives 0x10001, 2, 1, 6 and 3 around the given style and colour. The first value
// needs more than 16 bits, which would expose a truncated read.
TAttrVals Att(std::uint8_t style, std::uint16_t color, std::uint16_t seed) {
  return {0x10000u + seed, style, color, static_cast<std::uint16_t>(seed + 1), static_cast<std::uint16_t>(seed % 16),
          static_cast<std::uint16_t>((seed + 5) % 16), static_cast<std::uint16_t>(seed * 3)};
}

// One entity of every kind (points and solids with and without their tails).
struct TSampleEntities {
  TLineVals line{Att(2, 3, 1), 1.5, -2.5, 3.25, 4.125};
  TEnkoVals enko{Att(11, 9, 2), 10, 20, 5, 0.5, 1.25, 0.125, 0.75, 1};
  TTenVals ten{Att(1, 4, 3), 7, 8, 1, 0, 0, 0};
  // Line type 100 gives this point its tail; the point above has type 1 and ends after its basic
  // fields.
  TTenVals tenTail{Att(100, 5, 4), 9, 10, 0, 42, 0.25, 2.5};
  TMojiVals moji{Att(3, 6, 5), 1, 2, 3, 4, 7, 2.5, 3.5, 0.5, 30, "MS Gothic", "Hello \x82\xa0"};
  // Each part has its own seed, 7 to 14, so parts read in the wrong order or given another part's
  // attribute are noticed. One of the four points has line type 100, which puts a tail in the
  // middle of the record.
  TSunpoVals sunpo{Att(4, 7, 6),
                   {Att(5, 8, 7), 0, 0, 100, 0},
                   {Att(6, 9, 8), 10, 1, 90, 1, 0, 2, 2, 0, 0, "Font", "100"},
                   1,
                   {Att(7, 1, 9), 0, 0, 0, -5},
                   {Att(8, 2, 10), 100, 0, 100, -5},
                   {Att(1, 3, 11), 0, 0, 1},
                   {Att(100, 4, 12), 100, 0, 0, 7, 0.5, 1.5},
                   {Att(1, 5, 13), 1, 1},
                   {Att(1, 6, 14), 2, 2}};
  TSolidVals solid{Att(1, 2, 15), {1, 2, 3, 4, 5, 6, 7, 8}, 0};
  // Pen colour 10 brings the extra colour value into the record; the solid above has pen colour 2
  // and goes without.
  TSolidVals solidColor{Att(1, 10, 16), {8, 7, 6, 5, 4, 3, 2, 1}, 0x00FF8040};
  TBlockVals block{Att(1, 1, 17), 50, 60, 2, 3, 0.5, 0};

  // Lays out nine different entities and then the first line again. That last line finds its class
  // already known, so the list also holds a short reference to a class named much earlier.
  TBytes List(std::int32_t v, std::vector<std::size_t>* ends = nullptr) const {
    TListBytes l(v, 10);
    l.Line(line).Enko(enko).Ten(ten).Ten(tenTail).Moji(moji).Sunpo(sunpo).Solid(solid).Solid(solidColor).Block(block);
    l.Line(line);
    if (ends) *ends = l.ends;
    return l.b.Get();
  }
};

class JwwEntityForms : public ::testing::TestWithParam<std::int32_t> {};

// Reads the ten sample entities, compares the fields with the values they were built from, then
// writes the document in the same version. Equal bytes at the end also cover class tags, order and
// tails, which the field checks do not see.
TEST_P(JwwEntityForms, EveryKindReadsAndWritesBackByteForByte) {
  const std::int32_t v = GetParam();
  const TSampleEntities s;
  const TBytes bytes = s.List(v);
  TJwwData doc;
  std::uint64_t pos = 0;
  ASSERT_TRUE(ReadList(doc, v, bytes, &pos)) << doc.LastErrorDetail();
  // The reader must stop exactly at the end of the last entity, as the block definitions follow
  // there in a real file.
  EXPECT_EQ(pos, bytes.size());

  EXPECT_EQ(doc.Enthd.n1, 10);
  ASSERT_EQ(doc.EntLineN, 2);
  ASSERT_EQ(doc.EntEnkoN, 1);
  ASSERT_EQ(doc.EntTenN, 2);
  ASSERT_EQ(doc.EntMojiN, 1);
  ASSERT_EQ(doc.EntSunpoN, 1);
  ASSERT_EQ(doc.EntSolidN, 2);
  ASSERT_EQ(doc.EntBlockN, 1);
  EXPECT_EQ(doc.EntLine.size(), 2u);
  EXPECT_EQ(doc.EntSolid.size(), 2u);
  // Each pair is the kind and the index within that kind's own array. {3, 1} is the second point,
  // and {1, 1} is the line that closes the list.
  const std::vector<std::pair<int, int>> order{{1, 0}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {5, 0}, {6, 0}, {6, 1}, {7, 0}, {1, 1}};
  ASSERT_EQ(doc.EntNo.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(doc.EntNo[i].EntType, order[i].first) << i;
    EXPECT_EQ(doc.EntNo[i].EntNo, order[i].second) << i;
  }

  ExpectLine(doc.EntLine[0], s.line, v);
  ExpectLine(doc.EntLine[1], s.line, v);
  const TEntJwwEnko& e = doc.EntEnko[0];
  ExpectAttr(e.att, s.enko.att, v);
  EXPECT_EQ(e.start_x, 10);
  EXPECT_EQ(e.start_y, 20);
  EXPECT_EQ(e.dHankei, 5);
  EXPECT_EQ(e.radKaishiKaku, 0.5);
  EXPECT_EQ(e.radEnkoKaku, 1.25);
  EXPECT_EQ(e.radKatamukiKaku, 0.125);
  EXPECT_EQ(e.dHenpeiRitsu, 0.75);
  EXPECT_EQ(e.bZenEnFlg, 1u);
  ExpectTen(doc.EntTen[0], s.ten, v, 1.0);
  ExpectTen(doc.EntTen[1], s.tenTail, v, 1.0);
  ExpectMoji(doc.EntMoji[0], s.moji, v);
  const TEntJwwSolid& so = doc.EntSolid[0];
  ExpectAttr(so.att, s.solid.att, v);
  EXPECT_EQ(so.start_x, 1);
  EXPECT_EQ(so.DPoint3_y, 8);
  EXPECT_EQ(so.Color, 0u);
  // The eight coordinates are stored as x, y pairs, so the fifth value of 8, 7, 6, 5, 4 is the x
  // of this point.
  EXPECT_EQ(doc.EntSolid[1].DPoint2_x, 4);
  EXPECT_EQ(doc.EntSolid[1].Color, 0x00FF8040u);
  const TEntJwwBlock& bl = doc.EntBlock[0];
  ExpectAttr(bl.att, s.block.att, v);
  EXPECT_EQ(bl.DPKijunTen_x, 50);
  EXPECT_EQ(bl.DPKijunTen_y, 60);
  EXPECT_EQ(bl.dBairitsuX, 2);
  EXPECT_EQ(bl.dBairitsuY, 3);
  EXPECT_EQ(bl.radKaitenKaku, 0.5);
  EXPECT_EQ(bl.nNumber, 0u);

  const TEntJwwSunpo& d = doc.EntSunpo[0];
  ExpectAttr(d.att, s.sunpo.att, v);
  ExpectLine(d.Sen, s.sunpo.sen, v);
  ExpectMoji(d.Moji, s.sunpo.moji, v);
  // From version 420 on a dimension stores its mode, two further lines and four points. Older
  // records end after the line and the text.
  if (v >= 420) {
    EXPECT_EQ(d.bSxfMode, 1);
    ExpectLine(d.Ho1, s.sunpo.ho1, v);
    ExpectLine(d.Ho2, s.sunpo.ho2, v);
    ExpectTen(d.Te1, s.sunpo.te1, v, 0.0);  // a dimension's points without tail have scale 0
    ExpectTen(d.Te2, s.sunpo.te2, v, 0.0);
    ExpectTen(d.Kt1, s.sunpo.kt1, v, 0.0);
    ExpectTen(d.Kt2, s.sunpo.kt2, v, 0.0);
  } else {
    // The parts take the dimension's own attribute; the points without their line type.
    EXPECT_EQ(d.bSxfMode, 0);
    // No coordinates are given here, so both lines are expected to run from 0,0 to 0,0.
    for (const TEntJwwLine* l : {&d.Ho1, &d.Ho2}) {
      ExpectLine(*l, {s.sunpo.att}, v);
    }
    TTenVals zeroPoint{s.sunpo.att};
    // With line type 0 the check expects no tail, even if the dimension's own line type were 100.
    zeroPoint.att.style = 0;
    for (const TEntJwwTen* t : {&d.Te1, &d.Te2, &d.Kt1, &d.Kt2}) ExpectTen(*t, zeroPoint, v, 0.0);
  }

  EXPECT_EQ(WriteList(doc, v), bytes);
}

// The pairs 350/351 and 419/420 stand on both sides of the two format changes, the added pen width
// and the added dimension parts.
INSTANTIATE_TEST_SUITE_P(Versions, JwwEntityForms, ::testing::Values(300, 350, 351, 419, 420, 600, 700));

TEST(JwwEntities, OldFormRecordsAreTwoBytesShorter) {
  // A line after its tag: 45 bytes up to 350, 47 after; a point without tail 33 / 35, with 53 / 55.
  for (std::int32_t v : {300, 600}) {
    // The two bytes are the pen width, which records up to version 350 do not have.
    const std::size_t gap = v >= 351 ? 0 : 2;
    TListBytes l(v, 3);
    l.Line({}).Ten({Att(1, 1, 0)}).Ten({Att(100, 1, 0)});
    // A new class tag takes 2 bytes each for marker, schema number and name length, then the name.
    // "CDataSen" and "CDataTen" both have 8 characters.
    const std::size_t tagNew = 6 + 8, tagTen = 6 + 8;
    EXPECT_EQ(l.ends[0] - 2 - tagNew, 47 - gap);
    EXPECT_EQ(l.ends[1] - l.ends[0] - tagTen, 35 - gap);
    // The second point refers to a known class, so its tag is 2 bytes. Its tail adds 20 bytes: a
    // 4-byte code and two doubles.
    EXPECT_EQ(l.ends[2] - l.ends[1] - 2, 55 - gap);
    TJwwData doc;
    ASSERT_TRUE(ReadList(doc, v, l.b.Get()));
    EXPECT_EQ(doc.EntTenN, 2);
  }
}

TEST(JwwEntities, EmptyList) {
  TJwwData doc;
  std::uint64_t pos = 0;
  // Two foreign bytes follow the zero count. The position check shows that they are left for the
  // next section.
  const TBytes bytes{0, 0, 0xAB, 0xCD};
  ASSERT_TRUE(ReadList(doc, 600, bytes, &pos));
  EXPECT_EQ(pos, 2u);
  EXPECT_EQ(doc.Enthd.n1, 0);
  EXPECT_TRUE(doc.EntNo.empty());
  EXPECT_EQ(doc.EntLineN, 0);
  EXPECT_EQ(WriteList(doc, 600), (TBytes{0, 0}));
}

// A width or height that is not finite becomes 3, and such a spacing becomes 0. Finite values
// stay, even -2.5 and 0. Each case is read as a text of its own and as the text inside a
// dimension, because both must get the same repairs.
TEST(JwwEntities, TextRepairsOnReading) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct {
    double sizeX, sizeY, spacing, angle;
    double wantX, wantY, wantSpacing;
  } cases[] = {
      {2, nan, 1, 0, 2, 3, 1},
      {-inf, inf, inf, 0, 3, 3, 0},
      {nan, 4, -inf, nan, 3, 4, 0},
      {-2.5, 0, nan, inf, -2.5, 0, 0},
  };
  for (const auto& c : cases) {
    TListBytes l(600, 2);
    TMojiVals m;
    m.att = Att(1, 1, 0);
    m.sizeX = c.sizeX, m.sizeY = c.sizeY, m.spacing = c.spacing, m.angle = c.angle;
    l.Moji(m);
    TSunpoVals d;
    d.moji = m;
    l.Sunpo(d);
    TJwwData doc;
    ASSERT_TRUE(ReadList(doc, 600, l.b.Get()));
    for (const TEntJwwMoji* t : {&doc.EntMoji[0], &doc.EntSunpo[0].Moji}) {
      EXPECT_EQ(t->dSizeX, c.wantX);
      EXPECT_EQ(t->dSizeY, c.wantY);
      EXPECT_EQ(t->dKankaku, c.wantSpacing);
      // The angle stays as read, NaN included.
      EXPECT_TRUE(std::memcmp(&t->degKakudo, &c.angle, 8) == 0 || (std::isnan(c.angle) && std::isnan(t->degKakudo)));
    }
  }
}

// The writer takes the absolute size and limits it to the range 1e-10 to 1e10: -2.5 is written as
// 2.5, 0 as 1e-10 and -5e12 as 1e10. The limits apply to the output, not to the document in
// memory.
TEST(JwwEntities, WriterClampsTextSizesWithoutChangingTheRecord) {
  struct {
    double size, written;
  } cases[] = {{-2.5, 2.5}, {0.0, 1e-10}, {5e12, 1e10}, {-5e12, 1e10}, {1e-11, 1e-10}, {1e10, 1e10}, {3.0, 3.0}};
  for (const auto& c : cases) {
    TJwwData doc;
    doc.Enthd.jwVer = 600;
    TEntJwwMoji m;
    m.att.nPenStyle = 1, m.att.nPenColor = 1;
    m.dSizeX = c.size;
    // Width and height get opposite signs, so each case tests both signs of the same size.
    m.dSizeY = -c.size;
    doc.EntMoji.push_back(m);
    doc.EntMojiN = 1;
    // The writer finds entities through this order list, so a text that is only in EntMoji and
    // counted in EntMojiN would not be written.
    doc.EntNo.push_back({4, 0});
    doc.Enthd.n1 = 1;
    const TBytes bytes = WriteList(doc, 600);
    // count 2, new class tag 6 + 9, then the record: sizes at offsets 51 and 59.
    double x = 0, y = 0;
    // Offset 51 is the 15-byte attribute, four doubles for the two points and the 4-byte text
    // type.
    std::memcpy(&x, bytes.data() + 2 + 15 + 51, 8);
    std::memcpy(&y, bytes.data() + 2 + 15 + 59, 8);
    EXPECT_EQ(x, c.written) << c.size;
    EXPECT_EQ(y, c.written) << c.size;
    EXPECT_EQ(doc.EntMoji[0].dSizeX, c.size);
  }
}

// Classes and objects share one running index that starts at 1. A new class takes a number and so
// does its object, while a repeated class takes one for the object alone. Two lines and an arc use
// 1 to 5, so the next free index is 6.
TEST(JwwEntities, ClassTagsAndRunningIndexOfTwoLinesAndAnArc) {
  TJwwData doc;
  doc.Enthd.jwVer = 600;
  TLineVals a{Att(1, 1, 1), 1, 2, 3, 4}, b{Att(2, 2, 2), 5, 6, 7, 8};
  TEnkoVals c{Att(1, 1, 3), 9, 9, 1};
  {
    TListBytes l(600, 3);
    l.Line(a).Line(b).Enko(c);
    ASSERT_TRUE(ReadList(doc, 600, l.b.Get()));
  }
  TByteBuilder want;
  want.U16(3);
  want.U16(0xFFFF).U16(600).U16(8).Ascii("CDataSen");  // class 1, line object 2
  PutLine(want, 600, a);
  // A short class reference is the class index with the top bit set, here index 1.
  want.U16(0x8001);  // line object 3
  PutLine(want, 600, b);
  want.U16(0xFFFF).U16(600).U16(9).Ascii("CDataEnko");  // class 4, arc object 5
  PutEnko(want, 600, c);
  TJwwArchiveState state;
  EXPECT_EQ(WriteList(doc, 600, &state), want.Get());
  EXPECT_EQ(state.RunningIndex, 6u);
  // ClassIndex is addressed by the kind number, 1 for lines and 2 for arcs, and holds the index at
  // which the class was introduced.
  EXPECT_EQ(state.ClassIndex[1], 1u);
  EXPECT_EQ(state.ClassIndex[2], 4u);
  // The schema number is the target version's low 16 bits.
  const TBytes at700 = WriteList(doc, 0x10002BC);
  EXPECT_EQ(at700[4], 0xBC);
  EXPECT_EQ(at700[5], 0x02);
}

TEST(JwwEntities, LongCountAndLongClassReferences) {
  // 40000 lines, then 30000 arcs: the arc class gets index 40002, referred to in the long form.
  const std::uint32_t lines = 40000, arcs = 30000;
  // 70000 does not fit in 16 bits, so the count is written as 0xFFFF followed by 32 bits.
  TListBytes l(600, lines + arcs);
  for (std::uint32_t i = 0; i < lines; ++i) l.Line({Att(1, 1, 0), double(i)});
  for (std::uint32_t i = 0; i < arcs; ++i) l.Enko({Att(1, 1, 0), double(i)});
  const TBytes& bytes = l.b.Get();
  ASSERT_EQ(l.arc.ClassIndex("CDataEnko"), 40002u);
  ASSERT_EQ(bytes[0], 0xFF);  // the count's long form
  ASSERT_EQ(bytes[1], 0xFF);
  TJwwData doc;
  ASSERT_TRUE(ReadList(doc, 600, bytes)) << doc.LastErrorDetail();
  EXPECT_EQ(doc.Enthd.n1, 70000);
  EXPECT_EQ(doc.EntLineN, 40000);
  EXPECT_EQ(doc.EntEnkoN, 30000);
  // The start x equals the loop counter, so this shows that no arc was lost or shifted on the way.
  EXPECT_EQ(doc.EntEnko[29999].start_x, 29999.0);
  EXPECT_EQ(doc.EntNo[69999].EntType, 2);
  EXPECT_EQ(doc.EntNo[69999].EntNo, 29999);
  EXPECT_EQ(WriteList(doc, 600), bytes);
}

TEST(JwwEntities, BadClassNamesFailTheList) {
  // The names differ from a known one by case, by an added letter or altogether, and then by
  // length up to the largest that the 16-bit length field can state.
  const std::string names[] = {"CDatasen", "CDataSenX", "CDataList", std::string(2047, 'A'), std::string(2048, 'A'),
                               std::string(65535, 'C')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    TListBytes l(600, 3);
    l.Line({Att(1, 1, 0), 1});
    l.b.U16(0xFFFF).U16(600).U16(static_cast<std::uint16_t>(name.size())).Ascii(name);
    // Two complete lines follow the bad tag, so there is enough data to go on and the failure has
    // to come from the name.
    PutLine(l.b, 600, {});
    PutLine(l.b, 600, {});
    TJwwData doc;
    EXPECT_FALSE(ReadList(doc, 600, l.b.Get()));
    EXPECT_EQ(doc.LastError(), "File I/O Error");
    EXPECT_FALSE(doc.LastErrorDetail().empty());
    EXPECT_EQ(doc.EntLineN, 1);  // what was read before stays
  }
}

TEST(JwwEntities, ClassReferencesThatMatchNothing) {
  // In the middle: nothing is read for the tag and nothing counted.
  {
    // The count covers the two real lines alone. The three references between them must not use it
    // up, or the second line would be missed.
    TListBytes l(600, 2);
    l.Line({Att(1, 1, 0), 1});
    l.b.U16(0x8063);         // index 99: no class
    l.b.U16(0x8000);         // index 0 is never given out
    // The long form of a reference: the marker 0x7FFF, then 32 bits with the top bit set and index
    // 99.
    l.b.U16(0x7FFF).U32(0x80000063);
    l.Line({Att(1, 1, 0), 2});
    TJwwData doc;
    ASSERT_TRUE(ReadList(doc, 600, l.b.Get()));
    EXPECT_EQ(doc.EntLineN, 2);
    EXPECT_EQ(doc.EntLine[1].start_x, 2.0);
  }
  // At the end of the data: the list ends there and the load fails.
  {
    TListBytes l(600, 3);
    l.Line({Att(1, 1, 0), 1});
    l.b.U16(0x8063);
    TJwwData doc;
    EXPECT_FALSE(ReadList(doc, 600, l.b.Get()));
    EXPECT_EQ(doc.LastError(), "File I/O Error");
    EXPECT_EQ(doc.EntLineN, 1);
    // The announced count of 3 is lowered to what was really read, so the document stays
    // consistent after the failure.
    EXPECT_EQ(doc.Enthd.n1, 1);
    ASSERT_EQ(doc.EntNo.size(), 1u);
  }
}

TEST(JwwEntities, CountsTheFileCannotHoldAllocateNothingLarge) {
  // The first value is just past 16 bits. The last two would be negative as signed 32-bit numbers.
  for (std::uint32_t count : {0x10000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(count);
    TListBytes l(600, count);
    l.Line({Att(1, 1, 0), 1}).Line({Att(1, 1, 0), 2});
    TJwwData doc;
    EXPECT_FALSE(ReadList(doc, 600, l.b.Get()));
    EXPECT_EQ(doc.LastError(), "File I/O Error");
    // Memory may grow with the entities actually read, here at most two, but must not be reserved
    // from the announced count.
    EXPECT_LE(doc.EntNo.capacity(), 16u);
    EXPECT_LE(doc.EntNo.size(), 2u);
  }
  TJwwData doc;
  // One byte is less than the shortest count, so the failure comes before the first entity.
  EXPECT_FALSE(ReadList(doc, 600, TBytes{0x05}));
  EXPECT_EQ(doc.LastError(), "File I/O Error");
}

// A cut anywhere inside the list keeps the entities that end before the cut.
TEST(JwwEntities, CutFilesKeepTheEntitiesBeforeTheCut) {
  const TSampleEntities s;
  for (std::int32_t v : {300, 600}) {
    std::vector<std::size_t> ends;
    const TBytes whole = s.List(v, &ends);
    // The kinds in the order in which List writes them.
    const std::vector<int> kinds{1, 2, 3, 3, 4, 5, 6, 6, 7, 1};
    // The full length is left out, so each read here must fail. Cuts 0 and 1 fall inside the count
    // itself.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
      SCOPED_TRACE(testing::Message() << "version " << v << " cut " << cut);
      const TBytes bytes(whole.begin(), whole.begin() + cut);
      TJwwData doc;
      ASSERT_FALSE(ReadList(doc, v, bytes));
      EXPECT_EQ(doc.LastError(), "File I/O Error");
      // An entity counts as kept if its last byte lies before the cut. In version 600 the first
      // line ends at 63: cut 62 keeps nothing, cut 63 keeps one.
      std::size_t kept = 0;
      while (kept < ends.size() && ends[kept] <= cut) ++kept;
      // The order list holds the entities kept, in file order.
      ASSERT_EQ(doc.EntNo.size(), kept);
      EXPECT_EQ(doc.Enthd.n1, static_cast<int>(kept));
      for (std::size_t i = 0; i < kept; ++i) EXPECT_EQ(doc.EntNo[i].EntType, kinds[i]) << i;
      // The counters must agree with the order list, so a half-read entity may not be counted in
      // its kind either.
      const int counted = doc.EntLineN + doc.EntEnkoN + doc.EntTenN + doc.EntMojiN + doc.EntSunpoN + doc.EntSolidN +
                          doc.EntBlockN;
      EXPECT_EQ(counted, static_cast<int>(kept));
      if (kept >= 1) ExpectLine(doc.EntLine[0], s.line, v);
      // The text is the fifth entity and the block below is the ninth, so they can be looked at
      // only from those numbers on.
      if (kept >= 5) ExpectMoji(doc.EntMoji[0], s.moji, v);
      if (kept >= 9) {
        EXPECT_EQ(doc.EntBlock[0].dBairitsuY, 3.0);
      }
      // What was kept writes out as a whole list of its own.
      TJwwData again;
      // This read succeeds only if the writer announces the kept entities and not the ten of the
      // original list.
      ASSERT_TRUE(ReadList(again, v, WriteList(doc, v)));
      EXPECT_EQ(again.Enthd.n1, static_cast<int>(kept));
    }
  }
}

TEST(JwwEntities, WriterSkipsEntriesThatNameNoEntity) {
  TJwwData doc;
  doc.Enthd.jwVer = 600;
  doc.EntLine.resize(2);
  doc.EntLineN = 1;  // the second element is beyond the counter
  doc.EntLine[0].start_x = 5;
  doc.EntLine[0].att.nPenStyle = doc.EntLine[0].att.nPenColor = 1;
  // In turn: kind 0, an index beyond the line counter, a negative index, an unknown kind, an arc
  // where there are none, the one valid line, and the same line past the announced count.
  doc.EntNo = {{0, 0}, {1, 1}, {1, -1}, {9, 0}, {2, 0}, {1, 0}, {1, 0}};
  doc.Enthd.n1 = 6;  // the last entry is beyond the announced count
  const TBytes bytes = WriteList(doc, 600);
  TJwwData back;
  // The written count must already leave out the skipped entries. With a count of 6 the read would
  // run into the end of the data and fail.
  ASSERT_TRUE(ReadList(back, 600, bytes));
  EXPECT_EQ(back.Enthd.n1, 1);
  EXPECT_EQ(back.EntLineN, 1);
  EXPECT_EQ(back.EntLine[0].start_x, 5.0);
}

TEST(JwwEntities, PointsAndSolidsWithoutTails) {
  TListBytes l(600, 2);
  // The builder is given tail values of 99 and 77, but line type 2 and pen colour 2 keep them out
  // of the bytes. The reader must then supply its defaults.
  l.Ten({Att(2, 1, 0), 1, 2, 1, 99, 99, 99}).Solid({Att(1, 2, 0), {}, 77});
  EXPECT_EQ(l.ends[0], 2u + 6 + 8 + 35);
  // "CDataSolid" has 10 characters; the record is a 15-byte attribute and eight doubles, 79 bytes.
  EXPECT_EQ(l.ends[1], l.ends[0] + 6 + 10 + 79);
  TJwwData doc;
  ASSERT_TRUE(ReadList(doc, 600, l.b.Get()));
  EXPECT_EQ(doc.EntTen[0].nCode, 0u);
  EXPECT_EQ(doc.EntTen[0].radKaitenKaku, 0.0);
  EXPECT_EQ(doc.EntTen[0].dBairitsu, 1.0);
  EXPECT_EQ(doc.EntSolid[0].Color, 0u);
  // A point of line type 2 is written as type 1, and so without tail.
  const TBytes out = WriteList(doc, 600);
  EXPECT_EQ(out.size(), l.b.Size());
  // Skips the count, the class tag and the 4-byte group to reach the line type.
  EXPECT_EQ(out[2 + 14 + 4], 1);
}

}  // namespace
}  // namespace veltrano
