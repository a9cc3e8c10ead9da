// The geometry the picture's walks share, whatever the drawing's format: transforms, arcs
// flattened into points, extents, finite checks and the colour helpers. Private to src/picture.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

#include "picture/DrawingPicture.h"

namespace veltrano::picture {

constexpr double kPi = std::numbers::pi;

inline bool Finite(const TPicturePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// p' = (a x + c y + e, b x + d y + f)
struct TXform {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  TPicturePoint Apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
  TPicturePoint Direction(double x, double y) const { return {a * x + c * y, b * x + d * y}; }
  TXform Then(const TXform& inner) const {  // this ∘ inner
    return {a * inner.a + c * inner.b, b * inner.a + d * inner.b, a * inner.c + c * inner.d,
            b * inner.c + d * inner.d, a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
  }
  bool Identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
};

// Most angles in a drawing are 0: no need to ask the library then (sin keeps the zero's sign),
// nor for the length of a vector along an axis (exact either way).
inline double Length(double x, double y) {
  return x == 0 ? std::fabs(y) : y == 0 ? std::fabs(x) : std::hypot(x, y);
}
inline double Sin(double rad) { return rad == 0 ? rad : std::sin(rad); }
inline double Cos(double rad) { return rad == 0 ? 1.0 : std::cos(rad); }

// A Windows COLORREF (0x00BBGGRR) as 0xRRGGBB.
inline std::uint32_t FromColorRef(std::uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

constexpr std::uint64_t kSaturated = std::uint64_t{1} << 62;
inline std::uint64_t AddSat(std::uint64_t a, std::uint64_t b) { return std::min(a + b, kSaturated); }  // both < 2^62

constexpr int kMaxArcSegments = 32;

// The flattened points of an arc into `out` (room for kMaxArcSegments + 1); how many, 0 for
// an arc that is no number.
std::size_t FlattenArc(double cx, double cy, double r, double start, double sweep, double tilt, double flat,
                       TPicturePoint* out);

// The extent of an arc's flattened points without making them all. Untilted, each point is
// (cx + r cos t, cy + r flat sin t) to the last bit, and rounding keeps order, so the extremes
// come from the largest and smallest cos t and sin t over the steps, which depend only on the
// start and the sweep: those are remembered. Anything else is flattened.
class TArcExtents {
 public:
  // False when some point of the arc is no number (the arc is not drawn).
  bool Add(double cx, double cy, double r, double start, double sweep, double tilt, double flat, TPictureExtent& ext);

 private:
  struct TSteps {
    double Start = 0, Sweep = 0;
    bool Known = false;
    double MinCos = 0, MaxCos = 0, MinSin = 0, MaxSin = 0;
  };
  const TSteps& Steps(double start, double sweep);

  std::array<TSteps, 256> cache_{};
};

// The box a text takes: the base line from `at` to `end`, `height` up from it.
void AddTextBox(TPictureExtent& ext, const TPicturePoint& at, const TPicturePoint& end, const TPictureText& text);

inline bool TextShown(const TPicturePoint& at, const TPictureText& text) {
  return Finite(at) && std::isfinite(text.Height) && std::isfinite(text.AngleDeg);
}

// The corners of `box` through `xf`.
void AddBox(TPictureExtent& ext, const TPictureExtent& box, const TXform& xf);

// How many records of a list count: as many as its counter says and it holds.
template <class List>
std::size_t CountedRecords(std::int32_t counter, const List& list) {
  return std::min<std::size_t>(static_cast<std::size_t>(std::max(counter, 0)), list.size());
}

// Units a text's characters take along its base line: two for a full-width character, one
// for a half-width one (ASCII and the half-width katakana).
inline int TextUnits(std::u16string_view s) {
  int units = 0;
  for (char16_t ch : s) units += ch < 0x80 || (ch >= 0xFF61 && ch <= 0xFF9F) ? 1 : 2;
  return units;
}

// Hands primitives to a visitor, within a limit on how many: both formats' walks end here.
// A primitive with a point that is no number is left out, and so is one on a hidden layer.
class TPrimitiveSink {
 public:
  TPrimitiveSink(TPrimitiveVisitor visit, std::size_t limit, const std::array<bool, 256>& hidden)
      : visit_(visit), left_(limit), hidden_(hidden) {}
  // False once the limit is reached (nothing more is handed out).
  bool Room() const { return left_ > 0; }
  // False when the limit was reached before this primitive.
  bool Emit(TPrimitiveKind kind, int layerIndex, std::uint32_t screen, std::uint32_t print, const TPicturePoint* pts,
            std::size_t n, const TPictureText* text = nullptr) {
    if (n == 0 || hidden_[static_cast<std::size_t>(layerIndex)]) return true;
    for (std::size_t i = 0; i < n; ++i)
      if (!Finite(pts[i])) return true;
    if (left_ == 0) return false;
    --left_;
    TPrimitive p;
    p.Kind = kind;
    p.Group = static_cast<std::uint8_t>(layerIndex >> 4);
    p.Layer = static_cast<std::uint8_t>(layerIndex & 15);
    p.ScreenColor = screen;
    p.PrintColor = print;
    p.Points = pts;
    p.PointCount = static_cast<std::uint32_t>(n);
    p.Text = text;
    visit_(p);
    return true;
  }

 private:
  TPrimitiveVisitor visit_;
  std::size_t left_;
  const std::array<bool, 256>& hidden_;
};

}  // namespace veltrano::picture
