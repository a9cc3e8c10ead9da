#include "picture/DrawingPicture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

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

std::uint32_t FromColorRef(std::uint32_t c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// What all builders share: the output, the stop flag, the limits and the warnings.
class TPictureSink {
 public:
  TPictureSink(TDrawingPicture& pic, const std::atomic<bool>* stop, const TPictureLimits& limits)
      : pic_(pic), stop_(stop), limits_(limits) {}

  // False once the build is to end: stopped, or the primitive or work budget is spent.
  bool Going() {
    if (ended_) return false;
    if (++work_ > limits_.MaxPrimitives * 4) {
      Warn("too many block inserts: the picture is incomplete");
      ended_ = true;
    } else if (stop_ && (work_ & 1023) == 0 && stop_->load(std::memory_order_relaxed)) {
      pic_.Abandoned = true;
      ended_ = true;
    }
    return !ended_;
  }

  void Warn(const std::string& text) {
    if (std::find(pic_.Warnings.begin(), pic_.Warnings.end(), text) == pic_.Warnings.end())
      pic_.Warnings.push_back(text);
  }

  // Adds a primitive whose points all are finite; anything else is left out.
  void Add(TPrimitiveKind kind, int layerIndex, std::uint32_t screen, std::uint32_t print,
           const TPicturePoint* pts, std::size_t n, std::int32_t text = -1) {
    if (n == 0) return;
    for (std::size_t i = 0; i < n; ++i)
      if (!Finite(pts[i])) return;
    if (pic_.Primitives.size() >= limits_.MaxPrimitives || pic_.Points.size() + n > limits_.MaxPoints) {
      Warn("too many entities: the picture is incomplete");
      ended_ = true;
      return;
    }
    TPrimitive p;
    p.Kind = kind;
    p.Group = static_cast<std::uint8_t>(layerIndex >> 4);
    p.Layer = static_cast<std::uint8_t>(layerIndex & 15);
    p.ScreenColor = screen;
    p.PrintColor = print;
    p.FirstPoint = static_cast<std::uint32_t>(pic_.Points.size());
    p.PointCount = static_cast<std::uint32_t>(n);
    p.TextIndex = text;
    pic_.Primitives.push_back(p);
    for (std::size_t i = 0; i < n; ++i) {
      pic_.Points.push_back(pts[i]);
      pic_.Extent.Add(pts[i]);
    }
  }

  // `end` is the end of the base line: with the text's height it gives the box the extent
  // takes in, so that no text sticks out of a fitted picture.
  void AddText(int layerIndex, std::uint32_t screen, std::uint32_t print, const TPicturePoint& at,
               const TPicturePoint& end, TPictureText text) {
    if (!Finite(at) || !std::isfinite(text.Height) || !std::isfinite(text.AngleDeg)) return;
    const auto before = pic_.Primitives.size();
    Add(TPrimitiveKind::Text, layerIndex, screen, print, &at, 1, static_cast<std::int32_t>(pic_.Texts.size()));
    if (pic_.Primitives.size() == before) return;
    const double rad = text.AngleDeg * std::numbers::pi / 180;
    const TPicturePoint up{-std::sin(rad) * text.Height, std::cos(rad) * text.Height};
    if (Finite(end) && std::isfinite(up.x) && std::isfinite(up.y)) {
      pic_.Extent.Add(end);
      pic_.Extent.Add({at.x + up.x, at.y + up.y});
      pic_.Extent.Add({end.x + up.x, end.y + up.y});
    }
    pic_.Texts.push_back(std::move(text));
  }

  TDrawingPicture& Picture() { return pic_; }
  const TPictureLimits& Limits() const { return limits_; }

 private:
  TDrawingPicture& pic_;
  const std::atomic<bool>* stop_;
  TPictureLimits limits_;
  std::size_t work_ = 0;
  bool ended_ = false;
};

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
};

template <class T>
const T* Pick(const std::vector<T>* list, std::int32_t counter, std::int32_t index) {
  if (index < 0 || index >= counter || static_cast<std::size_t>(index) >= list->size()) return nullptr;
  return &(*list)[static_cast<std::size_t>(index)];
}

