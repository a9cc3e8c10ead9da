// The picture of a JWW drawing: the facts worked out before drawing (extent, counts, the
// block definitions' boxes and sizes) and the walk that hands out its primitives, block
// inserts expanded.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "jww/JwwUnit.h"
#include "picture/PictureGeometry.h"
#include "picture/PictureSource.h"

namespace veltrano::picture {
namespace {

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

  std::size_t Count() const { return CountedRecords(NoN, *No); }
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

template <class T>
const T* Pick(const std::vector<T>* list, std::int32_t counter, std::int32_t index) {
  if (index < 0 || index >= counter || static_cast<std::size_t>(index) >= list->size()) return nullptr;
  return &(*list)[static_cast<std::size_t>(index)];
}

// Drawing units per unit of the text's size. The stored base line is what the drawing
// really shows, so it decides: its length over the length the size gives (a full-width
// character is one width wide, a half-width one half, with the spacing between).
double SizeFactor(const TEntJwwMoji& e) {
  const double units = TextUnits(e.str) / 2.0;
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

// A solid of this line-type code is an elliptic region, not four corners: its eight numbers
// are a centre, a radius, a flattening, a tilt, a start angle, a sweep and a last value,
// 100 in every drawing seen (another is drawn the same way and said in the warnings).
constexpr std::uint8_t kArcSolidStyle = 101;
constexpr double kArcSolidUsual = 100;

struct TArcSolid {
  double cx, cy, r, flat, tilt, start, sweep;
  bool Whole;  // a full turn: the ellipse, else the sector from the centre
  bool Usual;  // its last value is the one always seen
};

TArcSolid ArcSolidOf(const TEntJwwSolid& e) {
  TArcSolid a{e.start_x, e.start_y, e.end_x, e.end_y, e.DPoint2_x, e.DPoint2_y, e.DPoint3_x, false, true};
  a.Whole = std::fabs(a.sweep) >= 2 * kPi - 1e-9;
  if (a.Whole) a.sweep = 2 * kPi;
  a.Usual = e.DPoint3_y == kArcSolidUsual;
  return a;
}

TXform InsertTransform(const TEntJwwBlock& e) {
  const double c = Cos(e.radKaitenKaku), s = Sin(e.radKaitenKaku);
  return {c * e.dBairitsuX, s * e.dBairitsuX, -s * e.dBairitsuY, c * e.dBairitsuY, e.DPKijunTen_x, e.DPKijunTen_y};
}

// What one kind of primitive needs of the entity records, by kind.
struct TTotals {
  TPictureExtent Box;
  std::uint64_t Primitives = 0, Nodes = 0;
  int Height = 0;  // of the deepest insert in the list
};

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

// The extent of LineSpan's lines in four doubles. Low and High pick as the SSE2 instructions
// do, the second operand on a tie or a NaN, so that both forms give the same bits (the sign
// of a zero included).
double Low(double a, double b) { return a < b ? a : b; }
double High(double a, double b) { return a > b ? a : b; }

struct TPlainBox {
  double MinX, MinY, MaxX, MaxY;
  explicit TPlainBox(const TLineTotals& t) : MinX(t.MinX), MinY(t.MinY), MaxX(t.MaxX), MaxY(t.MaxY) {}
  void Add(const TEntJwwLine& e) {
    const double sx = e.start_x, sy = e.start_y, ex = e.end_x, ey = e.end_y;
    if ((sx - sx) + (sy - sy) + (ex - ex) + (ey - ey) == 0) {
      MinX = Low(MinX, Low(sx, ex));
      MinY = Low(MinY, Low(sy, ey));
      MaxX = High(MaxX, High(sx, ex));
      MaxY = High(MaxY, High(sy, ey));
    }
  }
  void Store(TLineTotals& t) const {
    t.MinX = MinX;
    t.MinY = MinY;
    t.MaxX = MaxX;
    t.MaxY = MaxY;
  }
};

#if defined(__SSE2__)
// (x, y) pairs at once: the lows and highs of both coordinates in two registers.
struct TSse2Box {
  __m128d Lows, Highs;
  explicit TSse2Box(const TLineTotals& t) : Lows(_mm_set_pd(t.MinY, t.MinX)), Highs(_mm_set_pd(t.MaxY, t.MaxX)) {}
  void Add(const TEntJwwLine& e) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&e);
    double pair[4];  // start_x, start_y, end_x, end_y as they lie in the (packed) record
    std::memcpy(pair, bytes + offsetof(TEntJwwLine, start_x), sizeof pair);
    const __m128d a = _mm_loadu_pd(pair), b = _mm_loadu_pd(pair + 2);
    const __m128d zero = _mm_add_pd(_mm_sub_pd(a, a), _mm_sub_pd(b, b));
    if (_mm_movemask_pd(_mm_cmpeq_pd(zero, _mm_setzero_pd())) == 3) {
      Lows = _mm_min_pd(Lows, _mm_min_pd(a, b));
      Highs = _mm_max_pd(Highs, _mm_max_pd(a, b));
    }
  }
  void Store(TLineTotals& t) const {
    double lows[2], highs[2];
    _mm_storeu_pd(lows, Lows);
    _mm_storeu_pd(highs, Highs);
    t.MinX = lows[0];
    t.MinY = lows[1];
    t.MaxX = highs[0];
    t.MaxY = highs[1];
  }
};
#endif

// Finite checks as x - x == 0, false for infinities and NaN. Inlined into each form's
// function of its own, so that the extent stays in registers.
template <class Box>
[[gnu::always_inline]] inline void Span(const TEntJwwLine* lines, std::size_t from, std::size_t to, TLineTotals& out,
                                        std::int64_t* counts) {
  std::uint64_t seen = 0;
  int runLayer = out.RunLayer;
  std::int64_t run = out.Run;
  Box box(out);
  for (std::size_t i = from; i < to; ++i) {
    const TEntJwwLine& e = lines[i];
    ++seen;
    box.Add(e);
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
  box.Store(out);
  out.Count += seen;
  out.RunLayer = runLayer;
  out.Run = run;
}

}  // namespace

[[gnu::noinline]] void LineSpan(const TEntJwwLine* lines, std::size_t from, std::size_t to, TLineTotals& out,
                                std::int64_t* counts) {
#if defined(__SSE2__)
  Span<TSse2Box>(lines, from, to, out, counts);
#else
  Span<TPlainBox>(lines, from, to, out, counts);
#endif
}

[[gnu::noinline]] void LineSpanPlain(const TEntJwwLine* lines, std::size_t from, std::size_t to, TLineTotals& out,
                                     std::int64_t* counts) {
  Span<TPlainBox>(lines, from, to, out, counts);
}

namespace {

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

