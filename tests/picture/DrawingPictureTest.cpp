#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "JwcFileBuilder.h"
#include "JwwEntityBytes.h"
#include "JwwHeaderLayout.h"
#include "PictureKit.h"
#include "TestKit.h"
#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "picture/DrawingPicture.h"

using namespace veltrano;
using namespace veltrano::testkit;

namespace {

constexpr double kPi = std::numbers::pi;

// A JWW drawing whose entity list and block definitions `body` writes; every group at
// scale 1 and pen 2 screen-red, print-blue, so sizes and colours are easy to read.
// `header`, when given, changes the header sample before it is written.
using THeaderChange = std::function<void(THeaderSample&)>;
TDrawingPicture JwwDrawingPicture(const std::function<void(TByteBuilder&, TArchiveBytes&)>& body,
                                  std::int32_t v = 600, TPictureLimits limits = {}, const THeaderChange& header = {}) {
  THeaderSample sample = MakeHeaderSample(v);
  for (auto& g : sample.groups) g.adScale = 1;
  sample.pens[2].aPenColor = 0x0000FF;     // COLORREF: red
  sample.pens[2].aPrtPenColor = 0xFF0000;  // blue
  if (header) header(sample);
  TByteBuilder b;
  b.Bytes(BuildHeader(sample).bytes);
  TArchiveBytes arc(static_cast<std::uint16_t>(v));
  body(b, arc);
  if (v >= 700) b.I32(0);
  return JwwPictureOf(b.Get(), limits);
}

// The same, its primitives collected.
TCollectedPicture JwwPicture(const std::function<void(TByteBuilder&, TArchiveBytes&)>& body, std::int32_t v = 600,
                             TPictureLimits limits = {}, const THeaderChange& header = {}) {
  return Collect(JwwDrawingPicture(body, v, limits, header));
}

TAttrVals On(int group, int layer, std::uint16_t color = 2) {
  TAttrVals a;
  a.glayer = static_cast<std::uint16_t>(group);
  a.layer = static_cast<std::uint16_t>(layer);
  a.color = color;
  return a;
}

// Every drawn point inside the extent, to the last bit.
void ExpectInsideExtent(const TCollectedPicture& pic) {
  for (const TPicturePoint& p : pic.Points) {
    EXPECT_TRUE(p.x >= pic.Extent.MinX && p.x <= pic.Extent.MaxX && p.y >= pic.Extent.MinY && p.y <= pic.Extent.MaxY)
        << p.x << " " << p.y;
  }
}

void ExpectNear(const TPicturePoint& actual, double x, double y) {
  EXPECT_NEAR(actual.x, x, 1e-9);
  EXPECT_NEAR(actual.y, y, 1e-9);
}

}  // namespace