class TJwwPictureBuilder {
 public:
  TJwwPictureBuilder(const TJwwData& doc, TPictureSink& sink) : doc_(doc), sink_(sink) {
    screen_.fill(0xFFFFFF);
    print_.fill(0x000000);
    for (std::size_t i = 0; i < doc.EntCol.size() && i < 10; ++i) {
      screen_[i] = FromColorRef(static_cast<std::uint32_t>(doc.EntCol[i].aPenColor));
      print_[i] = FromColorRef(static_cast<std::uint32_t>(doc.EntCol[i].aPrtPenColor));
    }
    for (std::size_t n = 1; n < doc.EntColS.size() && n <= 256; ++n) {
      screen_[100 + n] = FromColorRef(static_cast<std::uint32_t>(doc.EntColS[n].aPenColor));
      print_[100 + n] = FromColorRef(static_cast<std::uint32_t>(doc.EntColS[n].aPrtPenColor));
    }
    // The records are packed: their fields are copied out, never bound to a reference.
    for (std::size_t i = 0; i < doc.EntBlockDef.size() && static_cast<std::int32_t>(i) < doc.EntBlockDefN; ++i) {
      const auto number = doc.EntBlockDef[i].nNumber;
      defByNumber_.emplace(number, static_cast<int>(i));  // the first of a number wins
    }
  }

  void Build() {
    // Growing the arrays would copy them and touch their memory twice over.
    TDrawingPicture& pic = sink_.Picture();
    const std::size_t n = doc_.EntNo.size();
    pic.Primitives.reserve(n + n / 4);
    pic.Points.reserve(2 * (n + n / 4) + 16 * static_cast<std::size_t>(std::max(doc_.EntEnkoN, 0)));
    const TJwwLists top{&doc_.EntNo, static_cast<std::int32_t>(doc_.EntNo.size()), &doc_.EntLine, &doc_.EntEnko,
                        &doc_.EntTen, &doc_.EntMoji, &doc_.EntSunpo, &doc_.EntSolid, &doc_.EntBlock,
                        {0, doc_.EntLineN, doc_.EntEnkoN, doc_.EntTenN, doc_.EntMojiN, doc_.EntSunpoN, doc_.EntSolidN,
                         doc_.EntBlockN}};
    Walk(top, TXform{}, -1);
  }

 private:
  std::uint32_t Screen(std::uint16_t code) const { return code < screen_.size() ? screen_[code] : screen_[1]; }
  std::uint32_t Print(std::uint16_t code) const { return code < print_.size() ? print_[code] : print_[1]; }

