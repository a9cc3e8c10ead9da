#include "SyntheticDrawings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "util/BinaryStream.h"
#include "util/FileUtils.h"

namespace veltrano::bench {
namespace {

constexpr double kPi = 3.14159265358979323846;
const Text kImageName = u"bench.bmp";

TEntJwwAttr Attr(int group, int layer, int color, int style = 1, int width = 1) {
  TEntJwwAttr att;
  att.nGLayer = static_cast<std::uint16_t>(group & 15);
  att.nLayer = static_cast<std::uint16_t>(layer & 15);
  att.nPenColor = static_cast<std::uint16_t>(color);
  att.nPenStyle = static_cast<std::uint8_t>(style);
  att.nPenWidth = static_cast<std::uint16_t>(width);
  return att;
}

TEntJwwLine Line(const TEntJwwAttr& att, double x1, double y1, double x2, double y2) {
  TEntJwwLine line;
  line.att = att;
  line.start_x = x1;
  line.start_y = y1;
  line.end_x = x2;
  line.end_y = y2;
  return line;
}

TEntJwwEnko Arc(const TEntJwwAttr& att, double x, double y, double r, bool full) {
  TEntJwwEnko arc;
  arc.att = att;
  arc.start_x = x;
  arc.start_y = y;
  arc.dHankei = r;
  arc.radKaishiKaku = full ? 0.0 : kPi / 6;
  arc.radEnkoKaku = full ? 2 * kPi : kPi / 2;
  arc.radKatamukiKaku = 0.0;
  arc.dHenpeiRitsu = 1.0;
  arc.bZenEnFlg = full ? 1 : 0;
  return arc;
}

TEntJwwTen Point(const TEntJwwAttr& att, double x, double y, bool withTail) {
  TEntJwwTen ten;
  ten.att = att;
  ten.start_x = x;
  ten.start_y = y;
  if (withTail) {
    ten.att.nPenStyle = 100;
    ten.nCode = 3;
    ten.radKaitenKaku = kPi / 4;
    ten.dBairitsu = 2.0;
  } else {
    ten.dBairitsu = 1.0;
  }
  return ten;
}

TEntJwwMoji Moji(const TEntJwwAttr& att, double x, double y, const Text& str) {
  TEntJwwMoji moji;
  moji.att = att;
  moji.start_x = x;
  moji.start_y = y;
  moji.end_x = x + 3.0 * static_cast<double>(str.size());
  moji.end_y = y;
  moji.nMojiShu = 1;
  moji.dSizeX = 3.0;
  moji.dSizeY = 3.0;
  moji.dKankaku = 0.5;
  moji.degKakudo = 0.0;
  moji.strFontName = u"ＭＳ ゴシック";
  moji.str = str;
  return moji;
}

TEntJwwSolid Solid(const TEntJwwAttr& att, double x, double y, bool ownColor) {
  TEntJwwSolid solid;
  solid.att = att;
  solid.start_x = x;
  solid.start_y = y;
  solid.end_x = x + 100;
  solid.end_y = y;
  solid.DPoint2_x = x + 100;
  solid.DPoint2_y = y + 100;
  solid.DPoint3_x = x;
  solid.DPoint3_y = y + 100;
  if (ownColor) {
    solid.att.nPenColor = 10;
    solid.Color = 0x336699;
  }
  return solid;
}

TEntJwwBlock Insert(const TEntJwwAttr& att, double x, double y, std::uint32_t number) {
  TEntJwwBlock block;
  block.att = att;
  block.DPKijunTen_x = x;
  block.DPKijunTen_y = y;
  block.dBairitsuX = 1.0;
  block.dBairitsuY = 1.0;
  block.radKaitenKaku = 0.0;
  block.nNumber = number;
  return block;
}

TEntJwwSunpo Dimension(const TEntJwwAttr& att, double x, double y, double length) {
  TEntJwwSunpo dim;
  dim.att = att;
  dim.Sen = Line(att, x, y, x + length, y);
  dim.Moji = Moji(att, x + length / 2, y + 50, IntToText(static_cast<std::int32_t>(length)));
  dim.bSxfMode = 1;
  dim.Ho1 = Line(att, x, y - 100, x, y);
  dim.Ho2 = Line(att, x + length, y - 100, x + length, y);
  dim.Te1 = Point(att, x, y, true);
  dim.Te2 = Point(att, x + length, y, true);
  dim.Kt1 = Point(att, x, y - 100, false);
  dim.Kt2 = Point(att, x + length, y - 100, false);
  dim.Kt1.dBairitsu = dim.Kt2.dBairitsu = 0.0;
  return dim;
}

// Appends to an entity list (the drawing's or a definition's) through its order list.
struct TListBuilder {
  std::vector<TEntJwwNo>& order;
  std::vector<TEntJwwLine>& lines;
  std::vector<TEntJwwEnko>& arcs;
  std::vector<TEntJwwTen>& points;
  std::vector<TEntJwwMoji>& texts;
  std::vector<TEntJwwSunpo>& dims;
  std::vector<TEntJwwSolid>& solids;
  std::vector<TEntJwwBlock>& inserts;

