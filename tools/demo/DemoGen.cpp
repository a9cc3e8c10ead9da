// veltrano-demo-gen: writes a few small example drawings with the program's own writers,
// so the demo (and the command-line tests) have drawings to convert on any machine:
//   plan-600.jww  a JWW drawing of version 6.00
//   plan-700.jww  a JWW drawing of version 7.00 with a bound image
//   plan.jwc      a JW_CAD for DOS drawing
// Usage: veltrano-demo-gen OUTDIR
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "util/BinaryStream.h"
#include "util/FileUtils.h"

using namespace veltrano;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The names a fresh drawing typically carries before anyone has named its layers: a few
// short working names, the rest empty.
void SetStartingNames(std::vector<Text>& groups, std::vector<Text>& layers) {
  groups[0] = u"1F";
  groups[1] = u"2F";
  layers[0] = u"lines";
  layers[1] = u"walls";
  layers[2] = u"text";
  layers[16] = u"lines";
}

TEntJwwAttr Attr(int group, int layer, int color, int style = 1) {
  TEntJwwAttr att;
  att.nGLayer = static_cast<std::uint16_t>(group);
  att.nLayer = static_cast<std::uint16_t>(layer);
  att.nPenColor = static_cast<std::uint16_t>(color);
  att.nPenStyle = static_cast<std::uint8_t>(style);
  att.nPenWidth = 1;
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

TEntJwwMoji Text_(const TEntJwwAttr& att, double x, double y, const Text& str) {
  TEntJwwMoji moji;
  moji.att = att;
  moji.start_x = x;
  moji.start_y = y;
  moji.nMojiShu = 1;
  moji.dSizeX = 3.0;
  moji.dSizeY = 3.0;
  moji.dKankaku = 0.0;
  moji.end_x = x + 3.0 * static_cast<double>(str.size());
  moji.end_y = y;
  moji.strFontName = u"ＭＳ ゴシック";
  moji.str = str;
  return moji;
}

void Add(TJwwData& jww, std::int32_t kind, std::int32_t index) { jww.EntNo.push_back({kind, index}); }

// A one-storey plan: outer walls, a door swing, a column block inserted at the corners, a
// point, a title and, for 7.00, a bound image.
void BuildJww(TJwwData& jww, std::int32_t version, const Text& memo, bool withImage) {
  jww.DataInit();
  jww.Enthd.jwID = u"JwwData.";
  jww.Enthd.jwVer = version;
  jww.Enthd.strMemo = memo;
  jww.Enthd.nZumen = 3;  // A3
  jww.EntLgrp.resize(16);
  jww.EntLay.resize(256);
  jww.EntCol.resize(10);
  jww.EntLtp1.resize(8);
  jww.EntLtp2.resize(5);
  jww.EntLtp3.resize(4);
  jww.EntColS.resize(257);
  jww.EntLtpS.resize(33);
  jww.EntMoj.resize(10);
  for (auto& g : jww.EntLgrp) {
    g.anGLay = 2;
    g.adScale = 100.0;
  }
  for (auto& l : jww.EntLay) l.aanLay = 2;
  const std::uint32_t colors[10] = {0xFFFFFF, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000,
                                    0x00FFFF, 0xFF00FF, 0xFFFF00, 0x808080, 0x404040};
  for (int i = 0; i < 10; ++i) {
    jww.EntCol[i].aPenColor = static_cast<std::int32_t>(colors[i]);
    jww.EntCol[i].anPenWidth = 1;
    jww.EntCol[i].aPrtPenColor = static_cast<std::int32_t>(colors[i]);
    jww.EntCol[i].anPrtPenWidth = 1;
    jww.EntCol[i].adPrtTenHankei = 0.5;
    jww.EntMoj[i].adMojiX = 2.0 + i;
    jww.EntMoj[i].adMojiY = 2.0 + i;
    jww.EntMoj[i].anMojiCol = 1;
  }
  const char16_t* sxf[17] = {u"",        u"black", u"red",    u"green",   u"blue",    u"yellow",
                             u"magenta", u"cyan",  u"white",  u"deeppink", u"brown",  u"orange",
                             u"lightgreen", u"lightblue", u"lavender", u"lightgray", u"darkgray"};
  for (int n = 1; n <= 16; ++n) jww.EntColS[n].astrUDColorName = sxf[n];
  std::vector<Text> groups(16), layers(256);
  SetStartingNames(groups, layers);
  for (int g = 0; g < 16; ++g) jww.EntLgrp[g].aStrGLayName = groups[g];
  for (int i = 0; i < 256; ++i) jww.EntLay[i].aStrLayName = layers[i];

  // Walls on layer 0-1, grid lines on 0-0.
  const double w = 9100, h = 7280;
  const double corners[5][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    jww.EntLine.push_back(Line(Attr(0, 1, 2), corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1]));
    Add(jww, kJwwKindLine, static_cast<std::int32_t>(jww.EntLine.size() - 1));
  }
  jww.EntLine.push_back(Line(Attr(0, 0, 6, 5), w / 2, -1000, w / 2, h + 1000));
  Add(jww, kJwwKindLine, static_cast<std::int32_t>(jww.EntLine.size() - 1));

  // A door swing: a quarter arc on layer 0-3.
  TEntJwwEnko swing;
  swing.att = Attr(0, 3, 3);
  swing.start_x = 1820;
  swing.start_y = 0;
  swing.dHankei = 800;
  swing.radKaishiKaku = 0;
  swing.radEnkoKaku = kPi / 2;
  swing.dHenpeiRitsu = 1.0;
  jww.EntEnko.push_back(swing);
  Add(jww, kJwwKindEnko, 0);

  TEntJwwTen point;
  point.att = Attr(0, 0, 1);
  point.start_x = w / 2;
  point.start_y = h / 2;
  jww.EntTen.push_back(point);
  Add(jww, kJwwKindTen, 0);

  jww.EntMoji.push_back(Text_(Attr(0, 2, 1), 500, h + 500, u"Veltrano 平面図"));
  Add(jww, kJwwKindMoji, static_cast<std::int32_t>(jww.EntMoji.size() - 1));

  // A column: a block definition of a 300 x 300 square, inserted at two corners.
  TEntJwwBlockDef column;
  column.att = Attr(0, 2, 1);
  column.nNumber = 1;
  column.strName = u"柱300";
  const double sq[5][2] = {{0, 0}, {300, 0}, {300, 300}, {0, 300}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    column.mLine.push_back(Line(Attr(0, 2, 2), sq[i][0], sq[i][1], sq[i + 1][0], sq[i + 1][1]));
    column.mNo.push_back({kJwwKindLine, i});
  }
  column.mLineN = 4;
  column.N = 4;
  jww.EntBlockDef.push_back(column);
  for (const auto& at : {std::pair{0.0, 0.0}, std::pair{w - 300, h - 300}}) {
    TEntJwwBlock insert;
    insert.att = Attr(0, 2, 1);
    insert.DPKijunTen_x = at.first;
    insert.DPKijunTen_y = at.second;
    insert.dBairitsuX = 1.0;
    insert.dBairitsuY = 1.0;
    insert.nNumber = 1;
    jww.EntBlock.push_back(insert);
    Add(jww, kJwwKindBlock, static_cast<std::int32_t>(jww.EntBlock.size() - 1));
  }

  if (withImage) {
    jww.EntMoji.push_back(Text_(Attr(1, 0, 1), 0, -2000, u"^@BM%temp%site.bmp,0,-4000,2000,1500,0,1"));
    Add(jww, kJwwKindMoji, static_cast<std::int32_t>(jww.EntMoji.size() - 1));
    TBindImageType image;
    image.Fname = u"site.bmp";
    jww.BindImage.push_back(image);
    jww.BindImageN = 1;
  }

  jww.EntLineN = static_cast<std::int32_t>(jww.EntLine.size());
  jww.EntEnkoN = static_cast<std::int32_t>(jww.EntEnko.size());
  jww.EntTenN = static_cast<std::int32_t>(jww.EntTen.size());
  jww.EntMojiN = static_cast<std::int32_t>(jww.EntMoji.size());
  jww.EntBlockN = static_cast<std::int32_t>(jww.EntBlock.size());
  jww.EntBlockDefN = static_cast<std::int32_t>(jww.EntBlockDef.size());
  jww.Enthd.n1 = static_cast<std::int32_t>(jww.EntNo.size());
  jww.Enthd.n2 = jww.EntBlockDefN;
  jww.MakeBlockTree();  // marks the definitions the inserts use, which the writer keeps
}

