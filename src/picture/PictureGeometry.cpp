/*
 * Turns arcs into short runs of points and widens extents by arcs, texts and transformed boxes.
 * FlattenArc sets the stepping; TArcExtents repeats the same steps but keeps only the extreme
 * cosines and sines, falling back on FlattenArc for tilted arcs or results that are not finite.
 * The two must step alike, or an extent would no longer fit the points drawn.
 */
#include "picture/PictureGeometry.h"

#include <cstring>

namespace veltrano {
namespace picture {
namespace {

// About one segment per 11 degrees: a full circle is round at preview sizes.
int ArcSegments(double sweep) {
  // A full turn gives 32 segments, a quarter turn 8, and a tiny sweep still 2. Callers clamp the
  // sweep to one turn first, which keeps the conversion to int in range.
  return std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / (2 * kPi / kMaxArcSegments))), 2, kMaxArcSegments);
}

}  // namespace

std::size_t FlattenArc(double cx, double cy, double r, double start, double sweep, double tilt, double flat,
                       TPicturePoint* out) {
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !std::isfinite(start) ||
      !std::isfinite(sweep) || !std::isfinite(tilt))
    return 0;
  if (!std::isfinite(flat) || flat == 0) flat = 1;  // no flattening stored: a circle
  sweep = std::clamp(sweep, -2 * kPi, 2 * kPi);
  const int segments = ArcSegments(sweep);
  const double ct = std::cos(tilt), st = std::sin(tilt);
  // Both ends are included, so a full circle writes 33 points. With r = 10, flat = 0.5, no tilt
  // and a full turn from 0, step 8 is the top of the ellipse, (cx, cy + 5).
  for (int i = 0; i <= segments; ++i) {
    const double t = start + sweep * i / segments;
    const double x = r * std::cos(t), y = r * flat * std::sin(t);
    out[i] = {cx + x * ct - y * st, cy + x * st + y * ct};
  }
  return static_cast<std::size_t>(segments) + 1;
}

bool TArcExtents::Add(double cx, double cy, double r, double start, double sweep, double tilt, double flat,
                      TPictureExtent& ext) {
  if (tilt == 0 && std::isfinite(cx) && std::isfinite(cy) && std::isfinite(r) && std::isfinite(start) &&
      std::isfinite(sweep)) {
    if (!std::isfinite(flat) || flat == 0) flat = 1;
    const double rf = r * flat;
    const TSteps& s = Steps(start, sweep);
    // A negative radius swaps the extremes: with r = -2 and cosines from 0 to 1, x runs from cx -
    // 2 to cx.
    const double x0 = cx + r * (r >= 0 ? s.MinCos : s.MaxCos), x1 = cx + r * (r >= 0 ? s.MaxCos : s.MinCos);
    const double y0 = cy + rf * (rf >= 0 ? s.MinSin : s.MaxSin), y1 = cy + rf * (rf >= 0 ? s.MaxSin : s.MinSin);
    if (std::isfinite(rf) && std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1)) {
      ext.Add({x0, y0});
      ext.Add({x1, y1});
      return true;
    }
  }
  TPicturePoint pts[kMaxArcSegments + 1];
  const std::size_t n = FlattenArc(cx, cy, r, start, sweep, tilt, flat, pts);
  if (n == 0) return false;
  // All points are checked before the first is added, so a rejected arc leaves `ext` unchanged.
  for (std::size_t i = 0; i < n; ++i)
    if (!Finite(pts[i])) return false;
  for (std::size_t i = 0; i < n; ++i) ext.Add(pts[i]);
  return true;
}

const TArcExtents::TSteps& TArcExtents::Steps(double start, double sweep) {
  std::uint64_t a, b;
  std::memcpy(&a, &start, 8);
  std::memcpy(&b, &sweep, 8);
  // The hash's top 8 bits pick one of 256 slots, and a colliding arc overwrites it. The returned
  // reference therefore holds only until the next call, and threads must not share an instance
  // unlocked.
  TSteps& s = cache_[((a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full)) >> 56];
  // Without Known, an arc with start and sweep 0 would match an unused slot and get cosine 0
  // instead of 1.
  if (s.Known && std::memcmp(&s.Start, &start, 8) == 0 && std::memcmp(&s.Sweep, &sweep, 8) == 0) return s;
  s.Known = true;
  s.Start = start;
  // The key is the sweep as given, stored before clamping; a clamped key would never match a sweep
  // beyond one turn again.
  s.Sweep = sweep;
  sweep = std::clamp(sweep, -2 * kPi, 2 * kPi);  // as FlattenArc steps
  const int segments = ArcSegments(sweep);
  s.MinCos = s.MinSin = HUGE_VAL;
  s.MaxCos = s.MaxSin = -HUGE_VAL;
  for (int i = 0; i <= segments; ++i) {
    const double t = start + sweep * i / segments, c = std::cos(t), n = std::sin(t);
    s.MinCos = std::min(s.MinCos, c);
    s.MaxCos = std::max(s.MaxCos, c);
    s.MinSin = std::min(s.MinSin, n);
    s.MaxSin = std::max(s.MaxSin, n);
  }
  return s;
}

void AddTextBox(TPictureExtent& ext, const TPicturePoint& at, const TPicturePoint& end, const TPictureText& text) {
  // Added unchecked, so `at` must be finite, as TextShown tests.
  ext.Add(at);
  const double rad = text.AngleDeg * kPi / 180;
  const TPicturePoint up{-Sin(rad) * text.Height, Cos(rad) * text.Height};
  if (Finite(end) && std::isfinite(up.x) && std::isfinite(up.y)) {
    ext.Add(end);
    ext.Add({at.x + up.x, at.y + up.y});
    ext.Add({end.x + up.x, end.y + up.y});
  }
}

void AddBox(TPictureExtent& ext, const TPictureExtent& box, const TXform& xf) {
  // An empty box still holds zeros, which would pull the insert's origin into the extent.
  if (box.Empty) return;
  // All four corners are needed: with a unit square turned 45 degrees, two opposite corners both
  // land on x = 0 and the other two give the width.
  const TPicturePoint c[4] = {xf.Apply(box.MinX, box.MinY), xf.Apply(box.MaxX, box.MinY), xf.Apply(box.MinX, box.MaxY),
                              xf.Apply(box.MaxX, box.MaxY)};
  for (const TPicturePoint& p : c)
    if (!Finite(p)) return;
  for (const TPicturePoint& p : c) ext.Add(p);
}

}  // namespace picture

std::vector<TPicturePoint> ArcPoints(double cx, double cy, double r, double start, double sweep, double tilt,
                                     double flat) {
  TPicturePoint pts[picture::kMaxArcSegments + 1];
  const std::size_t n = picture::FlattenArc(cx, cy, r, start, sweep, tilt, flat, pts);
  return {pts, pts + n};
}

}  // namespace veltrano