    // Hidden layers matter at the drawing's own level only: what a block holds is drawn on
    // the insert's layer.
    filter_ = counts != nullptr && src_.AnyHidden;
    const std::size_t lines = CountedRecords(lists.N[kJwwKindLine], *lists.Line);
    // Most drawings hide only empty layers: the short path, counting the lines by layer
    // apart, and the lines again one by one only when some lie on a hidden layer.
    std::array<std::int64_t, 256> lineCounts{};
    TLineTotals lineTotals;
    for (std::size_t from = 0; from < lines; from += 4096) {
      if (stopped(4096)) return false;
      LineSpan(lists.Line->data(), from, std::min(lines, from + 4096), lineTotals, counts ? lineCounts.data() : nullptr);
    }
    lineCounts[static_cast<std::size_t>(lineTotals.RunLayer)] += lineTotals.Run;
    bool hiddenLines = false;
    if (counts)
      for (std::size_t l = 0; l < 256; ++l) {
        counts[l] += lineCounts[l];
        hiddenLines |= filter_ && lineCounts[l] > 0 && src_.Hidden[l];
      }
    if (hiddenLines) {
      for (std::size_t i = 0; i < lines; ++i) {
        if (stopped(1)) return false;
        const TEntJwwLine& e = (*lists.Line)[i];
        Line(e, Into(e.att, out));
      }
    } else {
      if (lineTotals.MinX <= lineTotals.MaxX) {
        out.Box.Add({lineTotals.MinX, lineTotals.MinY});
        out.Box.Add({lineTotals.MaxX, lineTotals.MaxY});
      }
      out.Primitives += lineTotals.Count;
    }
    records += lines;