  template <class R>
  void Add(std::vector<R>& list, std::int32_t kind, R record) {
    list.push_back(std::move(record));
    order.push_back({kind, static_cast<std::int32_t>(list.size() - 1)});
  }
};

TListBuilder BuilderOf(TJwwData& d) {
  return {d.EntNo, d.EntLine, d.EntEnko, d.EntTen, d.EntMoji, d.EntSunpo, d.EntSolid, d.EntBlock};
}
TListBuilder BuilderOf(TEntJwwBlockDef& d) {
  return {d.mNo, d.mLine, d.mEnko, d.mTen, d.mMoji, d.mSunpo, d.mSolid, d.mBlock};
}

// One cycle of the drawing's entity list: every kind, in the proportions of a typical plan.
void AddCycle(TListBuilder b, std::uint64_t c, std::uint32_t definitions) {
  const double x = static_cast<double>(c % 1000) * 1000.0, y = static_cast<double>(c / 1000) * 1000.0;
  const int g = static_cast<int>(c % 16), l = static_cast<int>((c / 16) % 16);
  for (int i = 0; i < 7; ++i) {
    const int style = (i == 6) ? 33 : 1 + i;  // one extended line type
    b.Add(b.lines, kJwwKindLine, Line(Attr(g, l, 1 + i, style), x + i * 10, y, x + i * 10 + 500, y + 300));
  }
  b.Add(b.arcs, kJwwKindEnko, Arc(Attr(g, l, 2), x + 200, y + 200, 150, false));
  b.Add(b.arcs, kJwwKindEnko, Arc(Attr(g, l, 105), x + 400, y + 200, 50, true));
  b.Add(b.points, kJwwKindTen, Point(Attr(g, l, 1), x + 10, y + 10, false));
  b.Add(b.points, kJwwKindTen, Point(Attr(g, l, 1), x + 20, y + 10, true));
  const Text number = IntToText(static_cast<std::int32_t>(c % 100000));
  b.Add(b.texts, kJwwKindMoji, Moji(Attr(g, l, 1), x, y + 400, u"Room " + number));
  b.Add(b.texts, kJwwKindMoji, Moji(Attr(g, l, 3), x, y + 450, u"居室 " + number + u" 床面積"));
  b.Add(b.solids, kJwwKindSolid, Solid(Attr(g, l, 4), x + 600, y, c % 2 == 0));
  b.Add(b.inserts, kJwwKindBlock, Insert(Attr(g, l, 1), x + 800, y + 800, 1 + static_cast<std::uint32_t>(c % definitions)));
  b.Add(b.dims, kJwwKindSunpo, Dimension(Attr(g, l, 5), x, y - 200, 500.0 + static_cast<double>(c % 7) * 10));
}

// Definition k (numbered from 1): a column outline, a mark and a label; every third one
// also inserts the two before it, so the definitions nest three levels deep.
TEntJwwBlockDef Definition(std::uint32_t k) {
  TEntJwwBlockDef def;
  def.att = Attr(0, 2, 1);
  def.nNumber = k;
  def.dtime = 1000 + k;
  def.strName = u"柱" + IntToText(static_cast<std::int32_t>(k));
  TListBuilder b = BuilderOf(def);
  const double sq[5][2] = {{0, 0}, {300, 0}, {300, 300}, {0, 300}, {0, 0}};
  for (int i = 0; i < 4; ++i) b.Add(b.lines, kJwwKindLine, Line(Attr(0, 2, 2), sq[i][0], sq[i][1], sq[i + 1][0], sq[i + 1][1]));
  b.Add(b.arcs, kJwwKindEnko, Arc(Attr(0, 2, 3), 150, 150, 100, true));
  b.Add(b.points, kJwwKindTen, Point(Attr(0, 2, 1), 150, 150, true));
  b.Add(b.solids, kJwwKindSolid, Solid(Attr(0, 2, 4), 0, 0, true));
  b.Add(b.texts, kJwwKindMoji, Moji(Attr(0, 2, 1), 0, 320, def.strName));
  if (k % 4 == 0) b.Add(b.dims, kJwwKindSunpo, Dimension(Attr(0, 2, 5), 0, -50, 300));
  if (k % 3 == 0) {
    b.Add(b.inserts, kJwwKindBlock, Insert(Attr(0, 2, 1), 400, 0, k - 1));
    b.Add(b.inserts, kJwwKindBlock, Insert(Attr(0, 2, 1), 800, 0, k - 2));
  }
  def.mLineN = static_cast<std::int32_t>(def.mLine.size());
  def.mEnkoN = static_cast<std::int32_t>(def.mEnko.size());
  def.mTenN = static_cast<std::int32_t>(def.mTen.size());
  def.mMojiN = static_cast<std::int32_t>(def.mMoji.size());
  def.mSunpoN = static_cast<std::int32_t>(def.mSunpo.size());
  def.mSolidN = static_cast<std::int32_t>(def.mSolid.size());
  def.mBlockN = static_cast<std::int32_t>(def.mBlock.size());
  def.N = static_cast<std::int32_t>(def.mNo.size());
  return def;
}

void SetTables(TJwwData& jww) {
  jww.EntLgrp.resize(16);
  jww.EntLay.resize(256);
  jww.EntCol.resize(10);
  jww.EntLtp1.resize(8);
  jww.EntLtp2.resize(5);
  jww.EntLtp3.resize(4);
  jww.EntColS.resize(257);
  jww.EntLtpS.resize(33);
  jww.EntMoj.resize(10);
  for (int g = 0; g < 16; ++g) {
    jww.EntLgrp[g].anGLay = 2;
    jww.EntLgrp[g].adScale = 100.0;
    jww.EntLgrp[g].aStrGLayName = u"グループ" + IntToText(g);
  }
  // As in real drawings: a few dozen named layers; the SXF names of the 16 standard colours
  // and line types, the user-defined ones unnamed.
  for (int i = 0; i < 256; ++i) {
    jww.EntLay[i].aanLay = 2;
    if (i % 8 == 0) jww.EntLay[i].aStrLayName = u"layer " + IntToText(i);
  }
  for (int i = 0; i < 10; ++i) {
    jww.EntCol[i] = {0x202020 * i, 1, 0x202020 * i, 1, 0.5};
    jww.EntMoj[i] = {2.0 + i, 2.0 + i, 0.0, 1};
  }
  const char16_t* colors[17] = {u"",        u"black",      u"red",       u"green",    u"blue",     u"yellow",
                                u"magenta", u"cyan",       u"white",     u"deeppink", u"brown",    u"orange",
                                u"lightgreen", u"lightblue", u"lavender", u"lightgray", u"darkgray"};
  const char16_t* lineTypes[17] = {u"",           u"continuous", u"dashed",      u"dashed spaced", u"long dashed dotted",
                                   u"long dashed double-dotted", u"long dashed triplicate-dotted", u"dotted",
                                   u"chain",      u"chain double dash", u"dashed dotted", u"double-dashed dotted",
                                   u"dashed double-dotted", u"double-dashed double-dotted", u"dashed triplicate-dotted",
                                   u"double-dashed triplicate-dotted", u"user"};
  for (int n = 1; n <= 16; ++n) {
    jww.EntColS[n].astrUDColorName = colors[n];
    jww.EntLtpS[n].astrUDLTypeName = lineTypes[n];
  }
}

void SetCounters(TJwwData& jww) {
  jww.EntLineN = static_cast<std::int32_t>(jww.EntLine.size());
  jww.EntEnkoN = static_cast<std::int32_t>(jww.EntEnko.size());
  jww.EntTenN = static_cast<std::int32_t>(jww.EntTen.size());
  jww.EntMojiN = static_cast<std::int32_t>(jww.EntMoji.size());
  jww.EntSunpoN = static_cast<std::int32_t>(jww.EntSunpo.size());
  jww.EntSolidN = static_cast<std::int32_t>(jww.EntSolid.size());
  jww.EntBlockN = static_cast<std::int32_t>(jww.EntBlock.size());
  jww.EntBlockDefN = static_cast<std::int32_t>(jww.EntBlockDef.size());
  jww.Enthd.n1 = static_cast<std::int32_t>(jww.EntNo.size());
  jww.Enthd.n2 = jww.EntBlockDefN;
}

void BuildJww(TJwwData& jww, const TJwwSpec& spec, std::uint64_t cycles) {
  jww.DataInit();
  jww.Enthd.jwID = u"JwwData.";
  jww.Enthd.jwVer = spec.Version;
  jww.Enthd.strMemo = spec.Memo;
  jww.Enthd.nZumen = 3;
  SetTables(jww);
  jww.SetFileOutOption(spec.Unicode ? 32 : 0);
  const std::uint32_t definitions = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(cycles / 100, 3, 3000));
  for (std::uint32_t k = 1; k <= definitions; ++k) jww.EntBlockDef.push_back(Definition(k));
  const auto n = static_cast<std::size_t>(cycles);
  jww.EntNo.reserve(n * 16 + 1);
  jww.EntLine.reserve(n * 7);
  jww.EntEnko.reserve(n * 2);
  jww.EntTen.reserve(n * 2);
  jww.EntMoji.reserve(n * 2 + 1);
  jww.EntSolid.reserve(n);
  jww.EntBlock.reserve(n);
  jww.EntSunpo.reserve(n);
  TListBuilder b = BuilderOf(jww);
  for (std::uint64_t c = 0; c < cycles; ++c) AddCycle(b, c, definitions);
  if (spec.Version >= 700 && spec.ImageBytes > 0) {
    b.Add(b.texts, kJwwKindMoji, Moji(Attr(1, 0, 1), 0, -2000, u"^@BM%temp%" + kImageName + u",0,-4000,2000,1500,0,1"));
    TBindImageType image;
    image.Fname = kImageName;
    jww.BindImage.push_back(image);
    jww.BindImageN = 1;
  }
  SetCounters(jww);
  jww.MakeBlockTree();
}

// A bitmap header in front of `size` bytes in all, filled block by block.
std::string WriteImage(const Text& path, std::uint64_t size) {
  try {
    TAtomicFileSink sink(path);
    std::vector<std::uint8_t> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 31);
    block[0] = 'B';
    block[1] = 'M';
    for (std::uint64_t done = 0; done < size;) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - done));
      sink.WriteAll(block.data(), n);
      done += n;
      block[0] = block[1] = 0x55;
    }
    sink.Commit();
    return {};
  } catch (const std::exception& e) {
    return std::string("writing the image: ") + e.what();
  }
}

}  // namespace

