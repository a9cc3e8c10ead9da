#include "picture/DrawingPicture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"

namespace veltrano {
namespace {

constexpr double kPi = std::numbers::pi;

bool Finite(const TPicturePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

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
double Length(double x, double y) { return x == 0 ? std::fabs(y) : y == 0 ? std::fabs(x) : std::hypot(x, y); }
double Sin(double rad) { return rad == 0 ? rad : std::sin(rad); }
double Cos(double rad) { return rad == 0 ? 1.0 : std::cos(rad); }

std::uint32_t FromColorRef(std::uint32_t c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

constexpr std::uint64_t kSaturated = std::uint64_t{1} << 62;
std::uint64_t AddSat(std::uint64_t a, std::uint64_t b) { return std::min(a + b, kSaturated); }  // both < 2^62

constexpr int kMaxArcSegments = 32;

// The flattened points of an arc into `out` (room for kMaxArcSegments + 1); how many, 0 for
// an arc that is no number.
std::size_t FlattenArc(double cx, double cy, double r, double start, double sweep, double tilt, double flat,
                       TPicturePoint* out) {
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !std::isfinite(start) ||
      !std::isfinite(sweep) || !std::isfinite(tilt))
    return 0;
  if (!std::isfinite(flat) || flat == 0) flat = 1;  // no flattening stored: a circle
  sweep = std::clamp(sweep, -2 * kPi, 2 * kPi);
  // About one segment per 11 degrees: a full circle is round at preview sizes.
  const int segments =
      std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / (2 * kPi / kMaxArcSegments))), 2, kMaxArcSegments);
  const double ct = std::cos(tilt), st = std::sin(tilt);
  for (int i = 0; i <= segments; ++i) {
    const double t = start + sweep * i / segments;
    const double x = r * std::cos(t), y = r * flat * std::sin(t);
    out[i] = {cx + x * ct - y * st, cy + x * st + y * ct};
  }
  return static_cast<std::size_t>(segments) + 1;
}

// The extent of an arc's flattened points without making them all. Untilted, each point is
// (cx + r cos t, cy + r flat sin t) to the last bit, and rounding keeps order, so the extremes
// come from the largest and smallest cos t and sin t over the steps, which depend only on the
// start and the sweep: those are remembered. Anything else is flattened.
class TArcExtents {
 public:
  // False when some point of the arc is no number (the arc is not drawn).
  bool Add(double cx, double cy, double r, double start, double sweep, double tilt, double flat, TPictureExtent& ext) {
    if (tilt == 0 && std::isfinite(cx) && std::isfinite(cy) && std::isfinite(r) && std::isfinite(start) &&
        std::isfinite(sweep)) {
      if (!std::isfinite(flat) || flat == 0) flat = 1;
      const double rf = r * flat;
      const TSteps& s = Steps(start, sweep);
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
    for (std::size_t i = 0; i < n; ++i)
      if (!Finite(pts[i])) return false;
    for (std::size_t i = 0; i < n; ++i) ext.Add(pts[i]);
    return true;
  }

 private:
  struct TSteps {
    double Start = 0, Sweep = 0;
    bool Known = false;
    double MinCos = 0, MaxCos = 0, MinSin = 0, MaxSin = 0;
  };

  const TSteps& Steps(double start, double sweep) {
    std::uint64_t a, b;
    std::memcpy(&a, &start, 8);
    std::memcpy(&b, &sweep, 8);
    TSteps& s = cache_[((a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full)) >> 56];
    if (s.Known && std::memcmp(&s.Start, &start, 8) == 0 && std::memcmp(&s.Sweep, &sweep, 8) == 0) return s;
    s.Known = true;
    s.Start = start;
    s.Sweep = sweep;
    sweep = std::clamp(sweep, -2 * kPi, 2 * kPi);  // as FlattenArc steps
    const int segments =
        std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / (2 * kPi / kMaxArcSegments))), 2, kMaxArcSegments);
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

  std::array<TSteps, 256> cache_{};
};

// The box a text takes: the base line from `at` to `end`, `height` up from it.
void AddTextBox(TPictureExtent& ext, const TPicturePoint& at, const TPicturePoint& end, const TPictureText& text) {
  ext.Add(at);
  const double rad = text.AngleDeg * std::numbers::pi / 180;
  const TPicturePoint up{-Sin(rad) * text.Height, Cos(rad) * text.Height};
  if (Finite(end) && std::isfinite(up.x) && std::isfinite(up.y)) {
    ext.Add(end);
    ext.Add({at.x + up.x, at.y + up.y});
    ext.Add({end.x + up.x, end.y + up.y});
  }
}

bool TextShown(const TPicturePoint& at, const TPictureText& text) {
  return Finite(at) && std::isfinite(text.Height) && std::isfinite(text.AngleDeg);
}

// The corners of `box` through `xf`.
void AddBox(TPictureExtent& ext, const TPictureExtent& box, const TXform& xf) {
  if (box.Empty) return;
  const TPicturePoint c[4] = {xf.Apply(box.MinX, box.MinY), xf.Apply(box.MaxX, box.MinY), xf.Apply(box.MinX, box.MaxY),
                              xf.Apply(box.MaxX, box.MaxY)};
  for (const TPicturePoint& p : c)
    if (!Finite(p)) return;
  for (const TPicturePoint& p : c) ext.Add(p);
}

// ---- JWW

int LayerIndexOf(const TEntJwwAttr& att) {
  // Out-of-range numbers are written as 0, so they are shown there too.
  const int g = att.nGLayer < 16 ? att.nGLayer : 0;
  const int l = att.nLayer < 16 ? att.nLayer : 0;
  return g * 16 + l;
}

