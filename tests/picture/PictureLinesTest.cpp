// The two forms of the line pass (SSE2 and plain) give the same bits. Targets without SSE2
// run the plain form; on those with it, this test is what keeps the plain form right.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "jww/JwwUnit.h"
#include "picture/PictureSource.h"

using namespace veltrano;
using veltrano::picture::TLineTotals;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEntJwwLine Line(double sx, double sy, double ex, double ey, std::uint16_t group = 0, std::uint16_t layer = 0) {
  TEntJwwLine l;
  l.att.nGLayer = group;
  l.att.nLayer = layer;
  l.start_x = sx;
  l.start_y = sy;
  l.end_x = ex;
  l.end_y = ey;
  return l;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSame(const TLineTotals& a, const TLineTotals& b) {
  EXPECT_TRUE(SameBits(a.MinX, b.MinX)) << a.MinX << " " << b.MinX;
  EXPECT_TRUE(SameBits(a.MinY, b.MinY)) << a.MinY << " " << b.MinY;
  EXPECT_TRUE(SameBits(a.MaxX, b.MaxX)) << a.MaxX << " " << b.MaxX;
  EXPECT_TRUE(SameBits(a.MaxY, b.MaxY)) << a.MaxY << " " << b.MaxY;
  EXPECT_EQ(a.Count, b.Count);
  EXPECT_EQ(a.RunLayer, b.RunLayer);
  EXPECT_EQ(a.Run, b.Run);
}

}  // namespace

TEST(PictureLines, PlainAndSse2FormsAgree) {
  const std::vector<std::vector<TEntJwwLine>> cases = {
      {},
      {Line(1, 2, 3, 4)},
      {Line(3, 4, 1, 2), Line(-5, 7, 0.5, -9, 2, 3)},
      // Zeros of both signs, ties between the ends.
      {Line(0.0, -0.0, -0.0, 0.0), Line(-0.0, 0.0, 0.0, -0.0, 1, 1)},
      {Line(-0.0, -0.0, -0.0, -0.0), Line(0.0, 0.0, 0.0, 0.0)},
      // A line with a point that is no number adds nothing to the extent, but counts.
      {Line(1, 1, 2, 2), Line(kNaN, 0, 5, 5), Line(0, kInf, -5, -5, 4, 4), Line(-kInf, 0, 0, 0), Line(3, 3, 4, 4)},
      {Line(kNaN, kNaN, kNaN, kNaN, 3, 2)},
      // Out-of-range layers count as 0-0; runs of one layer and changes between them.
      {Line(1e300, -1e300, 1e-300, 2, 17, 40), Line(0, 0, 1, 1, 15, 15), Line(0, 0, 1, 1, 15, 15),
       Line(0, 0, 1, 1, 0, 2), Line(0, 0, 1, 1, 15, 15)},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    const std::vector<TEntJwwLine>& lines = cases[c];
    // Whole, then in spans of one, carrying the totals over as the gathering does.
    for (std::size_t step : {lines.size() + 1, std::size_t{1}}) {
      TLineTotals a, b;
      std::array<std::int64_t, 256> countsA{}, countsB{};
      for (std::size_t from = 0; from < lines.size(); from += step) {
        const std::size_t to = std::min(lines.size(), from + step);
        picture::LineSpan(lines.data(), from, to, a, countsA.data());
        picture::LineSpanPlain(lines.data(), from, to, b, countsB.data());
      }
      ExpectSame(a, b);
      EXPECT_EQ(countsA, countsB);
      EXPECT_EQ(a.Count, lines.size());
      // Without counts the extent is the same.
      TLineTotals c1, c2;
      picture::LineSpan(lines.data(), 0, lines.size(), c1, nullptr);
      picture::LineSpanPlain(lines.data(), 0, lines.size(), c2, nullptr);
      ExpectSame(c1, c2);
      EXPECT_TRUE(SameBits(c1.MinX, a.MinX) && SameBits(c1.MinY, a.MinY) && SameBits(c1.MaxX, a.MaxX) &&
                  SameBits(c1.MaxY, a.MaxY));
    }
  }
}

TEST(PictureLines, ExtentAndRunsOfTheLines) {
  const std::vector<TEntJwwLine> lines = {Line(1, 2, 3, -4, 0, 1), Line(kNaN, 100, 100, 100, 0, 1),
                                          Line(-1, 5, 0, 0, 2, 3), Line(0, 0, 0, 0, 2, 3)};
  for (auto span : {&picture::LineSpan, &picture::LineSpanPlain}) {
    TLineTotals t;
    std::array<std::int64_t, 256> counts{};
    span(lines.data(), 0, lines.size(), t, counts.data());
    EXPECT_EQ(t.MinX, -1);
    EXPECT_EQ(t.MaxX, 3);
    EXPECT_EQ(t.MinY, -4);
    EXPECT_EQ(t.MaxY, 5);
    EXPECT_EQ(t.Count, 4u);
    // The last run is left open for the next span: its layer and length.
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(t.RunLayer, 2 * 16 + 3);
    EXPECT_EQ(t.Run, 2);
  }
}