    for (std::size_t i = 0, n = CountedRecords(lists.N[kJwwKindEnko], *lists.Enko); i < n; ++i, ++records) {
      if (stopped(1)) return false;
      const TEntJwwEnko& e = (*lists.Enko)[i];
      const double sweep = e.bZenEnFlg ? 2 * kPi : e.radEnkoKaku;
      TTotals& to = Into(e.att, out);
      arcs_.Add(e.start_x, e.start_y, e.dHankei, e.radKaishiKaku, sweep, e.radKatamukiKaku, e.dHenpeiRitsu, to.Box);
      ++to.Primitives;
      count(e.att);
    }
    for (std::size_t i = 0, n = CountedRecords(lists.N[kJwwKindTen], *lists.Ten); i < n; ++i, ++records) {
      if (stopped(1)) return false;
      Ten((*lists.Ten)[i], Into((*lists.Ten)[i].att, out));
      count((*lists.Ten)[i].att);
    }
    for (std::size_t i = 0, n = CountedRecords(lists.N[kJwwKindMoji], *lists.Moji); i < n; ++i, ++records) {
      if (stopped(1)) return false;
      Moji((*lists.Moji)[i], Into((*lists.Moji)[i].att, out));
      count((*lists.Moji)[i].att);
    }
    for (std::size_t i = 0, n = CountedRecords(lists.N[kJwwKindSunpo], *lists.Sunpo); i < n; ++i, ++records) {
      if (stopped(1)) return false;
      const TEntJwwSunpo& e = (*lists.Sunpo)[i];
      TTotals& to = Into(e.att, out);
      Line(e.Sen, to);
      Moji(e.Moji, to);
      for (const TEntJwwLine* l : {&e.Ho1, &e.Ho2})
        if (HasAux(*l)) Line(*l, to);
      for (const TEntJwwTen* t : {&e.Te1, &e.Te2, &e.Kt1, &e.Kt2})
        if (HasAux(*t)) Ten(*t, to);
      count(e.att);
    }
    for (std::size_t i = 0, n = CountedRecords(lists.N[kJwwKindSolid], *lists.Solid); i < n; ++i, ++records) {
      if (stopped(1)) return false;
      const TEntJwwSolid& e = (*lists.Solid)[i];
      TTotals& to = Into(e.att, out);
      if (e.att.nPenStyle == kArcSolidStyle) {
        const TArcSolid a = ArcSolidOf(e);
        if (arcs_.Add(a.cx, a.cy, a.r, a.start, a.sweep, a.tilt, a.flat, to.Box) && !a.Whole)
          to.Box.Add({a.cx, a.cy});
        if (!a.Usual) ++UnusualArcSolids;
      } else {
        const TPicturePoint p[4] = {{e.start_x, e.start_y}, {e.end_x, e.end_y}, {e.DPoint2_x, e.DPoint2_y},
                                    {e.DPoint3_x, e.DPoint3_y}};
        if (Finite(p[0]) && Finite(p[1]) && Finite(p[2]) && Finite(p[3]))
          for (const TPicturePoint& q : p) to.Box.Add(q);
      }
      ++to.Primitives;
      count(e.att);
    }
    for (std::size_t i = 0, n = CountedRecords(lists.N[kJwwKindBlock], *lists.Block); i < n; ++i, ++records) {
      if (stopped(1)) return false;
      const TEntJwwBlock& e = (*lists.Block)[i];
      count(e.att);
      int def = 0;
      if ((skip && i < skip->size() && (*skip)[i]) || DefOf(src_, e, def) == nullptr) continue;
      const TDefFacts& f = src_.Defs[static_cast<std::size_t>(def)];
      TTotals& to = Into(e.att, out);
      AddBox(to.Box, f.Box, InsertTransform(e));
      to.Primitives = AddSat(to.Primitives, f.Primitives);
      to.Nodes = AddSat(to.Nodes, f.Nodes);
      to.Height = std::max(to.Height, f.Height);
    }
    out.Nodes = AddSat(out.Nodes, records);
    out.Primitives = std::min(out.Primitives, kSaturated);
    return true;
  }