// The entity arrays of the drawing or of one block definition.
struct TJwwLists {
  const std::vector<TEntJwwNo>* No;
  std::int32_t NoN;
  const std::vector<TEntJwwLine>* Line;
  const std::vector<TEntJwwEnko>* Enko;
  const std::vector<TEntJwwTen>* Ten;
  const std::vector<TEntJwwMoji>* Moji;
  const std::vector<TEntJwwSunpo>* Sunpo;
  const std::vector<TEntJwwSolid>* Solid;
  const std::vector<TEntJwwBlock>* Block;
  std::int32_t N[8];  // the counters by kind

  std::size_t Count() const { return std::min<std::size_t>(static_cast<std::size_t>(std::max(NoN, 0)), No->size()); }
};

TJwwLists TopLists(const TJwwData& d) {
  return {&d.EntNo,    static_cast<std::int32_t>(d.EntNo.size()),
          &d.EntLine,  &d.EntEnko,
          &d.EntTen,   &d.EntMoji,
          &d.EntSunpo, &d.EntSolid,
          &d.EntBlock, {0, d.EntLineN, d.EntEnkoN, d.EntTenN, d.EntMojiN, d.EntSunpoN, d.EntSolidN, d.EntBlockN}};
}

TJwwLists DefLists(const TEntJwwBlockDef& d) {
  return {&d.mNo,   d.N,       &d.mLine,  &d.mEnko,  &d.mTen,   &d.mMoji,   &d.mSunpo,
          &d.mSolid, &d.mBlock, {0, d.mLineN, d.mEnkoN, d.mTenN, d.mMojiN, d.mSunpoN, d.mSolidN, d.mBlockN}};
}

// How many records of a list count: as many as its counter says and it holds.
template <class T>
std::size_t Limit(const std::vector<T>* list, std::int32_t counter) {
  return std::min<std::size_t>(static_cast<std::size_t>(std::max(counter, 0)), list->size());
}

template <class T>
const T* Pick(const std::vector<T>* list, std::int32_t counter, std::int32_t index) {
  if (index < 0 || index >= counter || static_cast<std::size_t>(index) >= list->size()) return nullptr;
  return &(*list)[static_cast<std::size_t>(index)];
}

// Drawing units per unit of the text's size. The stored base line is what the drawing
// really shows, so it decides: its length over the length the size gives (a full-width
// character is one width wide, a half-width one half, with the spacing between).
double SizeFactor(const TEntJwwMoji& e) {
  double units = 0;
  for (char16_t ch : e.str) units += ch < 0x80 || (ch >= 0xFF61 && ch <= 0xFF9F) ? 0.5 : 1;
  const double nominal = units * std::fabs(e.dSizeX) + (e.str.size() > 1 ? (e.str.size() - 1) * e.dKankaku : 0);
  const double length = Length(e.end_x - e.start_x, e.end_y - e.start_y);
  if (!(nominal > 0) || !(length > 0) || !std::isfinite(length)) return 1;
  return std::clamp(length / nominal, 1e-3, 1e4);
}

// A text as drawn through `xf`; false for one whose base line has no length, which is never
// shown: drawings carry settings that way.
template <class X>
bool MojiText(const TEntJwwMoji& e, const X& xf, TPictureText& text, TPicturePoint& at, TPicturePoint& end) {
  if (e.start_x == e.end_x && e.start_y == e.end_y) return false;
  const double rad = e.degKakudo * kPi / 180, c = Cos(rad), sn = Sin(rad);
  const TPicturePoint along = xf.Direction(c, sn);
  const TPicturePoint up = xf.Direction(-sn, c);
  text.String = e.str;
  text.AngleDeg = xf.Identity() ? e.degKakudo : std::atan2(along.y, along.x) * 180 / kPi;
  const double k = SizeFactor(e);
  text.Height = std::fabs(e.dSizeY) * k * Length(up.x, up.y);
  text.Width = std::fabs(e.dSizeX) * k * Length(along.x, along.y);
  at = xf.Apply(e.start_x, e.start_y);
  end = xf.Apply(e.end_x, e.end_y);
  return true;
}

bool HasAux(const TEntJwwLine& l) { return l.start_x != 0 || l.start_y != 0 || l.end_x != 0 || l.end_y != 0; }
bool HasAux(const TEntJwwTen& t) { return t.start_x != 0 || t.start_y != 0; }

TXform InsertTransform(const TEntJwwBlock& e) {
  const double c = Cos(e.radKaitenKaku), s = Sin(e.radKaitenKaku);
  return {c * e.dBairitsuX, s * e.dBairitsuX, -s * e.dBairitsuY, c * e.dBairitsuY, e.DPKijunTen_x, e.DPKijunTen_y};
}

// What is known of one block definition before drawing, worked out once however often it is
// inserted: the box of what it draws, in its own coordinates, and how much it expands to.
struct TDefFacts {
  TPictureExtent Box;
  std::uint64_t Primitives = 0;  // at most, saturating
  std::uint64_t Nodes = 0;       // entities and inserts walked, saturating
  int Height = 1;                // levels of inserts, its own included
  std::uint8_t State = 0;        // 0 not yet seen, 1 being worked out, 2 known
  std::vector<bool> Skip;        // by index into its inserts: the ones that would close a cycle
};

// What one kind of primitive needs of the entity records, by kind.
struct TTotals {
  TPictureExtent Box;
  std::uint64_t Primitives = 0, Nodes = 0;
  int Height = 0;  // of the deepest insert in the list
};

}  // namespace