std::string WriteSyntheticJww(const TJwwSpec& spec, const Text& path, const Text& scratchFolder) {
  auto jww = std::make_unique<TJwwData>();
  // Size one cycle from a sample written to memory, then build what reaches the target.
  constexpr std::uint64_t kSampleCycles = 200;
  std::uint64_t fixedBytes = 0, cycleBytes = 1;
  {
    TJwwSpec small = spec;
    small.ImageBytes = 0;
    for (std::uint64_t cycles : {std::uint64_t{0}, kSampleCycles}) {
      BuildJww(*jww, small, cycles);
      TMemorySink sink;
      TBinaryWriter out(sink);
      jww->WriteHeaderSection(out, spec.Version);
      TJwwArchiveState state;
      jww->WriteEntityList(out, spec.Version, state);
      jww->WriteBlockDefs(out, spec.Version, state);
      out.Flush();
      if (cycles == 0) fixedBytes = sink.bytes.size();
      else cycleBytes = std::max<std::uint64_t>(1, (sink.bytes.size() - fixedBytes) / kSampleCycles);
    }
  }
  const std::uint64_t budget = spec.TargetBytes > fixedBytes + spec.ImageBytes ? spec.TargetBytes - fixedBytes - spec.ImageBytes : 0;
  BuildJww(*jww, spec, std::max<std::uint64_t>(1, budget / cycleBytes));

  const bool withImage = spec.Version >= 700 && spec.ImageBytes > 0;
  if (withImage) {
    if (std::string error = WriteImage(scratchFolder + kImageName, spec.ImageBytes); !error.empty()) return error;
    jww->BindImageFolder = scratchFolder;
    jww->BindImageExp = jww->BindImageExr = true;
  }
  const bool ok = jww->FileOut(path, spec.Version);
  if (withImage) RemoveFile(scratchFolder + kImageName);
  return ok ? std::string() : jww->LastError() + " (" + jww->LastErrorDetail() + ")";
}

