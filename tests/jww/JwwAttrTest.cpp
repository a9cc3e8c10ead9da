// The attribute record: its two on-disk forms and what writing does to its codes.
#include <gtest/gtest.h>

#include "JwwEntityBytes.h"
#include "jww/JwwUnit.h"

namespace veltrano {
namespace {

using testkit::TAttrVals;
using testkit::TByteBuilder;

// Writes one attribute and returns its bytes. The writer is static and is given version and kind,
// so no document is needed. The tests compare the result with AttrBytes, which lays the expected
// values out through the test kit instead of the code under test.
TBytes WriteAttr(std::int32_t version, std::int32_t kind, const TEntJwwAttr& att) {
  TMemorySink sink;
  TBinaryWriter out(sink);
  TJwwData::WriteEntityAttr(out, version, kind, att);
  out.Flush();
  return sink.bytes;
}

// Any translation or clamping a test expects must already be in the values passed here.
TBytes AttrBytes(std::int32_t version, const TAttrVals& a) {
  TByteBuilder b;
  testkit::PutAttr(b, version, a);
  return b.Get();
}

TEST(JwwAttr, ReadsBothFormsAndWritesThemBack) {
  // The bytes within the wider fields differ, so swapped bytes or mixed-up fields show in the
  // checks below.
  const TAttrVals vals{0x01020304, 5, 0x0708, 0x090A, 3, 12, 0xBEEF};
  // 350 and 351 are the two sides of the change in form: the pen width is stored from 351 on.
  for (std::int32_t version : {300, 350, 351, 600}) {
    SCOPED_TRACE(version);
    TByteBuilder b;
    testkit::PutAttr(b, version, vals);
    b.U8(0x77);  // whatever follows must stay unread
    TJwwData doc;
    doc.Enthd.jwVer = version;
    TBinaryReader in(b.Get());
    TEntJwwAttr att;
    // A leftover value that the reader must replace, with 0 when the record has no width.
    att.nPenWidth = 999;
    ASSERT_TRUE(doc.ReadEntityAttr(in, att));
    const bool wide = version >= 351;
    // 4 bytes of group, 1 of style and five 16-bit fields make 15. Without the width it is 13.
    EXPECT_EQ(in.Position(), wide ? 15u : 13u);
    EXPECT_EQ(att.lGroup, 0x01020304u);
    EXPECT_EQ(att.nPenStyle, 5);
    EXPECT_EQ(att.nPenColor, 0x0708);
    EXPECT_EQ(att.nPenWidth, wide ? 0x090A : 0);
    EXPECT_EQ(att.nLayer, 3);
    EXPECT_EQ(att.nGLayer, 12);
    EXPECT_EQ(att.sFlg, 0xBEEF);
    // Kind 7 keeps every code, so the bytes come back as they were.
    EXPECT_EQ(WriteAttr(version, 7, att), AttrBytes(version, vals));
  }
}

TEST(JwwAttr, ReadAtTheEndOfTheDataReportsItAndKeepsZeros) {
  TJwwData doc;
  doc.Enthd.jwVer = 600;
  // Enough for the group and the style only. The data ends before the colour.
  const TBytes bytes{1, 0, 0, 0, 9};
  TBinaryReader in(bytes);
  TEntJwwAttr att;
  // Must come back as 0: fields that were not reached do not keep what the caller had in them.
  att.nLayer = 7;
  EXPECT_FALSE(doc.ReadEntityAttr(in, att));
  EXPECT_EQ(att.lGroup, 1u);
  EXPECT_EQ(att.nPenStyle, 9);
  EXPECT_EQ(att.nLayer, 0);
}

TEST(JwwAttr, CopyTakesAllSevenFields) {
  TEntJwwAttr a;
  a.lGroup = 1, a.nPenStyle = 2, a.nPenColor = 3, a.nPenWidth = 4, a.nLayer = 5, a.nGLayer = 6, a.sFlg = 7;
  TEntJwwAttr b;
  TJwwData::CopyEntityAttr(a, b);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

// Line types 31..45 and colours 101..116 below version 420, as the basic codes.
TEST(JwwAttr, ExtendedCodesTranslateBelow420) {
  // Entry i belongs to line type 31 + i here and to colour 101 + i in the next table, so type 44
  // becomes 17 and colour 116 becomes 2.
  const std::uint8_t styles[] = {1, 4, 3, 6, 8, 8, 2, 5, 7, 6, 6, 8, 8, 17, 17};
  const std::uint16_t colors[] = {2, 8, 3, 6, 4, 5, 1, 2, 5, 8, 4, 3, 6, 5, 2, 2};
  for (int i = 0; i < 15; ++i) {
    TAttrVals in{0, static_cast<std::uint8_t>(31 + i), 1};
    TEntJwwAttr att;
    att.nPenStyle = in.style;
    att.nPenColor = 1;
    // Kinds 1 and 2 translate line types. Text, kind 4, does not and falls back to 1, as the case
    // table further down shows.
    for (std::int32_t kind : {1, 2}) {
      TAttrVals expected = in;
      expected.style = styles[i];
      EXPECT_EQ(WriteAttr(419, kind, att), AttrBytes(419, expected)) << "style " << 31 + i << " kind " << kind;
      EXPECT_EQ(WriteAttr(420, kind, att), AttrBytes(420, in)) << "style " << 31 + i << " kind " << kind;
    }
  }
  for (int i = 0; i < 16; ++i) {
    TEntJwwAttr att;
    att.nPenStyle = 1;
    att.nPenColor = static_cast<std::uint16_t>(101 + i);
    // Colours are translated for kinds 1 to 6, whereas 7 and 8 carry their codes unchanged.
    for (std::int32_t kind = 1; kind <= 6; ++kind) {
      EXPECT_EQ(WriteAttr(350, kind, att), AttrBytes(350, {0, 1, colors[i]})) << "colour " << 101 + i << " kind " << kind;
    }
  }
}

// The values stand in the order group, line type, colour, width, layer, layer group, flags, and
// trailing ones may be left off.
struct TAttrCase {
  const char* what;
  std::int32_t kind;
  std::int32_t version;
  TAttrVals in;
  TAttrVals out;
};

TEST(JwwAttr, WriteTranslatesReplacesAndClamps) {
  // Translation comes before the range check: 44 at version 419 becomes 17, which a line may keep,
  // while 50 has no translation and falls back to 1. The accepted range depends on the kind, so
  // colour 10 stays for a solid but not for a line. Layers and layer groups above 15 become 0 even
  // for kinds 7 and 8, which keep their line types and colours. A width above 30000 becomes 0 too.
  const TAttrCase cases[] = {
      {"line type 44 below 420", 1, 350, {0, 44, 1}, {0, 17, 1}},
      {"line type 44 at 419", 1, 419, {0, 44, 1}, {0, 17, 1}},
      {"line type 44 from 420", 1, 420, {0, 44, 1}, {0, 44, 1}},
      {"line type 50 below 420", 1, 419, {0, 50, 1}, {0, 1, 1}},
      {"arc line type 10", 2, 600, {0, 10, 1}, {0, 1, 1}},
      {"arc line type 20", 2, 300, {0, 20, 1}, {0, 1, 1}},
      {"arc line type 62 from 420", 2, 420, {0, 62, 1}, {0, 62, 1}},
      {"arc line type 62 below 420", 2, 419, {0, 62, 1}, {0, 1, 1}},
      {"line type 0", 1, 600, {0, 0, 1}, {0, 1, 1}},
      {"line types 11..19 kept", 1, 600, {0, 19, 1}, {0, 19, 1}},
      {"text line type 0", 4, 600, {0, 0, 1}, {0, 1, 1}},
      {"text line type 10", 4, 600, {0, 10, 1}, {0, 1, 1}},
      {"text line type 9", 4, 600, {0, 9, 1}, {0, 9, 1}},
      {"text line type 31 not translated", 4, 419, {0, 31, 1}, {0, 1, 1}},
      {"point line type 100", 3, 600, {0, 100, 1}, {0, 100, 1}},
      {"point line type 100 below 420", 3, 300, {0, 100, 1}, {0, 100, 1}},
      {"point line type 2", 3, 600, {0, 2, 1}, {0, 1, 1}},
      {"dimension line type 200", 5, 600, {0, 200, 1}, {0, 200, 1}},
      {"dimension colour 200 below 420", 5, 419, {0, 1, 200}, {0, 1, 1}},
      {"dimension colour 200 from 420", 5, 420, {0, 1, 200}, {0, 1, 200}},
      {"solid colour 10", 6, 600, {0, 1, 10}, {0, 1, 10}},
      {"solid colour 10 below 420", 6, 300, {0, 1, 10}, {0, 1, 10}},
      {"solid colour 11", 6, 600, {0, 1, 11}, {0, 1, 1}},
      {"solid any line type", 6, 600, {0, 77, 1}, {0, 77, 1}},
      {"line colour 10", 1, 600, {0, 1, 10}, {0, 1, 1}},
      {"point colour 10", 3, 600, {0, 1, 10}, {0, 1, 1}},
      {"line colour 0", 1, 600, {0, 1, 0}, {0, 1, 1}},
      {"insert colour 10", 7, 600, {0, 1, 10}, {0, 1, 10}},
      {"insert colour 500", 7, 600, {0, 1, 500}, {0, 1, 500}},
      {"definition colour 500", 8, 600, {0, 1, 500}, {0, 1, 500}},
      {"insert codes not translated", 7, 300, {0, 50, 101}, {0, 50, 101}},
      {"definition codes not translated", 8, 300, {0, 44, 116}, {0, 44, 116}},
      {"line colour 116 below 420", 1, 419, {0, 1, 116}, {0, 1, 2}},
      {"line colour 117 below 420", 1, 419, {0, 1, 117}, {0, 1, 1}},
      {"line colour 356 below 420", 1, 419, {0, 1, 356}, {0, 1, 1}},
      {"line colour 356 from 420", 1, 420, {0, 1, 356}, {0, 1, 356}},
      {"line colour 357 from 420", 1, 600, {0, 1, 357}, {0, 1, 1}},
      {"line colour 357 below 420", 1, 300, {0, 1, 357}, {0, 1, 1}},
      {"insert colour 357", 7, 600, {0, 1, 357}, {0, 1, 357}},
      {"layer 16", 1, 600, {0, 1, 1, 0, 16, 3}, {0, 1, 1, 0, 0, 3}},
      {"layer 65535", 7, 600, {0, 1, 1, 0, 65535, 15}, {0, 1, 1, 0, 0, 15}},
      {"layer group 16", 8, 300, {0, 1, 1, 0, 15, 16}, {0, 1, 1, 0, 15, 0}},
      {"width 30001", 1, 600, {0, 1, 1, 30001}, {0, 1, 1, 0}},
      {"width 30000", 1, 600, {0, 1, 1, 30000}, {0, 1, 1, 30000}},
      {"group and flags carried", 2, 600, {0xFFFFFFFF, 1, 1, 7, 1, 1, 0xFFFF}, {0xFFFFFFFF, 1, 1, 7, 1, 1, 0xFFFF}},
  };
  for (const TAttrCase& c : cases) {
    TEntJwwAttr att;
    att.lGroup = c.in.group, att.nPenStyle = c.in.style, att.nPenColor = c.in.color, att.nPenWidth = c.in.width;
    att.nLayer = c.in.layer, att.nGLayer = c.in.glayer, att.sFlg = c.in.flags;
    // Replacement codes belong in the output only. The copy shows that the caller's attribute is
    // the same after writing.
    const TEntJwwAttr before = att;
    EXPECT_EQ(WriteAttr(c.version, c.kind, att), AttrBytes(c.version, c.out)) << c.what;
    EXPECT_EQ(std::memcmp(&before, &att, sizeof att), 0) << c.what;
  }
}

}  // namespace
}  // namespace veltrano