struct TPictureSource {
  std::shared_ptr<const TJwwData> Jww;
  std::shared_ptr<const TJwcData> Jwc;
  TPictureLimits Limits;
  std::array<std::uint32_t, 357> Screen{}, Print{};
  // Definition numbers are mostly small: looked up in DefByIndex where they fit, else in the map.
  std::vector<int> DefByIndex;
  std::unordered_map<std::uint32_t, int> DefByNumber;
  std::vector<TDefFacts> Defs;
};

namespace {

std::uint32_t Screen(const TPictureSource& src, std::uint16_t code) {
  return code < src.Screen.size() ? src.Screen[code] : src.Screen[1];
}
std::uint32_t Print(const TPictureSource& src, std::uint16_t code) {
  return code < src.Print.size() ? src.Print[code] : src.Print[1];
}

const TEntJwwBlockDef* DefOf(const TPictureSource& src, const TEntJwwBlock& e, int& index) {
  const auto number = e.nNumber;  // a packed field, copied out
  if (number < src.DefByIndex.size()) {
    index = src.DefByIndex[number];
    if (index < 0) return nullptr;
  } else {
    const auto found = src.DefByNumber.find(number);
    if (found == src.DefByNumber.end()) return nullptr;
    index = found->second;
  }
  return &src.Jww->EntBlockDef[static_cast<std::size_t>(index)];
}

// What the lines of a list add: the extent, and their layers counted by runs, as lines of
// one layer mostly come together.
struct TLineTotals {
  double MinX = HUGE_VAL, MinY = HUGE_VAL, MaxX = -HUGE_VAL, MaxY = -HUGE_VAL;
  std::uint64_t Count = 0;
  int RunLayer = 0;
  std::int64_t Run = 0;
};

// Lines are most of a drawing: they take this short path over lines[from, to), in a function
// of its own so that the extent stays in registers. Finite checks as x - x == 0, false for
// infinities and NaN.
[[gnu::noinline]] void LineSpan(const TEntJwwLine* lines, std::size_t from, std::size_t to, TLineTotals& out,
                                std::int64_t* counts) {
  std::uint64_t seen = 0;
  int runLayer = out.RunLayer;
  std::int64_t run = out.Run;
#if defined(__SSE2__)
  // (x, y) pairs at once: the lows and highs of both coordinates in two registers.
  __m128d low = _mm_set_pd(out.MinY, out.MinX), high = _mm_set_pd(out.MaxY, out.MaxX);
#else
  double minX = out.MinX, minY = out.MinY, maxX = out.MaxX, maxY = out.MaxY;
#endif
  for (std::size_t i = from; i < to; ++i) {
    const TEntJwwLine& e = lines[i];
    ++seen;
#if defined(__SSE2__)
    const auto* bytes = reinterpret_cast<const unsigned char*>(&e);
    double pair[4];  // start_x, start_y, end_x, end_y as they lie in the (packed) record
    std::memcpy(pair, bytes + offsetof(TEntJwwLine, start_x), sizeof pair);
    const __m128d a = _mm_loadu_pd(pair), b = _mm_loadu_pd(pair + 2);
    const __m128d zero = _mm_add_pd(_mm_sub_pd(a, a), _mm_sub_pd(b, b));
    if (_mm_movemask_pd(_mm_cmpeq_pd(zero, _mm_setzero_pd())) == 3) {
      low = _mm_min_pd(low, _mm_min_pd(a, b));
      high = _mm_max_pd(high, _mm_max_pd(a, b));
    }
#else
    const double sx = e.start_x, sy = e.start_y, ex = e.end_x, ey = e.end_y;
    if ((sx - sx) + (sy - sy) + (ex - ex) + (ey - ey) == 0) {
      minX = std::min(minX, std::min(sx, ex));
      maxX = std::max(maxX, std::max(sx, ex));
      minY = std::min(minY, std::min(sy, ey));
      maxY = std::max(maxY, std::max(sy, ey));
    }
#endif
    if (counts) {
      const int layer = LayerIndexOf(e.att);
      if (layer != runLayer) {
        counts[runLayer] += run;
        runLayer = layer;
        run = 0;
      }
      ++run;
    }
  }
#if defined(__SSE2__)
  double lows[2], highs[2];
  _mm_storeu_pd(lows, low);
  _mm_storeu_pd(highs, high);
  out.MinX = lows[0];
  out.MinY = lows[1];
  out.MaxX = highs[0];
  out.MaxY = highs[1];
#else
  out.MinX = minX;
  out.MinY = minY;
  out.MaxX = maxX;
  out.MaxY = maxY;
#endif
  out.Count += seen;
  out.RunLayer = runLayer;
  out.Run = run;
}

// The facts of one list of entities (the drawing's or a definition's), given the facts of
// every definition it inserts. `counts`, for the drawing's own list, gets the entities per layer.
class TJwwGatherer {
 public:
  TJwwGatherer(TPictureSource& src) : src_(src) {}