std::string WriteSyntheticJwc(const TJwcSpec& spec, const Text& path) {
  auto jwc = std::make_unique<TJwcData>();
  TJwcData& d = *jwc;
  d.DataInit();
  d.Enthd.jwID = u"jw_cad(c)data.......01f";
  d.Enthd.comment1 = spec.Comment;
  d.Enthd.comment2 = u"synthetic";
  d.Enthd.scaleF = true;
  d.Enthd.dataUnit = TJwcData::PaperLength(d.Enthd.psize, d.Enthd.drawWidth) / static_cast<float>(d.Enthd.drawWidth);
  d.EntVten.resize(kJwcVtenCount);
  d.EntMjtp.resize(kJwcMojiTypeCount);
  for (int i = 0; i < kJwcMojiTypeCount; ++i) d.EntMjtp[i] = {1, static_cast<std::uint16_t>(20 + 5 * i), static_cast<std::uint16_t>(20 + 5 * i), 0};
  d.EntLgrp.resize(kJwcGroupCount);
  d.EntLay.resize(kJwcLayerCount);
  for (int g = 0; g < kJwcGroupCount; ++g) {
    d.EntLgrp[g].scale = 100.0f;
    d.EntLgrp[g].dispF = 1;
    d.EntLgrp[g].name = Text(u"G").append(IntToText(g));
  }
  for (int i = 0; i < kJwcLayerCount; ++i) {
    d.EntLay[i].dispF = 1;
    if (i % 5 == 0) d.EntLay[i].name = Text(u"L").append(IntToText(i));
  }
  // Texts share one 64 KB string area, so a large drawing is mostly lines, arcs and points.
  constexpr std::uint64_t kCycleBytes = 6 * 22 + 2 * 32 + 12;
  constexpr std::int64_t kTextArea = 60000;
  const std::uint64_t cycles = std::max<std::uint64_t>(1, spec.TargetBytes / kCycleBytes);
  std::int64_t area = 0;
  for (std::uint64_t c = 0; c < cycles; ++c) {
    const float x = static_cast<float>(c % 500), y = static_cast<float>((c / 500) % 500);
    const auto lay = static_cast<std::uint8_t>(c % 256);
    for (int i = 0; i < 6; ++i) {
      TEntJwcLine line;
      line.x1 = x;
      line.y1 = y;
      line.x2 = x + 5 + i;
      line.y2 = y + 3;
      line.typ = static_cast<std::uint8_t>(1 + i);
      line.col = static_cast<std::uint8_t>(1 + i % 6);
      line.lay = lay;
      d.EntLine.push_back(line);
    }
    for (int i = 0; i < 2; ++i) {
      TEntJwcArc2 arc;
      arc.x = x;
      arc.y = y;
      arc.r = 2.0f + i;
      arc.h = 1.0f;
      arc.st = 0.0f;
      arc.et = i == 0 ? static_cast<float>(kPi / 2) : static_cast<float>(2 * kPi);
      arc.typ = 1;
      arc.col = 3;
      arc.lay = lay;
      d.EntArc.push_back(arc);
    }
    TEntJwcTen ten;
    ten.x = x + 1;
    ten.y = y + 1;
    ten.col = 1;
    ten.lay = lay;
    d.EntTen.push_back(ten);
    if (c % 50 == 0 && area < kTextArea) {
      TEntJwcMoji2 moji;
      moji.x1 = x;
      moji.y1 = y + 4;
      moji.x2 = x + 20;
      moji.y2 = y + 4;
      moji.no = 1;
      moji.lay = lay;
      moji.s = c % 100 == 0 ? u"部屋 " : u"Room ";
      moji.s += IntToText(static_cast<std::int32_t>(c % 100000));
      area += static_cast<std::int64_t>(TextToAnsiBytes(moji.s).size()) + 1;
      d.EntMoji.push_back(moji);
    }
  }
  d.lineN = static_cast<std::int32_t>(d.EntLine.size());
  d.arcN = static_cast<std::int32_t>(d.EntArc.size());
  d.mojiN = static_cast<std::int32_t>(d.EntMoji.size());
  d.tenN = static_cast<std::int32_t>(d.EntTen.size());
  if (!d.FileOut(path)) return d.LastError() + " (" + d.LastErrorDetail() + ")";
  return {};
}

}  // namespace veltrano::bench