  // Arc solids whose last value is not the usual one, in the lists gathered.
  std::uint64_t UnusualArcSolids = 0;

 private:
  // Where an entity's facts go: `out`, or nowhere for one on a hidden layer.
  TTotals& Into(const TEntJwwAttr& att, TTotals& out) {
    if (!filter_ || !src_.Hidden[static_cast<std::size_t>(LayerIndexOf(att))]) return out;
    hidden_ = TTotals{};
    return hidden_;
  }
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
  bool filter_ = false;
  TTotals hidden_;
};

// Works out the facts of every definition the drawing inserts, children before parents,
// without recursion (a chain of definitions may be as long as the file allows). An insert
// that leads back to a definition still being worked out closes a cycle: it is marked, and
// both the facts and the walk leave it out. False when `stop` was raised.
bool GatherDefinitions(TPictureSource& src, TJwwGatherer& gatherer, bool& cycle, const std::atomic<bool>* stop) {
  const TJwwData& doc = *src.Jww;
  src.Defs.resize(CountedRecords(doc.EntBlockDefN, doc.EntBlockDef));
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
      const std::size_t n = CountedRecords(lists.N[kJwwKindBlock], *lists.Block);  // its inserts, in their array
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
  const std::size_t inserts = CountedRecords(doc.EntBlockN, doc.EntBlock);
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
      : src_(src), sink_(visit, src.Limits.MaxPrimitives, src.Hidden), stop_(stop) {}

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
    if (!ended_ && !sink_.Emit(kind, layerIndex, screen, print, pts, n, text)) ended_ = true;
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

  // Four corners, or an arc solid's region as one outline: the sector's centre first, then its arc.
  void AddSolid(const TEntJwwSolid& e, const TPlace& xf, int owner) {
    TPicturePoint pts[kMaxArcSegments + 2];
    std::size_t n = 0;
    if (e.att.nPenStyle == kArcSolidStyle) {
      const TArcSolid a = ArcSolidOf(e);
      if (!a.Whole) pts[n++] = {a.cx, a.cy};
      const std::size_t k = FlattenArc(a.cx, a.cy, a.r, a.start, a.sweep, a.tilt, a.flat, pts + n);
      if (k == 0) return;
      n += k;
      if (xf.Inside())
        for (std::size_t i = 0; i < n; ++i) pts[i] = xf.Apply(pts[i].x, pts[i].y);
    } else {
      pts[n++] = xf.Apply(e.start_x, e.start_y);
      pts[n++] = xf.Apply(e.end_x, e.end_y);
      pts[n++] = xf.Apply(e.DPoint2_x, e.DPoint2_y);
      pts[n++] = xf.Apply(e.DPoint3_x, e.DPoint3_y);
    }
    std::uint32_t screen = ScreenOf(e.att), print = PrintOf(e.att);
    if (e.att.nPenColor == 10) screen = print = FromColorRef(e.Color & 0xFFFFFF);
    Emit(TPrimitiveKind::Solid, LayerFor(e.att, owner), screen, print, pts, n);
  }

  // An insert decides by its own layer: what its block holds is drawn when the insert's layer
  // is shown, whatever layers the block's entities name (they are drawn on the insert's layer
  // too). Real drawings insert blocks on a shown layer whose entities name hidden ones; the
  // file alone does not tell whether Jw_cad leaves those out.
  void AddBlock(const TEntJwwBlock& e, const TPlace& xf, int owner, int level) {
    if (owner < 0 && src_.Hidden[static_cast<std::size_t>(LayerIndexOf(e.att))]) return;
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
  TPrimitiveSink sink_;
  const std::atomic<bool>* stop_;
  std::size_t nodes_ = 0;
  bool ended_ = false, stopped_ = false;
};

}  // namespace