  // False when `stop` was raised. Nothing here depends on the order in which the list names
  // its entities, so each kind's records are taken straight from their array: the reader
  // lists every record once (the walk follows the list).
  bool Gather(const TJwwLists& lists, const std::vector<bool>* skip, TTotals& out, std::int64_t* counts,
              const std::atomic<bool>* stop) {
    std::size_t work = 0;
    const auto stopped = [&](std::size_t step) {
      work += step;
      if (work < 4096) return false;
      work = 0;
      return stop != nullptr && stop->load(std::memory_order_relaxed);
    };
    const auto count = [&](const TEntJwwAttr& att) {
      if (counts) ++counts[LayerIndexOf(att)];
    };
    std::uint64_t records = 0;

    TLineTotals lineTotals;
    const std::size_t lines = Limit(lists.Line, lists.N[kJwwKindLine]);
    for (std::size_t from = 0; from < lines; from += 4096) {
      if (stopped(4096)) return false;
      LineSpan(lists.Line->data(), from, std::min(lines, from + 4096), lineTotals, counts);
    }
    if (counts) counts[lineTotals.RunLayer] += lineTotals.Run;
    if (lineTotals.MinX <= lineTotals.MaxX) {
      out.Box.Add({lineTotals.MinX, lineTotals.MinY});
      out.Box.Add({lineTotals.MaxX, lineTotals.MaxY});
    }
    out.Primitives += lineTotals.Count;
    records += lines;

    for (std::size_t i = 0, n = Limit(lists.Enko, lists.N[kJwwKindEnko]); i < n; ++i, ++records) {
      if (stopped(1)) return false;
      const TEntJwwEnko& e = (*lists.Enko)[i];
      const double sweep = e.bZenEnFlg ? 2 * kPi : e.radEnkoKaku;
      arcs_.Add(e.start_x, e.start_y, e.dHankei, e.radKaishiKaku, sweep, e.radKatamukiKaku, e.dHenpeiRitsu, out.Box);
      ++out.Primitives;
      count(e.att);
    }
    for (std::size_t i = 0, n = Limit(lists.Ten, lists.N[kJwwKindTen]); i < n; ++i, ++records) {
      if (stopped(1)) return false;
      Ten((*lists.Ten)[i], out);
      count((*lists.Ten)[i].att);
    }
    for (std::size_t i = 0, n = Limit(lists.Moji, lists.N[kJwwKindMoji]); i < n; ++i, ++records) {
      if (stopped(1)) return false;
      Moji((*lists.Moji)[i], out);
      count((*lists.Moji)[i].att);
    }
    for (std::size_t i = 0, n = Limit(lists.Sunpo, lists.N[kJwwKindSunpo]); i < n; ++i, ++records) {
      if (stopped(1)) return false;
      const TEntJwwSunpo& e = (*lists.Sunpo)[i];
      Line(e.Sen, out);
      Moji(e.Moji, out);
      for (const TEntJwwLine* l : {&e.Ho1, &e.Ho2})
        if (HasAux(*l)) Line(*l, out);
      for (const TEntJwwTen* t : {&e.Te1, &e.Te2, &e.Kt1, &e.Kt2})
        if (HasAux(*t)) Ten(*t, out);
      count(e.att);
    }
    for (std::size_t i = 0, n = Limit(lists.Solid, lists.N[kJwwKindSolid]); i < n; ++i, ++records) {
      if (stopped(1)) return false;
      const TEntJwwSolid& e = (*lists.Solid)[i];
      const TPicturePoint p[4] = {{e.start_x, e.start_y}, {e.end_x, e.end_y}, {e.DPoint2_x, e.DPoint2_y},
                                  {e.DPoint3_x, e.DPoint3_y}};
      if (Finite(p[0]) && Finite(p[1]) && Finite(p[2]) && Finite(p[3]))
        for (const TPicturePoint& q : p) out.Box.Add(q);
      ++out.Primitives;
      count(e.att);
    }
    for (std::size_t i = 0, n = Limit(lists.Block, lists.N[kJwwKindBlock]); i < n; ++i, ++records) {
      if (stopped(1)) return false;
      const TEntJwwBlock& e = (*lists.Block)[i];
      count(e.att);
      int def = 0;
      if ((skip && i < skip->size() && (*skip)[i]) || DefOf(src_, e, def) == nullptr) continue;
      const TDefFacts& f = src_.Defs[static_cast<std::size_t>(def)];
      AddBox(out.Box, f.Box, InsertTransform(e));
      out.Primitives = AddSat(out.Primitives, f.Primitives);
      out.Nodes = AddSat(out.Nodes, f.Nodes);
      out.Height = std::max(out.Height, f.Height);
    }
    out.Nodes = AddSat(out.Nodes, records);
    out.Primitives = std::min(out.Primitives, kSaturated);
    return true;
  }

 private:
  void Line(const TEntJwwLine& e, TTotals& out) {
    const TPicturePoint a{e.start_x, e.start_y}, b{e.end_x, e.end_y};
    if (Finite(a) && Finite(b)) {
      out.Box.Add(a);
      out.Box.Add(b);
    }
    ++out.Primitives;
  }
  void Ten(const TEntJwwTen& e, TTotals& out) {
    const TPicturePoint a{e.start_x, e.start_y};
    if (Finite(a)) out.Box.Add(a);
    ++out.Primitives;
  }
  void Moji(const TEntJwwMoji& e, TTotals& out) {
    TPictureText text;
    TPicturePoint at, end;
    if (!MojiText(e, TXform{}, text, at, end)) return;
    if (TextShown(at, text)) AddTextBox(out.Box, at, end, text);
    ++out.Primitives;
  }