TEST(DrawingPicture, ArcGeometry) {
  struct Case {
    const char* what;
    double cx, cy, r, start, sweep, tilt, flat;
    double x0, y0, x1, y1;  // first and last point
    double midX, midY;      // the point half way along the sweep
  };
  const Case cases[] = {
      {"quarter arc", 1, 2, 10, 0, kPi / 2, 0, 1, 11, 2, 1, 12, 1 + 10 * std::cos(kPi / 4), 2 + 10 * std::sin(kPi / 4)},
      {"clockwise quarter", 0, 0, 5, kPi / 2, -kPi / 2, 0, 1, 0, 5, 5, 0, 5 * std::cos(kPi / 4), 5 * std::sin(kPi / 4)},
      // Half an ellipse 10 by 5, its long axis turned to the y axis.
      {"elliptic arc tilted 90", 0, 0, 10, 0, kPi, kPi / 2, 0.5, 0, 10, 0, -10, -5, 0},
      {"no flattening stored is a circle", 0, 0, 2, 0, kPi, 0, 0, 2, 0, -2, 0, 0, 2},
      {"sweep over a turn is one turn", 3, 0, 1, 0, 7 * kPi, 0, 1, 4, 0, 4, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TPicturePoint> pts = ArcPoints(c.cx, c.cy, c.r, c.start, c.sweep, c.tilt, c.flat);
    ASSERT_GE(pts.size(), 3u);
    ASSERT_EQ(pts.size() % 2, 1u);  // a point in the middle
    ExpectNear(pts.front(), c.x0, c.y0);
    ExpectNear(pts.back(), c.x1, c.y1);
    ExpectNear(pts[pts.size() / 2], c.midX, c.midY);
  }
  EXPECT_TRUE(ArcPoints(0, 0, NAN, 0, 1, 0, 1).empty());
  EXPECT_TRUE(ArcPoints(0, 0, 1, 0, INFINITY, 0, 1).empty());
}

// The extent takes an arc's drawn points in without flattening every arc: it must be the
// same to the last bit as the extent of the points the walk hands out.
TEST(DrawingPicture, ArcExtentIsExactlyThatOfItsPoints) {
  struct Case {
    const char* what;
    TEnkoVals arc;
  };
  const Case cases[] = {
      {"quarter", {On(0, 0), 1, 2, 10, 0, kPi / 2, 0, 1, 0}},
      {"odd start and sweep", {On(0, 0), 1e6 + 0.3, -7e5, 123.456, 0.3, 5.1, 0, 1, 0}},
      {"clockwise", {On(0, 0), 0, 0, 5, 2.5, -4, 0, 1, 0}},
      {"flattened", {On(0, 0), 3, 3, 8, 1, 3, 0, 0.25, 0}},
      {"no flattening stored", {On(0, 0), 3, 3, 8, 1, 3, 0, 0, 0}},
      {"negative radius", {On(0, 0), 0, 0, -4, 0.2, 2, 0, 1, 0}},
      {"negative flattening", {On(0, 0), 0, 0, 4, 0.2, 2, 0, -0.5, 0}},
      {"whole circle by its flag", {On(0, 0), 9, 9, 2, 1, 0.5, 0, 1, 1}},
      {"tilted", {On(0, 0), 9, 9, 2, 1, 2, 0.4, 0.5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TCollectedPicture pic = JwwPicture([&](TByteBuilder& b, TArchiveBytes& arc) {
      PutCount(b, 2);  // the same arc twice: the second is measured from what the first left
      for (int i = 0; i < 2; ++i) {
        arc.Tag(b, "CDataEnko");
        PutEnko(b, 600, c.arc);
      }
      PutCount(b, 0);
    });
    ASSERT_EQ(pic.Primitives.size(), 2u);
    TPictureExtent drawn;
    for (const TPicturePoint& p : pic.Points) drawn.Add(p);
    EXPECT_EQ(pic.Extent.MinX, drawn.MinX);
    EXPECT_EQ(pic.Extent.MinY, drawn.MinY);
    EXPECT_EQ(pic.Extent.MaxX, drawn.MaxX);
    EXPECT_EQ(pic.Extent.MaxY, drawn.MaxY);
  }
}

TEST(DrawingPicture, EachJwwEntityKind) {
  const TCollectedPicture pic = JwwPicture([](TByteBuilder& b, TArchiveBytes& arc) {
    PutCount(b, 6);
    arc.Tag(b, "CDataSen");
    PutLine(b, 600, {On(1, 2), 0, 0, 10, 5});
    arc.Tag(b, "CDataEnko");
    PutEnko(b, 600, {On(1, 2), 0, 0, 10, 0, kPi / 2, 0, 1, 0});
    arc.Tag(b, "CDataSolid");
    PutSolid(b, 600, {On(3, 4, 10), {0, 0, 4, 0, 4, 3, 0, 3}, 0x00FF00});
    arc.Tag(b, "CDataMoji");
    TMojiVals moji;
    moji.att = On(15, 15);
    moji.x1 = 5, moji.y1 = 6, moji.sizeX = 2, moji.sizeY = 3, moji.angle = 30;
    // Four half-width characters of width 2 make a base line of 4, as stored: one unit per size unit.
    moji.x2 = 5 + 4 * std::cos(kPi / 6), moji.y2 = 6 + 4 * std::sin(kPi / 6);
    moji.text = "A<&>";
    PutMoji(b, 600, moji);
    arc.Tag(b, "CDataTen");
    PutTen(b, 600, {On(0, 0), -1, -2});
    arc.Tag(b, "CDataSunpou");
    TSunpoVals dim;
    dim.att = On(2, 0);
    dim.sen = {On(9, 9), 0, -5, 10, -5};
    dim.moji.att = On(9, 9);
    dim.moji.x1 = 4, dim.moji.y1 = -5, dim.moji.sizeY = 2, dim.moji.text = "10";
    dim.ho1 = {On(9, 9), 0, 0, 0, -6};
    dim.te1 = {On(9, 9), 0, -5};
    PutSunpo(b, 600, dim);
    PutCount(b, 0);
  });
  ASSERT_EQ(pic.Primitives.size(), 9u);  // the dimension: line, text, one auxiliary line, one point
  EXPECT_TRUE(pic.Warnings.empty());

  const TCollectedPrimitive& line = pic.Primitives[0];
  EXPECT_EQ(line.Kind, TPrimitiveKind::Line);
  EXPECT_EQ(line.LayerIndex(), 1 * 16 + 2);
  EXPECT_EQ(line.ScreenColor, 0xFF0000u);
  EXPECT_EQ(line.PrintColor, 0x0000FFu);
  ExpectNear(PointsOf(pic, line)[1], 10, 5);

  const auto arc = PointsOf(pic, pic.Primitives[1]);
  ExpectNear(arc.front(), 10, 0);
  ExpectNear(arc.back(), 0, 10);

  const TCollectedPrimitive& solid = pic.Primitives[2];
  EXPECT_EQ(solid.Kind, TPrimitiveKind::Solid);
  EXPECT_EQ(solid.ScreenColor, 0x00FF00u);  // its own colour, on both backgrounds
  EXPECT_EQ(solid.PrintColor, 0x00FF00u);
  const auto corners = PointsOf(pic, solid);
  ASSERT_EQ(corners.size(), 4u);
  ExpectNear(corners[2], 4, 3);
  ExpectNear(corners[3], 0, 3);

  const TCollectedPrimitive& text = pic.Primitives[3];
  EXPECT_EQ(text.LayerIndex(), 255);
  ASSERT_GE(text.TextIndex, 0);
  const TCollectedText& t = pic.Texts[static_cast<std::size_t>(text.TextIndex)];
  EXPECT_EQ(t.String, u"A<&>");
  EXPECT_DOUBLE_EQ(t.AngleDeg, 30);
  EXPECT_DOUBLE_EQ(t.Height, 3);
  ExpectNear(PointsOf(pic, text)[0], 5, 6);

  EXPECT_EQ(pic.Primitives[4].Kind, TPrimitiveKind::Point);
  // The dimension's parts are on the dimension's layer, whatever their own attributes say.
  for (std::size_t i = 5; i < 9; ++i) EXPECT_EQ(pic.Primitives[i].LayerIndex(), 2 * 16) << i;
  EXPECT_EQ(pic.Texts[static_cast<std::size_t>(pic.Primitives[6].TextIndex)].String, u"10");

  EXPECT_EQ(pic.LayerCounts[1 * 16 + 2], 2);
  EXPECT_EQ(pic.LayerCounts[3 * 16 + 4], 1);
  EXPECT_EQ(pic.LayerCounts[255], 1);
  EXPECT_EQ(pic.LayerCounts[0], 1);
  EXPECT_EQ(pic.LayerCounts[2 * 16], 1);  // a dimension is one entity
  EXPECT_EQ(pic.GroupCount(1), 2);
  EXPECT_FALSE(pic.Extent.Empty);
  EXPECT_DOUBLE_EQ(pic.Extent.MinX, -1);
  EXPECT_DOUBLE_EQ(pic.Extent.MinY, -6);
  EXPECT_DOUBLE_EQ(pic.Extent.MaxX, 10);
  EXPECT_NEAR(pic.Extent.MaxY, 8 + 3 * std::cos(kPi / 6), 1e-9);  // the top of the text's box
}

TEST(DrawingPicture, OldDimensionsHaveNoAuxiliaryParts) {
  const TCollectedPicture pic = JwwPicture(
      [](TByteBuilder& b, TArchiveBytes& arc) {
        PutCount(b, 1);
        arc.Tag(b, "CDataSunpou");
        TSunpoVals dim;
        dim.att = On(0, 1);
        dim.sen = {On(0, 1), 5, 5, 15, 5};
        dim.moji.att = On(0, 1);
        dim.moji.x1 = 8, dim.moji.y1 = 5, dim.moji.x2 = 10, dim.moji.y2 = 5, dim.moji.text = "10";
        PutSunpo(b, 300, dim);
        PutCount(b, 0);
      },
      300);
  ASSERT_EQ(pic.Primitives.size(), 2u);
  EXPECT_DOUBLE_EQ(pic.Extent.MinX, 5);  // the zero parts did not pull it to the origin
  EXPECT_DOUBLE_EQ(pic.Extent.MinY, 5);
}

// A definition (number 7) holding a line from (1,0) to (2,0) and a text at (1,0).
void PutLineBlock(TByteBuilder& b, TArchiveBytes& arc, std::uint32_t number = 7) {
  arc.Tag(b, "CDataList");
  PutBlockDefHead(b, 600, On(5, 5), number, 1, 1, "B");
  PutCount(b, 2);
  arc.Tag(b, "CDataSen");
  PutLine(b, 600, {On(5, 5, 3), 1, 0, 2, 0});
  arc.Tag(b, "CDataMoji");
  TMojiVals moji;
  moji.att = On(5, 5, 3);
  moji.x1 = 1, moji.x2 = 1.5, moji.sizeX = 1, moji.sizeY = 1, moji.angle = 0, moji.text = "T";
  PutMoji(b, 600, moji);
}

TEST(DrawingPicture, BlockInsertsAreExpanded) {
  struct Case {
    const char* what;
    double x, y, sx, sy, rot;
    double x1, y1, x2, y2;  // the line's ends as drawn
    double textAngle, textHeight;
    // The extent: the block's box (the line and the text's box, (1,0) to (2,1)) with its
    // corners placed, larger than what is drawn where the insert is turned other than by
    // quarter turns.
    double minX, minY, maxX, maxY;
  };
  const double h = std::sqrt(0.5);
  const Case cases[] = {
      {"placed as it is", 0, 0, 1, 1, 0, 1, 0, 2, 0, 0, 1, 1, 0, 2, 1},
      {"moved", 10, 20, 1, 1, 0, 11, 20, 12, 20, 0, 1, 11, 20, 12, 21},
      {"scaled by 2, rotated by 90 degrees", 10, 20, 2, 2, kPi / 2, 10, 22, 10, 24, 90, 2, 8, 22, 10, 24},
      {"mirrored in x", 0, 0, -1, 1, 0, -1, 0, -2, 0, 180, 1, -2, 0, -1, 1},
      {"stretched in y only", 0, 0, 1, 3, 0, 1, 0, 2, 0, 0, 3, 1, 0, 2, 3},
      {"rotated by 45 degrees", 0, 0, 1, 1, kPi / 4, h, h, 2 * h, 2 * h, 45, 1, 0, h, 2 * h, 3 * h},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TCollectedPicture pic = JwwPicture([&](TByteBuilder& b, TArchiveBytes& arc) {
      PutCount(b, 1);
      arc.Tag(b, "CDataBlock");
      PutBlock(b, 600, {On(4, 6), c.x, c.y, c.sx, c.sy, c.rot, 7});
      PutCount(b, 1);
      PutLineBlock(b, arc);
    });
    ASSERT_EQ(pic.Primitives.size(), 2u);
    const auto line = PointsOf(pic, pic.Primitives[0]);
    ExpectNear(line[0], c.x1, c.y1);
    ExpectNear(line[1], c.x2, c.y2);
    // Drawn on the insert's layer, in the entity's own colour; counted once, where inserted.
    EXPECT_EQ(pic.Primitives[0].LayerIndex(), 4 * 16 + 6);
    EXPECT_EQ(pic.Primitives[0].ScreenColor, 0x0C0804u);  // pen 3 of the sample, 0x04080C as stored
    EXPECT_EQ(pic.LayerCounts[4 * 16 + 6], 1);
    EXPECT_EQ(pic.LayerCounts[5 * 16 + 5], 0);
    const TCollectedText& t = pic.Texts.at(0);
    EXPECT_NEAR(t.AngleDeg, c.textAngle, 1e-9);
    EXPECT_NEAR(t.Height, c.textHeight, 1e-9);
    EXPECT_NEAR(pic.Extent.MinX, c.minX, 1e-9);
    EXPECT_NEAR(pic.Extent.MinY, c.minY, 1e-9);
    EXPECT_NEAR(pic.Extent.MaxX, c.maxX, 1e-9);
    EXPECT_NEAR(pic.Extent.MaxY, c.maxY, 1e-9);
    ExpectInsideExtent(pic);
  }
}

TEST(DrawingPicture, NestedInsertsComposeAndHostileNestingEnds) {
  // Definition 1 inserts definition 7 moved by (100, 0); the drawing inserts 1 rotated by 90
  // degrees at (0, 50).
  const TCollectedPicture nested = JwwPicture([](TByteBuilder& b, TArchiveBytes& arc) {
    PutCount(b, 1);
    arc.Tag(b, "CDataBlock");
    PutBlock(b, 600, {On(0, 3), 0, 50, 1, 1, kPi / 2, 1});
    PutCount(b, 2);
    arc.Tag(b, "CDataList");
    PutBlockDefHead(b, 600, On(0, 0), 1, 1, 1, "outer");
    PutCount(b, 1);
    arc.Tag(b, "CDataBlock");
    PutBlock(b, 600, {On(0, 0), 100, 0, 1, 1, 0, 7});
    PutLineBlock(b, arc);
  });
  ASSERT_EQ(nested.Primitives.size(), 2u);
  const auto line = PointsOf(nested, nested.Primitives[0]);
  ExpectNear(line[0], 0, 151);
  ExpectNear(line[1], 0, 152);
  EXPECT_EQ(nested.Primitives[0].LayerIndex(), 3);
  EXPECT_EQ(nested.LayerCounts[3], 1);
  EXPECT_TRUE(nested.Warnings.empty());
  ExpectInsideExtent(nested);

  // Two definitions that insert each other, and one that inserts itself.
  const TCollectedPicture cycle = JwwPicture([](TByteBuilder& b, TArchiveBytes& arc) {
    PutCount(b, 2);
    arc.Tag(b, "CDataBlock");
    PutBlock(b, 600, {On(0, 0), 0, 0, 1, 1, 0, 1});
    arc.Tag(b, "CDataBlock");
    PutBlock(b, 600, {On(0, 0), 0, 0, 1, 1, 0, 3});
    PutCount(b, 3);
    for (std::uint32_t n : {1u, 2u, 3u}) {
      arc.Tag(b, "CDataList");
      PutBlockDefHead(b, 600, On(0, 0), n, 1, 1, "C");
      PutCount(b, 2);
      arc.Tag(b, "CDataSen");
      PutLine(b, 600, {On(0, 0), 0, 0, 1, 1});
      arc.Tag(b, "CDataBlock");
      PutBlock(b, 600, {On(0, 0), 0, 0, 1, 1, 0, n == 1 ? 2u : n == 2 ? 1u : 3u});
    }
  });
  EXPECT_EQ(cycle.Primitives.size(), 3u);  // 1's line, 2's line, 3's line; the loops are cut
  ASSERT_EQ(cycle.Warnings.size(), 1u);
  EXPECT_NE(cycle.Warnings[0].find("inserts itself"), std::string::npos);

  // A chain deeper than the limit, and a fan-out that would multiply past the primitive limit.
  TPictureLimits limits;
  limits.MaxBlockDepth = 5;
  limits.MaxPrimitives = 1000;
  const auto chain = [](std::uint32_t defs, std::uint32_t insertsEach) {
    return [=](TByteBuilder& b, TArchiveBytes& arc) {
      PutCount(b, 1);
      arc.Tag(b, "CDataBlock");
      PutBlock(b, 600, {On(0, 0), 0, 0, 1, 1, 0, 0});
      PutCount(b, defs);
      for (std::uint32_t n = 0; n < defs; ++n) {
        arc.Tag(b, "CDataList");
        PutBlockDefHead(b, 600, On(0, 0), n, 1, 1, "D");
        const std::uint32_t inserts = n + 1 < defs ? insertsEach : 0;  // the last inserts nothing
        PutCount(b, inserts + 1);
        arc.Tag(b, "CDataSen");
        PutLine(b, 600, {On(0, 0), 0, 0, 1, static_cast<double>(n)});
        for (std::uint32_t k = 0; k < inserts; ++k) {
          arc.Tag(b, "CDataBlock");
          PutBlock(b, 600, {On(0, 0), 0, 0, 1, 1, 0, n + 1});
        }
      }
    };
  };
  const TCollectedPicture deep = JwwPicture(chain(40, 1), 600, limits);
  EXPECT_EQ(deep.Primitives.size(), 5u);
  ASSERT_EQ(deep.Warnings.size(), 1u);
  EXPECT_NE(deep.Warnings[0].find("too deep"), std::string::npos);

  limits.MaxBlockDepth = 32;
  const TCollectedPicture wide = JwwPicture(chain(20, 10), 600, limits);
  EXPECT_LE(wide.Primitives.size(), 1000u);
  EXPECT_GT(wide.Primitives.size(), 100u);
  ASSERT_FALSE(wide.Warnings.empty());
  EXPECT_NE(wide.Warnings[0].find("incomplete"), std::string::npos);

  // Definitions inserting the next one 1000 times, 32 deep: 1000^32 entities as written. The
  // build works out each definition once; the walk ends at the limit.
  limits.MaxPrimitives = 20000;
  const TDrawingPicture hostile = JwwDrawingPicture(chain(32, 1000), 600, limits);
  ASSERT_FALSE(hostile.Warnings.empty());
  EXPECT_NE(hostile.Warnings[0].find("incomplete"), std::string::npos);
  EXPECT_DOUBLE_EQ(hostile.Extent.MaxY, 31);  // the deepest definition's line is in the box
  std::size_t visited = 0;
  EXPECT_TRUE(hostile.ForEachPrimitive([&](const TPrimitive&) { ++visited; }));
  EXPECT_EQ(visited, 20000u);
}

TEST(DrawingPicture, StopFlagAbandonsTheBuild) {
  THeaderSample sample = MakeHeaderSample(600);
  TByteBuilder b;
  b.Bytes(BuildHeader(sample).bytes);
  TArchiveBytes arc(600);
  PutCount(b, 5000);
  for (int i = 0; i < 5000; ++i) {
    arc.Tag(b, "CDataSen");
    PutLine(b, 600, {On(0, 0), 0, 0, 1, double(i)});
  }
  PutCount(b, 0);
  const TBytes bytes = b.Get();
  TMemorySource source(bytes);
  TJwwData doc;
  ASSERT_TRUE(doc.FileIn(source));
  const std::atomic<bool> stop{true};
  const TCollectedPicture pic = Collect(BuildPicture(doc, &stop));
  EXPECT_TRUE(pic.Abandoned);
  EXPECT_EQ(pic.Primitives.size(), 0u);
  // A built picture's walk is stopped the same way, and walks whole again without the flag.
  const TDrawingPicture built = BuildPicture(doc);
  const TCollectedPicture walkStopped = Collect(built, &stop);
  EXPECT_TRUE(walkStopped.Abandoned);
  EXPECT_LT(walkStopped.Primitives.size(), 5000u);
  EXPECT_EQ(Collect(built).Primitives.size(), 5000u);
  EXPECT_EQ(Collect(built).Primitives.size(), 5000u);
}

TEST(DrawingPicture, TextSizeFollowsTheStoredBaseLine) {
  // The same text of size 2 whose base line is stored twice as long as the size gives: the
  // drawing's units are twice the size's. A base line of no length is a hidden settings text.
  const TCollectedPicture pic = JwwPicture([](TByteBuilder& b, TArchiveBytes& arc) {
    PutCount(b, 2);
    for (double end : {8.0, 0.0}) {
      arc.Tag(b, "CDataMoji");
      TMojiVals moji;
      moji.att = On(0, 0);
      moji.x2 = end, moji.sizeX = 2, moji.sizeY = 2, moji.text = "\x95\xBD\x96\xCA";  // 平面
      PutMoji(b, 600, moji);
    }
    PutCount(b, 0);
  });
  ASSERT_EQ(pic.Texts.size(), 1u);
  EXPECT_DOUBLE_EQ(pic.Texts[0].Height, 4);
  EXPECT_DOUBLE_EQ(pic.Texts[0].Width, 4);
  EXPECT_EQ(pic.LayerCounts[0], 2);
}

TEST(DrawingPicture, NonFiniteCoordinatesAreLeftOut) {
  const TCollectedPicture pic = JwwPicture([](TByteBuilder& b, TArchiveBytes& arc) {
    PutCount(b, 3);
    arc.Tag(b, "CDataSen");
    PutLine(b, 600, {On(0, 0), NAN, 0, 1, 1});
    arc.Tag(b, "CDataSen");
    PutLine(b, 600, {On(0, 0), 0, 0, INFINITY, 1});
    arc.Tag(b, "CDataSen");
    PutLine(b, 600, {On(0, 0), 2, 2, 3, 3});
    PutCount(b, 0);
  });
  ASSERT_EQ(pic.Primitives.size(), 1u);
  EXPECT_EQ(pic.LayerCounts[0], 3);  // still entities of the layer
  EXPECT_DOUBLE_EQ(pic.Extent.MinX, 2);
}

// Layers 0-1 shown only, 0-2 hidden, 0-3 the write layer; group 1 hidden though its layers
// are shown. Each entity on its own layer, far from the others, so the extent shows which
// ones it took in.
TEST(DrawingPicture, HiddenLayersAndGroupsAreNotDrawn) {
  const THeaderChange states = [](THeaderSample& s) {
    for (auto& g : s.groups) g.anGLay = 2;
    for (auto& l : s.layers) l.aanLay = 2;
    s.layers[1].aanLay = 1;
    s.layers[2].aanLay = 0;
    s.layers[3].aanLay = 3;
    s.groups[1].anGLay = 0;
  };
  const auto body = [](TByteBuilder& b, TArchiveBytes& arc) {
    PutCount(b, 7);
    arc.Tag(b, "CDataSen");
    PutLine(b, 600, {On(0, 1), 0, 0, 10, 10});
    arc.Tag(b, "CDataSen");
    PutLine(b, 600, {On(0, 2), 100, 100, 200, 200});  // hidden layer
    arc.Tag(b, "CDataSen");
    PutLine(b, 600, {On(1, 0), -50, -50, -40, -40});  // hidden group
    arc.Tag(b, "CDataEnko");
    PutEnko(b, 600, {On(0, 2), 0, 300, 5, 0, kPi, 0, 1, 0});
    arc.Tag(b, "CDataTen");
    PutTen(b, 600, {On(1, 5), 0, -300});
    // Definition 7 holds entities on layer 5-5: an insert draws them on its own layer.
    arc.Tag(b, "CDataBlock");
    PutBlock(b, 600, {On(0, 3), 20, 0, 1, 1, 0, 7});
    arc.Tag(b, "CDataBlock");
    PutBlock(b, 600, {On(0, 2), 500, 0, 1, 1, 0, 7});  // on a hidden layer
    PutCount(b, 1);
    PutLineBlock(b, arc);
  };
  const TCollectedPicture shown = JwwPicture(body, 600, {}, [&](THeaderSample& s) {
    states(s);
    s.layers[5 * 16 + 5].aanLay = 0;  // what the block holds is on a hidden layer
  });
  ASSERT_EQ(shown.Primitives.size(), 3u);  // the line of 0-1, the block's line and text on 0-3
  EXPECT_EQ(shown.Primitives[0].LayerIndex(), 1);
  EXPECT_EQ(shown.Primitives[1].LayerIndex(), 3);
  EXPECT_EQ(shown.Primitives[2].LayerIndex(), 3);
  EXPECT_DOUBLE_EQ(shown.Extent.MinX, 0);
  EXPECT_DOUBLE_EQ(shown.Extent.MinY, 0);
  EXPECT_DOUBLE_EQ(shown.Extent.MaxX, 22);
  EXPECT_DOUBLE_EQ(shown.Extent.MaxY, 10);
  ExpectInsideExtent(shown);
  // Hidden entities still count where they lie.
  EXPECT_EQ(shown.LayerCounts[2], 3);
  EXPECT_EQ(shown.LayerCounts[16], 1);
  EXPECT_EQ(shown.GroupCount(1), 2);
  const TDrawingPicture states3 = JwwDrawingPicture(body, 600, {}, states);
  EXPECT_EQ(states3.LayerStates[1], kLayerShownOnly);
  EXPECT_EQ(states3.LayerStates[3], kLayerWrite);
  EXPECT_EQ(states3.GroupStates[1], kLayerHidden);
  EXPECT_TRUE(states3.Shown(1));
  EXPECT_FALSE(states3.Shown(2));
  EXPECT_FALSE(states3.Shown(16));  // a shown layer of a hidden group

  // No line on a hidden layer (the lines' short path), a point on one.
  const TCollectedPicture noHiddenLines = JwwPicture(
      [](TByteBuilder& b, TArchiveBytes& arc) {
        PutCount(b, 2);
        arc.Tag(b, "CDataSen");
        PutLine(b, 600, {On(0, 1), 1, 2, 3, 4});
        arc.Tag(b, "CDataTen");
        PutTen(b, 600, {On(0, 2), 90, 90});
        PutCount(b, 0);
      },
      600, {}, states);
  ASSERT_EQ(noHiddenLines.Primitives.size(), 1u);
  EXPECT_DOUBLE_EQ(noHiddenLines.Extent.MaxX, 3);
  EXPECT_DOUBLE_EQ(noHiddenLines.Extent.MaxY, 4);
  EXPECT_EQ(noHiddenLines.LayerCounts[1], 1);
  EXPECT_EQ(noHiddenLines.LayerCounts[2], 1);

  TPictureLimits all;
  all.AllLayers = true;
  const TCollectedPicture everything = JwwPicture(body, 600, all, states);
  EXPECT_EQ(everything.Primitives.size(), 9u);
  EXPECT_DOUBLE_EQ(everything.Extent.MinX, -50);
  EXPECT_DOUBLE_EQ(everything.Extent.MinY, -300);
  EXPECT_DOUBLE_EQ(everything.Extent.MaxX, 502);
  EXPECT_DOUBLE_EQ(everything.Extent.MaxY, 305);
  ExpectInsideExtent(everything);
  EXPECT_EQ(everything.LayerCounts, shown.LayerCounts);
}

// A solid of line type 101 is an elliptic region: centre, radius, flattening, tilt, start,
// sweep, and 100.
TEST(DrawingPicture, ArcSolidsAreEllipticRegions) {
  struct Case {
    const char* what;
    double r, flat, tilt, start, sweep;
    bool whole;
    double midX, midY;  // the arc's point half way, from the centre (10, 20)
  };
  const Case cases[] = {
      {"quarter sector", 4, 1, 0, 0, kPi / 2, false, 4 * std::cos(kPi / 4), 4 * std::sin(kPi / 4)},
      {"half an ellipse 4 by 2", 4, 0.5, 0, 0, kPi, false, 0, 2},
      {"half an ellipse tilted a quarter turn", 4, 0.5, kPi / 2, 0, kPi, false, -2, 0},
      {"clockwise from the top", 3, 1, 0, kPi / 2, -kPi / 2, false, 3 * std::cos(kPi / 4), 3 * std::sin(kPi / 4)},
      {"whole ellipse", 4, 0.5, 0, 0, 2 * kPi, true, -4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const double last : {100.0, 7.0}) {
      TAttrVals att = On(0, 1);
      att.style = 101;
      const TCollectedPicture pic = JwwPicture([&](TByteBuilder& b, TArchiveBytes& arc) {
        PutCount(b, 1);
        arc.Tag(b, "CDataSolid");
        PutSolid(b, 600, {att, {10, 20, c.r, c.flat, c.tilt, c.start, c.sweep, last}, 0});
        PutCount(b, 0);
      });
      ASSERT_EQ(pic.Primitives.size(), 1u);
      EXPECT_EQ(pic.Primitives[0].Kind, TPrimitiveKind::Solid);
      const std::vector<TPicturePoint> pts = PointsOf(pic, pic.Primitives[0]);
      const std::vector<TPicturePoint> arcPts = ArcPoints(10, 20, c.r, c.start, c.sweep, c.tilt, c.flat);
      ASSERT_GT(pts.size(), 4u);  // never four corners
      ASSERT_EQ(pts.size(), arcPts.size() + (c.whole ? 0 : 1));
      if (!c.whole) ExpectNear(pts[0], 10, 20);  // the sector starts at the centre
      const std::size_t first = c.whole ? 0 : 1;
      ExpectNear(pts[first + arcPts.size() / 2], 10 + c.midX, 20 + c.midY);
      for (std::size_t i = 0; i < arcPts.size(); ++i) ExpectNear(pts[first + i], arcPts[i].x, arcPts[i].y);
      ExpectInsideExtent(pic);
      TPictureExtent tight;  // the extent is that of the outline
      for (const TPicturePoint& q : pts) tight.Add(q);
      EXPECT_DOUBLE_EQ(pic.Extent.MinX, tight.MinX);
      EXPECT_DOUBLE_EQ(pic.Extent.MinY, tight.MinY);
      EXPECT_DOUBLE_EQ(pic.Extent.MaxX, tight.MaxX);
      EXPECT_DOUBLE_EQ(pic.Extent.MaxY, tight.MaxY);
      EXPECT_EQ(pic.Warnings.size(), last == 100 ? 0u : 1u);
    }
  }
}

TEST(DrawingPicture, JwcEntities) {
  JwcFileBuilder f;
  f.lines.push_back({0, 0, 10, 0, 1, 3, 0x25});
  f.arcs.push_back({5, 5, 2, 0, 0, 90 * 65536, 0, 1, 2, 0x10});  // quarter arc, no flattening stored
  f.arcs.push_back({0, 0, 1, 0, 0, 0, 0, 1, 2, 0x10});           // equal angles: a full circle
  f.points.push_back({1, 1, 0xFF, 1});
  f.AddText("\x82\xa0\x82\xa2") = {0, 0, 8, 0, 0, 0x6000, 0, 0x01};  // あい along 8 mm
  const TBytes bytes = f.Build();
  TMemorySource source(bytes);
  TJwcData doc;
  ASSERT_TRUE(doc.FileIn(source)) << doc.LastError() << " " << doc.LastErrorDetail();
  const TCollectedPicture pic = Collect(BuildPicture(doc));
  ASSERT_EQ(pic.Primitives.size(), 5u);
  const float unit = doc.Enthd.dataUnit;
  EXPECT_EQ(pic.Primitives[0].LayerIndex(), 0x25);
  EXPECT_EQ(pic.Primitives[0].ScreenColor, JwcScreenColor(3));
  EXPECT_NE(JwcScreenColor(3), JwcScreenColor(1));
  const auto quarter = PointsOf(pic, pic.Primitives[1]);
  ExpectNear(quarter.front(), 5 * unit + 2 * unit, 5 * unit);
  ExpectNear(quarter.back(), 5 * unit, 5 * unit + 2 * unit);
  const auto circle = PointsOf(pic, pic.Primitives[2]);
  ExpectNear(circle.front(), circle.back().x, circle.back().y);
  EXPECT_GT(circle.size(), 16u);
  EXPECT_EQ(pic.Primitives[3].LayerIndex(), 255);
  const TCollectedText& t = pic.Texts.at(0);
  EXPECT_EQ(t.String, u"\u3042\u3044");
  EXPECT_NEAR(t.Height, 4 * unit, 1e-6);  // two full-width characters over 8 units
  EXPECT_EQ(pic.LayerCounts[0x10], 2);
  EXPECT_EQ(pic.LayerCounts[0x25], 1);
  EXPECT_EQ(pic.LayerCounts[0x01], 1);
}
