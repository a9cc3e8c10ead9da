// The picture of a JWC drawing: lines, arcs, points and texts, each in its own array, with
// the fixed colours of the six pens.
#include <cmath>

#include "jwc/JwcUnit.h"
#include "picture/PictureGeometry.h"
#include "picture/PictureSource.h"

namespace veltrano {
namespace picture {
namespace {

// Reads a JWC drawing twice over the same four arrays: GatherJwc works out the extent and the
// entities per layer, and WalkJwc hands the primitives to a visitor. Both go through JwcText,
// JwcSweep and TextShown, so the extent is measured from the same text sizes and arc sweeps that
// are drawn; a change to one pass usually needs its match in the other. Pen numbers become colours
// only in the walk, through the two tables at the end.
struct TJwcText {
  TPictureText Text;
  int Pen = 1;
};

TJwcText JwcText(const TJwcData& jwc, const TEntJwcMoji2& e) {
  TJwcText out;
  TPictureText& text = out.Text;
  text.String = e.s;
  text.AngleDeg = std::atan2(static_cast<double>(e.y2) - e.y1, static_cast<double>(e.x2) - e.x1) * 180 / kPi;
  // The record holds the base line, not a size: a full-width character spans two units.
  const int units = TextUnits(e.s);
  const double length = std::hypot(static_cast<double>(e.x2) - e.x1, static_cast<double>(e.y2) - e.y1);
  text.Width = units > 0 ? 2 * length / units : 0;
  text.Height = text.Width;
  // The pen comes from the table entry that the text names; a number past the table's end falls
  // back to pen 1.
  out.Pen = e.no < jwc.EntMjtp.size() ? jwc.EntMjtp[e.no].penNo : 1;
  return out;
}

// Angles are held in degrees; equal start and end angles make a full circle.
double JwcSweep(const TEntJwcArc2& e) {
  double sweep = static_cast<double>(e.et) - e.st;
  // From 350 to 10 the difference is -340, which becomes a sweep of 20; a difference of 0 becomes
  // 360.
  if (sweep <= 0) sweep += 360;
  return sweep;
}

constexpr double kRadiansPerDegree = kPi / 180;

}  // namespace

// Lines, arcs, points, then texts.
bool WalkJwc(const TPictureSource& src, TPrimitiveVisitor visit, const std::atomic<bool>* stop) {
  const TJwcData& jwc = *src.Jwc;
  TPrimitiveSink sink(visit, src.Limits.MaxPrimitives, src.Hidden);
  std::size_t done = 0;
  bool stopped = false;
  // A full sink ends the loops without setting `stopped`, so the walk still returns true. The flag
  // is read on every 1024th call, and once seen it stays latched, which keeps the later loops from
  // starting.
  const auto going = [&] {
    if (!sink.Room()) return false;
    if (stop && (++done & 1023) == 0 && stop->load(std::memory_order_relaxed)) stopped = true;
    return !stopped;
  };
  const auto emit = [&](TPrimitiveKind kind, int layer, int pen, const TPicturePoint* pts, std::size_t n,
                        const TPictureText* text = nullptr) {
    sink.Emit(kind, layer, JwcScreenColor(pen), JwcPrintColor(pen), pts, n, text);
  };
  for (std::size_t i = 0, n = CountedRecords(jwc.lineN, jwc.EntLine); i < n && going(); ++i) {
    const TEntJwcLine& e = jwc.EntLine[i];
    const TPicturePoint p[2] = {{e.x1, e.y1}, {e.x2, e.y2}};
    emit(TPrimitiveKind::Line, e.lay, e.col, p, 2);
  }
  for (std::size_t i = 0, n = CountedRecords(jwc.arcN, jwc.EntArc); i < n && going(); ++i) {
    const TEntJwcArc2& e = jwc.EntArc[i];
    const double rad = kRadiansPerDegree;
    // A polyline has one point more than it has segments.
    TPicturePoint pts[kMaxArcSegments + 1];
    const std::size_t k = FlattenArc(e.x, e.y, e.r, e.st * rad, JwcSweep(e) * rad, e.tt * rad, e.h, pts);
    emit(TPrimitiveKind::Polyline, e.lay, e.col, pts, k);
  }
  for (std::size_t i = 0, n = CountedRecords(jwc.tenN, jwc.EntTen); i < n && going(); ++i) {
    const TEntJwcTen& e = jwc.EntTen[i];
    const TPicturePoint p{e.x, e.y};
    emit(TPrimitiveKind::Point, e.lay, e.col, &p, 1);
  }
  for (std::size_t i = 0, n = CountedRecords(jwc.mojiN, jwc.EntMoji); i < n && going(); ++i) {
    const TEntJwcMoji2& e = jwc.EntMoji[i];
    const TJwcText t = JwcText(jwc, e);
    const TPicturePoint at{e.x1, e.y1};
    if (TextShown(at, t.Text)) emit(TPrimitiveKind::Text, e.lay, t.Pen, &at, 1, &t.Text);
  }
  return !stopped;
}

bool GatherJwc(const TPictureSource& src, TDrawingPicture& pic, const std::atomic<bool>* stop) {
  const TJwcData& d = *src.Jwc;
  TPictureExtent ext;
  std::array<std::int64_t, 256> counts{};
  std::uint64_t primitives = 0;
  std::size_t done = 0;
  // Unlike the walk's check this one remembers nothing: it ends only the loop that asked, and the
  // next loop starts anyway.
  const auto stopped = [&] { return stop && (++done & 4095) == 0 && stop->load(std::memory_order_relaxed); };
  for (std::size_t i = 0, n = CountedRecords(d.lineN, d.EntLine); i < n; ++i) {
    if (stopped()) break;
    const TEntJwcLine& e = d.EntLine[i];
    const TPicturePoint a{e.x1, e.y1}, b{e.x2, e.y2};
    // One bad end keeps the whole line out of the extent, yet it still counts as an entity.
    if (Finite(a) && Finite(b)) {
      ext.Add(a);
      ext.Add(b);
    }
    ++counts[e.lay];
    ++primitives;
  }
  TArcExtents arcs;
  for (std::size_t i = 0, n = CountedRecords(d.arcN, d.EntArc); i < n; ++i) {
    if (stopped()) break;
    const TEntJwcArc2& e = d.EntArc[i];
    const double rad = kRadiansPerDegree;
    // These are the values the walk gives FlattenArc, already in radians.
    arcs.Add(e.x, e.y, e.r, e.st * rad, JwcSweep(e) * rad, e.tt * rad, e.h, ext);
    ++counts[e.lay];
    ++primitives;
  }
  for (std::size_t i = 0, n = CountedRecords(d.tenN, d.EntTen); i < n; ++i) {
    if (stopped()) break;
    const TEntJwcTen& e = d.EntTen[i];
    const TPicturePoint a{e.x, e.y};
    if (Finite(a)) ext.Add(a);
    ++counts[e.lay];
    ++primitives;
  }
  for (std::size_t i = 0, n = CountedRecords(d.mojiN, d.EntMoji); i < n; ++i) {
    if (stopped()) break;
    const TEntJwcMoji2& e = d.EntMoji[i];
    const TJwcText t = JwcText(d, e);
    const TPicturePoint at{e.x1, e.y1};
    if (TextShown(at, t.Text)) AddTextBox(ext, at, {e.x2, e.y2}, t.Text);
    ++counts[e.lay];
    ++primitives;
  }
  // This read settles the result, whichever loops broke off. It comes before the first write to
  // `pic`, so a stopped run leaves the picture untouched.
  if (stop && stop->load(std::memory_order_relaxed)) return false;
  pic.Extent = ext;
  pic.LayerCounts = counts;
  pic.AllLayers = src.Limits.AllLayers;  // nothing is hidden: the states stay editable
  if (primitives > src.Limits.MaxPrimitives) pic.Warnings.push_back("too many entities: the picture is incomplete");
  return true;
}

}  // namespace picture

std::uint32_t JwcScreenColor(int pen) {
  // Bright pens for a dark background.
  static constexpr std::uint32_t kScreen[7] = {0, 0x00FFFF, 0xFFFFFF, 0x00FF00, 0xFFFF00, 0xFF00FF, 0xFF8080};
  // Slot 0 is only padding that lets the pen number index directly; pen 0 or 9 gets pen 1's
  // colour.
  return pen >= 1 && pen <= 6 ? kScreen[pen] : kScreen[1];
}

std::uint32_t JwcPrintColor(int pen) {
  static constexpr std::uint32_t kPrint[7] = {0, 0x000000, 0x404040, 0x008000, 0x0000C0, 0xA000A0, 0xC00000};
  // The fallback matches the screen table's, so an unknown pen prints as 0x000000.
  return pen >= 1 && pen <= 6 ? kPrint[pen] : kPrint[1];
}

}  // namespace veltrano