  TPictureSource& src_;
  TArcExtents arcs_;
};

// Works out the facts of every definition the drawing inserts, children before parents,
// without recursion (a chain of definitions may be as long as the file allows). An insert
// that leads back to a definition still being worked out closes a cycle: it is marked, and
// both the facts and the walk leave it out. False when `stop` was raised.
bool GatherDefinitions(TPictureSource& src, TJwwGatherer& gatherer, bool& cycle, const std::atomic<bool>* stop) {
  const TJwwData& doc = *src.Jww;
  src.Defs.resize(std::min<std::size_t>(doc.EntBlockDef.size(), static_cast<std::size_t>(std::max(doc.EntBlockDefN, 0))));
  struct TFrame {
    int Def;
    std::size_t Next;  // into the definition's inserts
  };
  std::vector<TFrame> stack;
  const auto visit = [&](int root) -> bool {
    if (src.Defs[static_cast<std::size_t>(root)].State != 0) return true;
    src.Defs[static_cast<std::size_t>(root)].State = 1;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      TFrame& frame = stack.back();
      const TEntJwwBlockDef& d = doc.EntBlockDef[static_cast<std::size_t>(frame.Def)];
      TDefFacts& facts = src.Defs[static_cast<std::size_t>(frame.Def)];
      const TJwwLists lists = DefLists(d);
      const std::size_t n = Limit(lists.Block, lists.N[kJwwKindBlock]);  // its inserts, in their array
      bool descended = false;
      while (!descended && frame.Next < n) {
        const std::size_t j = frame.Next++;
        int child = 0;
        if (DefOf(src, d.mBlock[j], child) == nullptr) continue;
        TDefFacts& c = src.Defs[static_cast<std::size_t>(child)];
        if (c.State == 1) {
          if (facts.Skip.empty()) facts.Skip.resize(d.mBlock.size());
          facts.Skip[j] = true;
          cycle = true;
        } else if (c.State == 0) {
          c.State = 1;
          stack.push_back({child, 0});  // `frame` and `facts` are not used past this
          descended = true;
        }
      }
      if (descended) continue;
      TTotals totals;
      if (!gatherer.Gather(lists, facts.Skip.empty() ? nullptr : &facts.Skip, totals, nullptr, stop)) return false;
      facts.Box = totals.Box;
      facts.Primitives = totals.Primitives;
      facts.Nodes = totals.Nodes;
      facts.Height = totals.Height + 1;
      facts.State = 2;
      stack.pop_back();
    }
    return true;
  };
  // Only what the drawing's own inserts use: definitions nobody inserts are never drawn.
  const std::size_t inserts = std::min<std::size_t>(static_cast<std::size_t>(std::max(doc.EntBlockN, 0)), doc.EntBlock.size());
  for (std::size_t i = 0; i < inserts; ++i) {
    int def = 0;
    if (DefOf(src, doc.EntBlock[i], def) != nullptr && !visit(def)) return false;
  }
  return true;
}

// Where the walk is: the inserts it is inside, each with its transform into the one around
// it. Points are placed insert by insert, outwards, as the extent placed the blocks' boxes, so
// that every point lies inside the extent to the last bit; directions (a text's angle and
// size) go through the whole transform at once.
struct TPlace {
  const TPlace* Parent = nullptr;  // null at the drawing's own level
  TXform Local;                    // into the parent's coordinates
  TXform Whole;                    // into the drawing's
  TPicturePoint Apply(double x, double y) const {
    if (Parent == nullptr) return {x, y};
    TPicturePoint p = Local.Apply(x, y);
    for (const TPlace* q = Parent; q->Parent != nullptr; q = q->Parent) p = q->Local.Apply(p.x, p.y);
    return p;
  }
  TPicturePoint Direction(double x, double y) const { return Whole.Direction(x, y); }
  bool Identity() const { return Whole.Identity(); }
  bool Inside() const { return Parent != nullptr; }
};

// Hands out the primitives of a JWW drawing.
class TJwwWalker {
 public:
  TJwwWalker(const TPictureSource& src, TPrimitiveVisitor visit, const std::atomic<bool>* stop)
      : src_(src), visit_(visit), stop_(stop) {}

  bool Run() {
    Walk(TopLists(*src_.Jww), nullptr, TPlace{}, -1, 0);
    return !stopped_;
  }

 private:
  // False once the walk is to end: stopped, or a limit reached.
  bool Going() {
    if (ended_) return false;
    if (++nodes_ > src_.Limits.MaxPrimitives * 4) {
      ended_ = true;
    } else if (stop_ && (nodes_ & 1023) == 0 && stop_->load(std::memory_order_relaxed)) {
      ended_ = stopped_ = true;
    }
    return !ended_;
  }

  void Emit(TPrimitiveKind kind, int layerIndex, std::uint32_t screen, std::uint32_t print, const TPicturePoint* pts,
            std::size_t n, const TPictureText* text = nullptr) {
    if (n == 0 || ended_) return;
    for (std::size_t i = 0; i < n; ++i)
      if (!Finite(pts[i])) return;
    if (primitives_ >= src_.Limits.MaxPrimitives) {
      ended_ = true;
      return;
    }
    ++primitives_;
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
  }

  // `owner` is the layer of the outermost insert, or -1 at the drawing's own level.
  void Walk(const TJwwLists& lists, const std::vector<bool>* skip, const TPlace& xf, int owner, int level) {
    const std::size_t n = lists.Count();
    for (std::size_t i = 0; i < n; ++i) {
      if (!Going()) return;
      const TEntJwwNo& no = (*lists.No)[i];
      if (no.EntType < 1 || no.EntType > 7) continue;
      const std::int32_t counter = lists.N[no.EntType];
      switch (no.EntType) {
        case kJwwKindLine:
          if (const auto* e = Pick(lists.Line, counter, no.EntNo)) AddLine(*e, xf, owner);
          break;
        case kJwwKindEnko:
          if (const auto* e = Pick(lists.Enko, counter, no.EntNo)) AddEnko(*e, xf, owner);
          break;
        case kJwwKindTen:
          if (const auto* e = Pick(lists.Ten, counter, no.EntNo)) AddTen(*e, xf, owner);
          break;
        case kJwwKindMoji:
          if (const auto* e = Pick(lists.Moji, counter, no.EntNo)) AddMoji(*e, xf, owner);
          break;
        case kJwwKindSunpo:
          if (const auto* e = Pick(lists.Sunpo, counter, no.EntNo)) AddSunpo(*e, xf, owner);
          break;
        case kJwwKindSolid:
          if (const auto* e = Pick(lists.Solid, counter, no.EntNo)) AddSolid(*e, xf, owner);
          break;
        case kJwwKindBlock:
          if (skip && static_cast<std::size_t>(no.EntNo) < skip->size() && (*skip)[static_cast<std::size_t>(no.EntNo)])
            break;
          if (const auto* e = Pick(lists.Block, counter, no.EntNo)) AddBlock(*e, xf, owner, level);
          break;
      }
    }
  }