  // `owner` is the layer of the outermost insert, or -1 at the drawing's own level.
  void Walk(const TJwwLists& lists, const TXform& xf, int owner) {
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(lists.NoN, 0)), lists.No->size());
    for (std::size_t i = 0; i < n; ++i) {
      if (!sink_.Going()) return;
      const TEntJwwNo& no = (*lists.No)[i];
      if (no.EntType < 1 || no.EntType > 7) continue;
      const std::int32_t counter = lists.N[no.EntType];
      const TEntJwwAttr* att = nullptr;
      switch (no.EntType) {
        case kJwwKindLine:
          if (const auto* e = Pick(lists.Line, counter, no.EntNo)) {
            att = &e->att;
            AddLine(*e, xf, owner);
          }
          break;
        case kJwwKindEnko:
          if (const auto* e = Pick(lists.Enko, counter, no.EntNo)) {
            att = &e->att;
            AddEnko(*e, xf, owner);
          }
          break;
        case kJwwKindTen:
          if (const auto* e = Pick(lists.Ten, counter, no.EntNo)) {
            att = &e->att;
            AddTen(*e, xf, owner);
          }
          break;
        case kJwwKindMoji:
          if (const auto* e = Pick(lists.Moji, counter, no.EntNo)) {
            att = &e->att;
            AddMoji(*e, xf, owner);
          }
          break;
        case kJwwKindSunpo:
          if (const auto* e = Pick(lists.Sunpo, counter, no.EntNo)) {
            att = &e->att;
            AddSunpo(*e, xf, owner);
          }
          break;
        case kJwwKindSolid:
          if (const auto* e = Pick(lists.Solid, counter, no.EntNo)) {
            att = &e->att;
            AddSolid(*e, xf, owner);
          }
          break;
        case kJwwKindBlock:
          if (const auto* e = Pick(lists.Block, counter, no.EntNo)) {
            att = &e->att;
            AddBlock(*e, xf, owner);
          }
          break;
      }
      if (att && owner < 0) ++sink_.Picture().LayerCounts[static_cast<std::size_t>(LayerIndexOf(*att))];
    }
  }

  int LayerFor(const TEntJwwAttr& att, int owner) const { return owner >= 0 ? owner : LayerIndexOf(att); }

  void AddLine(const TEntJwwLine& e, const TXform& xf, int owner) {
    const TPicturePoint p[2] = {xf.Apply(e.start_x, e.start_y), xf.Apply(e.end_x, e.end_y)};
    sink_.Add(TPrimitiveKind::Line, LayerFor(e.att, owner), Screen(e.att.nPenColor), Print(e.att.nPenColor), p, 2);
  }

  void AddEnko(const TEntJwwEnko& e, const TXform& xf, int owner) {
    const double sweep = e.bZenEnFlg ? 2 * kPi : e.radEnkoKaku;
    std::vector<TPicturePoint> pts =
        ArcPoints(e.start_x, e.start_y, e.dHankei, e.radKaishiKaku, sweep, e.radKatamukiKaku, e.dHenpeiRitsu);
    if (!xf.Identity())
      for (TPicturePoint& p : pts) p = xf.Apply(p.x, p.y);
    sink_.Add(TPrimitiveKind::Polyline, LayerFor(e.att, owner), Screen(e.att.nPenColor), Print(e.att.nPenColor),
              pts.data(), pts.size());
  }

  void AddTen(const TEntJwwTen& e, const TXform& xf, int owner) {
    const TPicturePoint p = xf.Apply(e.start_x, e.start_y);
    sink_.Add(TPrimitiveKind::Point, LayerFor(e.att, owner), Screen(e.att.nPenColor), Print(e.att.nPenColor), &p, 1);
  }

  void AddMoji(const TEntJwwMoji& e, const TXform& xf, int owner) {
    // A text whose base line has no length is never shown: drawings carry settings that way.
    if (e.start_x == e.end_x && e.start_y == e.end_y) return;
    const int layer = LayerFor(e.att, owner);
    const double rad = e.degKakudo * kPi / 180;
    const TPicturePoint along = xf.Direction(std::cos(rad), std::sin(rad));
    const TPicturePoint up = xf.Direction(-std::sin(rad), std::cos(rad));
    TPictureText text;
    text.String = e.str;
    text.AngleDeg = xf.Identity() ? e.degKakudo : std::atan2(along.y, along.x) * 180 / kPi;
    const double k = SizeFactor(e);
    text.Height = std::fabs(e.dSizeY) * k * std::hypot(up.x, up.y);
    text.Width = std::fabs(e.dSizeX) * k * std::hypot(along.x, along.y);
    sink_.AddText(layer, Screen(e.att.nPenColor), Print(e.att.nPenColor), xf.Apply(e.start_x, e.start_y),
                  xf.Apply(e.end_x, e.end_y), std::move(text));
  }

  // Drawing units per unit of the text's size. The stored base line is what the drawing
  // really shows, so it decides: its length over the length the size gives (a full-width
  // character is one width wide, a half-width one half, with the spacing between).
  static double SizeFactor(const TEntJwwMoji& e) {
    double units = 0;
    for (char16_t ch : e.str) units += ch < 0x80 || (ch >= 0xFF61 && ch <= 0xFF9F) ? 0.5 : 1;
    const double nominal = units * std::fabs(e.dSizeX) + (e.str.size() > 1 ? (e.str.size() - 1) * e.dKankaku : 0);
    const double length = std::hypot(e.end_x - e.start_x, e.end_y - e.start_y);
    if (!(nominal > 0) || !(length > 0) || !std::isfinite(length)) return 1;
    return std::clamp(length / nominal, 1e-3, 1e4);
  }

  void AddSunpo(const TEntJwwSunpo& e, const TXform& xf, int owner) {
    const int layer = LayerFor(e.att, owner);
    AddLine(e.Sen, xf, layer);
    AddMoji(e.Moji, xf, layer);
    // Older files hold no auxiliary parts; their zeros would pull the extent to the origin.
    for (const TEntJwwLine* l : {&e.Ho1, &e.Ho2})
      if (l->start_x != 0 || l->start_y != 0 || l->end_x != 0 || l->end_y != 0) AddLine(*l, xf, layer);
    for (const TEntJwwTen* t : {&e.Te1, &e.Te2, &e.Kt1, &e.Kt2})
      if (t->start_x != 0 || t->start_y != 0) AddTen(*t, xf, layer);
  }

  void AddSolid(const TEntJwwSolid& e, const TXform& xf, int owner) {
    const TPicturePoint p[4] = {xf.Apply(e.start_x, e.start_y), xf.Apply(e.end_x, e.end_y),
                                xf.Apply(e.DPoint2_x, e.DPoint2_y), xf.Apply(e.DPoint3_x, e.DPoint3_y)};
    std::uint32_t screen = Screen(e.att.nPenColor), print = Print(e.att.nPenColor);
    if (e.att.nPenColor == 10) screen = print = FromColorRef(e.Color & 0xFFFFFF);
    sink_.Add(TPrimitiveKind::Solid, LayerFor(e.att, owner), screen, print, p, 4);
  }

  void AddBlock(const TEntJwwBlock& e, const TXform& xf, int owner) {
    const auto number = e.nNumber;  // a packed field, copied out
    const auto found = defByNumber_.find(number);
    if (found == defByNumber_.end()) return;
    const int def = found->second;
    if (std::find(ancestry_.begin(), ancestry_.end(), def) != ancestry_.end()) {
      sink_.Warn("a block inserts itself: that insert is left out");
      return;
    }
    if (static_cast<int>(ancestry_.size()) >= sink_.Limits().MaxBlockDepth) {
      sink_.Warn("blocks nested too deep: the deepest are left out");
      return;
    }
    const double c = std::cos(e.radKaitenKaku), s = std::sin(e.radKaitenKaku);
    const TXform local{c * e.dBairitsuX, s * e.dBairitsuX, -s * e.dBairitsuY, c * e.dBairitsuY, e.DPKijunTen_x,
                       e.DPKijunTen_y};
    const TEntJwwBlockDef& d = doc_.EntBlockDef[static_cast<std::size_t>(def)];
    const TJwwLists lists{&d.mNo,   d.N,       &d.mLine,  &d.mEnko,  &d.mTen,   &d.mMoji,   &d.mSunpo,
                          &d.mSolid, &d.mBlock, {0, d.mLineN, d.mEnkoN, d.mTenN, d.mMojiN, d.mSunpoN, d.mSolidN, d.mBlockN}};
    ancestry_.push_back(def);
    Walk(lists, xf.Then(local), owner >= 0 ? owner : LayerIndexOf(e.att));
    ancestry_.pop_back();
  }

  const TJwwData& doc_;
  TPictureSink& sink_;
  std::array<std::uint32_t, 357> screen_{}, print_{};
  std::unordered_map<std::uint32_t, int> defByNumber_;
  std::vector<int> ancestry_;
};

}  // namespace