bool GatherJww(TPictureSource& src, TDrawingPicture& pic, const std::atomic<bool>* stop) {
  const TJwwData& doc = *src.Jww;
  src.Screen.fill(0xFFFFFF);
  src.Print.fill(0x000000);
  for (std::size_t i = 0; i < doc.EntCol.size() && i < 10; ++i) {
    src.Screen[i] = FromColorRef(static_cast<std::uint32_t>(doc.EntCol[i].aPenColor));
    src.Print[i] = FromColorRef(static_cast<std::uint32_t>(doc.EntCol[i].aPrtPenColor));
  }
  for (std::size_t n = 1; n < doc.EntColS.size() && n <= 256; ++n) {
    src.Screen[100 + n] = FromColorRef(static_cast<std::uint32_t>(doc.EntColS[n].aPenColor));
    src.Print[100 + n] = FromColorRef(static_cast<std::uint32_t>(doc.EntColS[n].aPrtPenColor));
  }
  if (!doc.EntCol.empty()) pic.ScreenBackground = src.Screen[0];
  // The records are packed: their fields are copied out, never bound to a reference.
  for (std::size_t i = 0; i < doc.EntBlockDef.size() && static_cast<std::int32_t>(i) < doc.EntBlockDefN; ++i) {
    const auto number = doc.EntBlockDef[i].nNumber;
    const auto at = static_cast<std::size_t>(number);
    if (at < 4 * static_cast<std::size_t>(doc.EntBlockDefN) + 1024) {
      if (at >= src.DefByIndex.size()) src.DefByIndex.resize(at + 1, -1);
      if (src.DefByIndex[at] < 0) src.DefByIndex[at] = static_cast<int>(i);  // the first of a number wins
    } else {
      src.DefByNumber.emplace(number, static_cast<int>(i));
    }
  }
  for (std::size_t g = 0; g < doc.EntLgrp.size() && g < 16; ++g) pic.GroupStates[g] = doc.EntLgrp[g].anGLay;
  for (std::size_t i = 0; i < doc.EntLay.size() && i < 256; ++i) pic.LayerStates[i] = doc.EntLay[i].aanLay;
  pic.AllLayers = src.Limits.AllLayers;
  if (!src.Limits.AllLayers)
    for (int i = 0; i < 256; ++i) src.AnyHidden |= src.Hidden[static_cast<std::size_t>(i)] = !pic.Shown(i);
  TJwwGatherer gatherer(src);
  bool cycle = false;
  TTotals top;
  std::array<std::int64_t, 256> counts{};
  if (!GatherDefinitions(src, gatherer, cycle, stop) || !gatherer.Gather(TopLists(doc), nullptr, top, counts.data(), stop))
    return false;
  pic.LayerCounts = counts;
  pic.Extent = top.Box;
  const TPictureLimits& limits = src.Limits;
  if (cycle) pic.Warnings.push_back("a block inserts itself: that insert is left out");
  if (top.Height > limits.MaxBlockDepth) pic.Warnings.push_back("blocks nested too deep: the deepest are left out");
  if (top.Primitives > limits.MaxPrimitives) pic.Warnings.push_back("too many entities: the picture is incomplete");
  if (top.Nodes > limits.MaxPrimitives * 4) pic.Warnings.push_back("too many block inserts: the picture is incomplete");
  if (gatherer.UnusualArcSolids > 0)
    pic.Warnings.push_back(std::to_string(gatherer.UnusualArcSolids) +
                           " arc solids of an unknown kind (last value not 100): drawn as the others");
  return true;
}

bool WalkJww(const TPictureSource& src, TPrimitiveVisitor visit, const std::atomic<bool>* stop) {
  return TJwwWalker(src, visit, stop).Run();
}

}  // namespace veltrano::picture