  int LayerFor(const TEntJwwAttr& att, int owner) const { return owner >= 0 ? owner : LayerIndexOf(att); }
  std::uint32_t ScreenOf(const TEntJwwAttr& att) const { return Screen(src_, att.nPenColor); }
  std::uint32_t PrintOf(const TEntJwwAttr& att) const { return Print(src_, att.nPenColor); }

  void AddLine(const TEntJwwLine& e, const TPlace& xf, int owner) {
    const TPicturePoint p[2] = {xf.Apply(e.start_x, e.start_y), xf.Apply(e.end_x, e.end_y)};
    Emit(TPrimitiveKind::Line, LayerFor(e.att, owner), ScreenOf(e.att), PrintOf(e.att), p, 2);
  }

  void AddEnko(const TEntJwwEnko& e, const TPlace& xf, int owner) {
    const double sweep = e.bZenEnFlg ? 2 * kPi : e.radEnkoKaku;
    TPicturePoint pts[kMaxArcSegments + 1];
    const std::size_t n =
        FlattenArc(e.start_x, e.start_y, e.dHankei, e.radKaishiKaku, sweep, e.radKatamukiKaku, e.dHenpeiRitsu, pts);
    if (xf.Inside())
      for (std::size_t i = 0; i < n; ++i) pts[i] = xf.Apply(pts[i].x, pts[i].y);
    Emit(TPrimitiveKind::Polyline, LayerFor(e.att, owner), ScreenOf(e.att), PrintOf(e.att), pts, n);
  }

  void AddTen(const TEntJwwTen& e, const TPlace& xf, int owner) {
    const TPicturePoint p = xf.Apply(e.start_x, e.start_y);
    Emit(TPrimitiveKind::Point, LayerFor(e.att, owner), ScreenOf(e.att), PrintOf(e.att), &p, 1);
  }

  void AddMoji(const TEntJwwMoji& e, const TPlace& xf, int owner) {
    TPictureText text;
    TPicturePoint at, end;
    if (!MojiText(e, xf, text, at, end) || !TextShown(at, text)) return;
    Emit(TPrimitiveKind::Text, LayerFor(e.att, owner), ScreenOf(e.att), PrintOf(e.att), &at, 1, &text);
  }

  void AddSunpo(const TEntJwwSunpo& e, const TPlace& xf, int owner) {
    const int layer = LayerFor(e.att, owner);
    AddLine(e.Sen, xf, layer);
    AddMoji(e.Moji, xf, layer);
    // Older files hold no auxiliary parts; their zeros would pull the extent to the origin.
    for (const TEntJwwLine* l : {&e.Ho1, &e.Ho2})
      if (HasAux(*l)) AddLine(*l, xf, layer);
    for (const TEntJwwTen* t : {&e.Te1, &e.Te2, &e.Kt1, &e.Kt2})
      if (HasAux(*t)) AddTen(*t, xf, layer);
  }

  void AddSolid(const TEntJwwSolid& e, const TPlace& xf, int owner) {
    const TPicturePoint p[4] = {xf.Apply(e.start_x, e.start_y), xf.Apply(e.end_x, e.end_y),
                                xf.Apply(e.DPoint2_x, e.DPoint2_y), xf.Apply(e.DPoint3_x, e.DPoint3_y)};
    std::uint32_t screen = ScreenOf(e.att), print = PrintOf(e.att);
    if (e.att.nPenColor == 10) screen = print = FromColorRef(e.Color & 0xFFFFFF);
    Emit(TPrimitiveKind::Solid, LayerFor(e.att, owner), screen, print, p, 4);
  }

  void AddBlock(const TEntJwwBlock& e, const TPlace& xf, int owner, int level) {
    int def = 0;
    const TEntJwwBlockDef* d = DefOf(src_, e, def);
    if (d == nullptr || level >= src_.Limits.MaxBlockDepth) return;
    const TDefFacts& facts = src_.Defs[static_cast<std::size_t>(def)];
    if (facts.State != 2) return;  // never worked out: the build was stopped
    TPlace inner;
    inner.Parent = &xf;
    inner.Local = InsertTransform(e);
    inner.Whole = xf.Whole.Then(inner.Local);
    Walk(DefLists(*d), facts.Skip.empty() ? nullptr : &facts.Skip, inner, owner >= 0 ? owner : LayerIndexOf(e.att),
         level + 1);
  }

  const TPictureSource& src_;
  TPrimitiveVisitor visit_;
  const std::atomic<bool>* stop_;
  std::size_t nodes_ = 0, primitives_ = 0;
  bool ended_ = false, stopped_ = false;
};

// ---- JWC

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
  int units = 0;
  for (char16_t ch : e.s) units += ch < 0x80 || (ch >= 0xFF61 && ch <= 0xFF9F) ? 1 : 2;
  const double length = std::hypot(static_cast<double>(e.x2) - e.x1, static_cast<double>(e.y2) - e.y1);
  text.Width = units > 0 ? 2 * length / units : 0;
  text.Height = text.Width;
  out.Pen = e.no < jwc.EntMjtp.size() ? jwc.EntMjtp[e.no].penNo : 1;
  return out;
}