void TPictureExtent::Add(const TPicturePoint& p) {
  if (Empty) {
    MinX = MaxX = p.x;
    MinY = MaxY = p.y;
    Empty = false;
    return;
  }
  MinX = std::min(MinX, p.x);
  MaxX = std::max(MaxX, p.x);
  MinY = std::min(MinY, p.y);
  MaxY = std::max(MaxY, p.y);
}

std::int64_t TDrawingPicture::GroupCount(int group) const {
  std::int64_t n = 0;
  for (int l = 0; l < 16; ++l) n += LayerCounts[static_cast<std::size_t>(group * 16 + l)];
  return n;
}

std::vector<TPicturePoint> ArcPoints(double cx, double cy, double r, double start, double sweep, double tilt,
                                     double flat) {
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !std::isfinite(start) ||
      !std::isfinite(sweep) || !std::isfinite(tilt))
    return {};
  if (!std::isfinite(flat) || flat == 0) flat = 1;  // no flattening stored: a circle
  sweep = std::clamp(sweep, -2 * kPi, 2 * kPi);
  // About one segment per 11 degrees: a full circle is round at preview sizes.
  const int segments = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / (2 * kPi / 32))), 2, 32);
  const double ct = std::cos(tilt), st = std::sin(tilt);
  std::vector<TPicturePoint> pts;
  pts.reserve(static_cast<std::size_t>(segments) + 1);
  for (int i = 0; i <= segments; ++i) {
    const double t = start + sweep * i / segments;
    const double x = r * std::cos(t), y = r * flat * std::sin(t);
    pts.push_back({cx + x * ct - y * st, cy + x * st + y * ct});
  }
  return pts;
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