// A 4 x 4 pixel 24-bit BMP: a small but real image file to bind.
TBytes SmallBitmap() {
  const int width = 4, height = 4, row = width * 3;
  const std::uint32_t pixels = static_cast<std::uint32_t>(row * height);
  TBytes b;
  auto u16 = [&](std::uint16_t v) { b.push_back(v & 0xFF); b.push_back(v >> 8); };
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF); };
  b.push_back('B');
  b.push_back('M');
  u32(54 + pixels);
  u32(0);
  u32(54);
  u32(40);
  u32(width);
  u32(height);
  u16(1);
  u16(24);
  u32(0);
  u32(pixels);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      b.push_back(static_cast<std::uint8_t>(x * 60));
      b.push_back(static_cast<std::uint8_t>(y * 60));
      b.push_back(0xC0);
    }
  return b;
}

void WriteBytes(const Text& path, const TBytes& bytes) {
  TAtomicFileSink sink(path);
  sink.WriteAll(bytes.data(), bytes.size());
  sink.Commit();
}

void BuildJwc(TJwcData& jwc) {
  jwc.DataInit();
  jwc.Enthd.jwID = u"jw_cad(c)data.......01f";
  jwc.Enthd.comment1 = u"Veltrano demo";
  jwc.Enthd.comment2 = u"JW_CAD for DOS";
  jwc.Enthd.scaleF = true;
  jwc.Enthd.dataUnit = TJwcData::PaperLength(jwc.Enthd.psize, jwc.Enthd.drawWidth) /
                       static_cast<float>(jwc.Enthd.drawWidth);
  jwc.EntVten.resize(kJwcVtenCount);
  jwc.EntMjtp.resize(kJwcMojiTypeCount);
  for (int i = 0; i < kJwcMojiTypeCount; ++i) {
    jwc.EntMjtp[i].penNo = 1;
    jwc.EntMjtp[i].width = static_cast<std::uint16_t>(20 + 5 * i);
    jwc.EntMjtp[i].height = static_cast<std::uint16_t>(20 + 5 * i);
    jwc.EntMjtp[i].dist = 0;
  }
  jwc.EntLgrp.resize(kJwcGroupCount);
  jwc.EntLay.resize(kJwcLayerCount);
  for (auto& g : jwc.EntLgrp) {
    g.scale = 100.0f;
    g.dispF = 1;
  }
  for (auto& l : jwc.EntLay) l.dispF = 1;
  std::vector<Text> groups(16), layers(256);
  SetStartingNames(groups, layers);
  for (int g = 0; g < 16; ++g) jwc.EntLgrp[g].name = groups[g];
  for (int i = 0; i < 256; ++i) jwc.EntLay[i].name = layers[i];

  const float corners[5][2] = {{10, 10}, {190, 10}, {190, 130}, {10, 130}, {10, 10}};
  for (int i = 0; i < 4; ++i) {
    TEntJwcLine line;
    line.x1 = corners[i][0];
    line.y1 = corners[i][1];
    line.x2 = corners[i + 1][0];
    line.y2 = corners[i + 1][1];
    line.typ = 1;
    line.col = 2;
    line.lay = 1;
    jwc.EntLine.push_back(line);
  }
  TEntJwcArc2 arc;
  arc.x = 40;
  arc.y = 10;
  arc.r = 15;
  arc.h = 1.0f;
  arc.st = 0;
  arc.et = static_cast<float>(kPi / 2);
  arc.typ = 1;
  arc.col = 3;
  arc.lay = 3;
  jwc.EntArc.push_back(arc);
  TEntJwcMoji2 moji;
  moji.x1 = 20;
  moji.y1 = 140;
  moji.x2 = 80;
  moji.y2 = 140;
  moji.no = 1;
  moji.lay = 2;
  moji.s = u"Veltrano 平面図";
  jwc.EntMoji.push_back(moji);
  TEntJwcTen ten;
  ten.x = 100;
  ten.y = 70;
  ten.col = 1;
  jwc.EntTen.push_back(ten);
  jwc.lineN = static_cast<std::int32_t>(jwc.EntLine.size());
  jwc.arcN = static_cast<std::int32_t>(jwc.EntArc.size());
  jwc.mojiN = static_cast<std::int32_t>(jwc.EntMoji.size());
  jwc.tenN = static_cast<std::int32_t>(jwc.EntTen.size());
}