template <class T>
std::size_t JwcCount(std::int32_t counter, const std::vector<T>& list) {
  return std::min<std::size_t>(static_cast<std::size_t>(std::max(counter, 0)), list.size());
}

// Angles are held in degrees; equal start and end angles make a full circle.
double JwcSweep(const TEntJwcArc2& e) {
  double sweep = static_cast<double>(e.et) - e.st;
  if (sweep <= 0) sweep += 360;
  return sweep;
}

// Hands out the primitives of a JWC drawing: lines, arcs, points, then texts.
bool WalkJwc(const TPictureSource& src, TPrimitiveVisitor visit, const std::atomic<bool>* stop) {
  const TJwcData& jwc = *src.Jwc;
  std::size_t done = 0, left = src.Limits.MaxPrimitives;
  bool stopped = false;
  const auto going = [&] {
    if (left == 0) return false;
    if (stop && (++done & 1023) == 0 && stop->load(std::memory_order_relaxed)) stopped = true;
    return !stopped;
  };
  const auto emit = [&](TPrimitiveKind kind, int layer, int pen, const TPicturePoint* pts, std::size_t n,
                        const TPictureText* text = nullptr) {
    if (n == 0) return;
    for (std::size_t i = 0; i < n; ++i)
      if (!Finite(pts[i])) return;
    --left;
    TPrimitive p;
    p.Kind = kind;
    p.Group = static_cast<std::uint8_t>(layer >> 4);
    p.Layer = static_cast<std::uint8_t>(layer & 15);
    p.ScreenColor = JwcScreenColor(pen);
    p.PrintColor = JwcPrintColor(pen);
    p.Points = pts;
    p.PointCount = static_cast<std::uint32_t>(n);
    p.Text = text;
    visit(p);
  };
  for (std::size_t i = 0, n = JwcCount(jwc.lineN, jwc.EntLine); i < n && going(); ++i) {
    const TEntJwcLine& e = jwc.EntLine[i];
    const TPicturePoint p[2] = {{e.x1, e.y1}, {e.x2, e.y2}};
    emit(TPrimitiveKind::Line, e.lay, e.col, p, 2);
  }
  for (std::size_t i = 0, n = JwcCount(jwc.arcN, jwc.EntArc); i < n && going(); ++i) {
    const TEntJwcArc2& e = jwc.EntArc[i];
    const double rad = kPi / 180;
    TPicturePoint pts[kMaxArcSegments + 1];
    const std::size_t k = FlattenArc(e.x, e.y, e.r, e.st * rad, JwcSweep(e) * rad, e.tt * rad, e.h, pts);
    emit(TPrimitiveKind::Polyline, e.lay, e.col, pts, k);
  }
  for (std::size_t i = 0, n = JwcCount(jwc.tenN, jwc.EntTen); i < n && going(); ++i) {
    const TEntJwcTen& e = jwc.EntTen[i];
    const TPicturePoint p{e.x, e.y};
    emit(TPrimitiveKind::Point, e.lay, e.col, &p, 1);
  }
  for (std::size_t i = 0, n = JwcCount(jwc.mojiN, jwc.EntMoji); i < n && going(); ++i) {
    const TEntJwcMoji2& e = jwc.EntMoji[i];
    const TJwcText t = JwcText(jwc, e);
    const TPicturePoint at{e.x1, e.y1};
    if (TextShown(at, t.Text)) emit(TPrimitiveKind::Text, e.lay, t.Pen, &at, 1, &t.Text);
  }
  return !stopped;
}

void Warn(TDrawingPicture& pic, const std::string& text) { pic.Warnings.push_back(text); }

}  // namespace

std::int64_t TDrawingPicture::GroupCount(int group) const {
  std::int64_t n = 0;
  for (int l = 0; l < 16; ++l) n += LayerCounts[static_cast<std::size_t>(group * 16 + l)];
  return n;
}

std::vector<TPicturePoint> ArcPoints(double cx, double cy, double r, double start, double sweep, double tilt,
                                     double flat) {
  TPicturePoint pts[kMaxArcSegments + 1];
  const std::size_t n = FlattenArc(cx, cy, r, start, sweep, tilt, flat, pts);
  return {pts, pts + n};
}

std::uint32_t JwcScreenColor(int pen) {
  // Bright pens for a dark background.
  static constexpr std::uint32_t kScreen[7] = {0, 0x00FFFF, 0xFFFFFF, 0x00FF00, 0xFFFF00, 0xFF00FF, 0xFF8080};
  return pen >= 1 && pen <= 6 ? kScreen[pen] : kScreen[1];
}

std::uint32_t JwcPrintColor(int pen) {
  static constexpr std::uint32_t kPrint[7] = {0, 0x000000, 0x404040, 0x008000, 0x0000C0, 0xA000A0, 0xC00000};
  return pen >= 1 && pen <= 6 ? kPrint[pen] : kPrint[1];
}

bool TDrawingPicture::ForEachPrimitive(TPrimitiveVisitor visit, const std::atomic<bool>* stop) const {
  if (!source_ || Abandoned) return !Abandoned;
  if (source_->Jww) return TJwwWalker(*source_, visit, stop).Run();
  return WalkJwc(*source_, visit, stop);
}