TDrawingPicture BuildPicture(const TJwwData& jww, const std::atomic<bool>* stop, const TPictureLimits& limits) {
  TDrawingPicture pic;
  TPictureSink sink(pic, stop, limits);
  TJwwPictureBuilder(jww, sink).Build();
  return pic;
}

TDrawingPicture BuildPicture(const TJwcData& jwc, const std::atomic<bool>* stop, const TPictureLimits& limits) {
  TDrawingPicture pic;
  TPictureSink sink(pic, stop, limits);
  const auto count = [&](std::uint8_t lay) { ++pic.LayerCounts[lay]; };
  const std::size_t lines = std::min<std::size_t>(static_cast<std::size_t>(std::max(jwc.lineN, 0)), jwc.EntLine.size());
  for (std::size_t i = 0; i < lines && sink.Going(); ++i) {
    const TEntJwcLine& e = jwc.EntLine[i];
    const TPicturePoint p[2] = {{e.x1, e.y1}, {e.x2, e.y2}};
    sink.Add(TPrimitiveKind::Line, e.lay, JwcScreenColor(e.col), JwcPrintColor(e.col), p, 2);
    count(e.lay);
  }
  const std::size_t arcs = std::min<std::size_t>(static_cast<std::size_t>(std::max(jwc.arcN, 0)), jwc.EntArc.size());
  for (std::size_t i = 0; i < arcs && sink.Going(); ++i) {
    const TEntJwcArc2& e = jwc.EntArc[i];
    // Angles are held in degrees; equal start and end angles make a full circle.
    double sweep = static_cast<double>(e.et) - e.st;
    if (sweep <= 0) sweep += 360;
    const double rad = kPi / 180;
    const std::vector<TPicturePoint> pts = ArcPoints(e.x, e.y, e.r, e.st * rad, sweep * rad, e.tt * rad, e.h);
    sink.Add(TPrimitiveKind::Polyline, e.lay, JwcScreenColor(e.col), JwcPrintColor(e.col), pts.data(), pts.size());
    count(e.lay);
  }
  const std::size_t points = std::min<std::size_t>(static_cast<std::size_t>(std::max(jwc.tenN, 0)), jwc.EntTen.size());
  for (std::size_t i = 0; i < points && sink.Going(); ++i) {
    const TEntJwcTen& e = jwc.EntTen[i];
    const TPicturePoint p{e.x, e.y};
    sink.Add(TPrimitiveKind::Point, e.lay, JwcScreenColor(e.col), JwcPrintColor(e.col), &p, 1);
    count(e.lay);
  }
  const std::size_t texts = std::min<std::size_t>(static_cast<std::size_t>(std::max(jwc.mojiN, 0)), jwc.EntMoji.size());
  for (std::size_t i = 0; i < texts && sink.Going(); ++i) {
    const TEntJwcMoji2& e = jwc.EntMoji[i];
    TPictureText text;
    text.String = e.s;
    text.AngleDeg = std::atan2(static_cast<double>(e.y2) - e.y1, static_cast<double>(e.x2) - e.x1) * 180 / kPi;
    // The record holds the base line, not a size: a full-width character spans two units.
    int units = 0;
    for (char16_t ch : e.s) units += ch < 0x80 || (ch >= 0xFF61 && ch <= 0xFF9F) ? 1 : 2;
    const double length = std::hypot(static_cast<double>(e.x2) - e.x1, static_cast<double>(e.y2) - e.y1);
    text.Width = units > 0 ? 2 * length / units : 0;
    text.Height = text.Width;
    const int pen = e.no < jwc.EntMjtp.size() ? jwc.EntMjtp[e.no].penNo : 1;
    sink.AddText(e.lay, JwcScreenColor(pen), JwcPrintColor(pen), {e.x1, e.y1}, {e.x2, e.y2}, std::move(text));
    count(e.lay);
  }
  return pic;
}

}  // namespace veltrano