bool Fail(const std::string& what, const std::string& error) {
  std::fprintf(stderr, "veltrano-demo-gen: %s failed%s%s\n", what.c_str(), error.empty() ? "" : ": ", error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    std::fprintf(argc == 2 ? stdout : stderr,
                 "Usage: veltrano-demo-gen OUTDIR\n"
                 "Writes plan-600.jww (JWW 6.00), plan-700.jww (JWW 7.00 with a bound image) and\n"
                 "plan.jwc (JW_CAD for DOS) into OUTDIR, which must exist.\n");
    return argc == 2 ? 0 : 2;
  }
  const Text out = FromUtf8(argv[1]);
  if (!IsFolder(out)) {
    std::fprintf(stderr, "veltrano-demo-gen: folder '%s' does not exist\n", argv[1]);
    return 2;
  }
  bool ok = true;
  try {
    auto jww = std::make_unique<TJwwData>();
    BuildJww(*jww, 600, u"Veltrano demo plan (JWW 6.00)", false);
    if (!jww->FileOut(JoinPath(out, u"plan-600.jww"), 600)) ok = Fail("plan-600.jww", jww->LastError());

    // The writer takes a bound image from the work folder, as after loading a drawing.
    const Text images = JoinPath(out, u".demo-images/");
    if (!MakeFolder(images)) return Fail("creating the image folder", ""), 1;
    WriteBytes(JoinPath(images, u"site.bmp"), SmallBitmap());
    BuildJww(*jww, 700, u"Veltrano demo plan (JWW 7.00, bound image)", true);
    jww->BindImageFolder = images;
    jww->BindImageExp = true;
    jww->BindImageExr = true;
    if (!jww->FileOut(JoinPath(out, u"plan-700.jww"), 700)) ok = Fail("plan-700.jww", jww->LastError());
    jww->BindImageDeleteNonGzFile();
    RemoveFolder(images);

    auto jwc = std::make_unique<TJwcData>();
    BuildJwc(*jwc);
    if (!jwc->FileOut(JoinPath(out, u"plan.jwc"))) ok = Fail("plan.jwc", jwc->LastError());
  } catch (const std::exception& e) {
    ok = Fail("writing the drawings", e.what());
  }
  return ok ? 0 : 1;
}