TDrawingPicture BuildPicture(std::shared_ptr<const TJwwData> jww, const std::atomic<bool>* stop,
                             const TPictureLimits& limits) {
  TDrawingPicture pic;
  auto src = std::make_shared<TPictureSource>();
  src->Jww = std::move(jww);
  src->Limits = limits;
  const TJwwData& doc = *src->Jww;
  src->Screen.fill(0xFFFFFF);
  src->Print.fill(0x000000);
  for (std::size_t i = 0; i < doc.EntCol.size() && i < 10; ++i) {
    src->Screen[i] = FromColorRef(static_cast<std::uint32_t>(doc.EntCol[i].aPenColor));
    src->Print[i] = FromColorRef(static_cast<std::uint32_t>(doc.EntCol[i].aPrtPenColor));
  }
  for (std::size_t n = 1; n < doc.EntColS.size() && n <= 256; ++n) {
    src->Screen[100 + n] = FromColorRef(static_cast<std::uint32_t>(doc.EntColS[n].aPenColor));
    src->Print[100 + n] = FromColorRef(static_cast<std::uint32_t>(doc.EntColS[n].aPrtPenColor));
  }
  // The records are packed: their fields are copied out, never bound to a reference.
  for (std::size_t i = 0; i < doc.EntBlockDef.size() && static_cast<std::int32_t>(i) < doc.EntBlockDefN; ++i) {
    const auto number = doc.EntBlockDef[i].nNumber;
    const auto at = static_cast<std::size_t>(number);
    if (at < 4 * static_cast<std::size_t>(doc.EntBlockDefN) + 1024) {
      if (at >= src->DefByIndex.size()) src->DefByIndex.resize(at + 1, -1);
      if (src->DefByIndex[at] < 0) src->DefByIndex[at] = static_cast<int>(i);  // the first of a number wins
    } else {
      src->DefByNumber.emplace(number, static_cast<int>(i));
    }
  }
  TJwwGatherer gatherer(*src);
  bool cycle = false;
  TTotals top;
  if (!GatherDefinitions(*src, gatherer, cycle, stop) ||
      !gatherer.Gather(TopLists(doc), nullptr, top, pic.LayerCounts.data(), stop)) {
    pic.LayerCounts = {};
    pic.Abandoned = true;
    return pic;
  }
  pic.Extent = top.Box;
  if (cycle) Warn(pic, "a block inserts itself: that insert is left out");
  if (top.Height > limits.MaxBlockDepth) Warn(pic, "blocks nested too deep: the deepest are left out");
  if (top.Primitives > limits.MaxPrimitives) Warn(pic, "too many entities: the picture is incomplete");
  if (top.Nodes > limits.MaxPrimitives * 4) Warn(pic, "too many block inserts: the picture is incomplete");
  pic.source_ = std::move(src);
  return pic;
}

TDrawingPicture BuildPicture(std::shared_ptr<const TJwcData> jwc, const std::atomic<bool>* stop,
                             const TPictureLimits& limits) {
  TDrawingPicture pic;
  auto src = std::make_shared<TPictureSource>();
  src->Jwc = std::move(jwc);
  src->Limits = limits;
  const TJwcData& d = *src->Jwc;
  TPictureExtent& ext = pic.Extent;
  std::uint64_t primitives = 0;
  std::size_t done = 0;
  const auto stopped = [&] { return stop && (++done & 4095) == 0 && stop->load(std::memory_order_relaxed); };
  for (std::size_t i = 0, n = JwcCount(d.lineN, d.EntLine); i < n; ++i) {
    if (stopped()) break;
    const TEntJwcLine& e = d.EntLine[i];
    const TPicturePoint a{e.x1, e.y1}, b{e.x2, e.y2};
    if (Finite(a) && Finite(b)) {
      ext.Add(a);
      ext.Add(b);
    }
    ++pic.LayerCounts[e.lay];
    ++primitives;
  }
  TArcExtents arcs;
  for (std::size_t i = 0, n = JwcCount(d.arcN, d.EntArc); i < n; ++i) {
    if (stopped()) break;
    const TEntJwcArc2& e = d.EntArc[i];
    const double rad = kPi / 180;
    arcs.Add(e.x, e.y, e.r, e.st * rad, JwcSweep(e) * rad, e.tt * rad, e.h, ext);
    ++pic.LayerCounts[e.lay];
    ++primitives;
  }
  for (std::size_t i = 0, n = JwcCount(d.tenN, d.EntTen); i < n; ++i) {
    if (stopped()) break;
    const TEntJwcTen& e = d.EntTen[i];
    const TPicturePoint a{e.x, e.y};
    if (Finite(a)) ext.Add(a);
    ++pic.LayerCounts[e.lay];
    ++primitives;
  }
  for (std::size_t i = 0, n = JwcCount(d.mojiN, d.EntMoji); i < n; ++i) {
    if (stopped()) break;
    const TEntJwcMoji2& e = d.EntMoji[i];
    const TJwcText t = JwcText(d, e);
    const TPicturePoint at{e.x1, e.y1};
    if (TextShown(at, t.Text)) AddTextBox(ext, at, {e.x2, e.y2}, t.Text);
    ++pic.LayerCounts[e.lay];
    ++primitives;
  }
  if (stop && stop->load(std::memory_order_relaxed)) {
    pic = TDrawingPicture{};
    pic.Abandoned = true;
    return pic;
  }
  if (primitives > limits.MaxPrimitives) Warn(pic, "too many entities: the picture is incomplete");
  pic.source_ = std::move(src);
  return pic;
}

namespace {
// A drawing the caller keeps alive: shared without ownership.
template <class T>
std::shared_ptr<const T> Unowned(const T& data) {
  return std::shared_ptr<const T>(std::shared_ptr<const T>(), &data);
}
}  // namespace

TDrawingPicture BuildPicture(const TJwwData& jww, const std::atomic<bool>* stop, const TPictureLimits& limits) {
  return BuildPicture(Unowned(jww), stop, limits);
}

TDrawingPicture BuildPicture(const TJwcData& jwc, const std::atomic<bool>* stop, const TPictureLimits& limits) {
  return BuildPicture(Unowned(jwc), stop, limits);
}

}  // namespace veltrano
