// veltrano-demo-gen: writes a few small example drawings with the program's own writers,
// so the demo (and the command-line tests) have drawings to convert on any machine:
//   plan-600.jww  a JWW drawing of version 6.00
//   plan-700.jww  a JWW drawing of version 7.00 with a bound image
//   plan.jwc      a JW_CAD for DOS drawing
// Usage: veltrano-demo-gen OUTDIR
#include <cstdio>
#include <memory>
#include <string>

#include "DrawingKit.h"
#include "util/BinaryStream.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::drawkit;

namespace {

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

// A one-storey plan: outer walls, a door swing, a column block inserted at the corners, a
// point, a title and, for 7.00, a bound image.
void BuildJww(TJwwData& jww, std::int32_t version, const Text& memo, bool withImage) {
  StartJww(jww, version, memo);
  std::vector<Text> groups(16), layers(256);
  SetStartingNames(groups, layers);
  for (int g = 0; g < 16; ++g) jww.EntLgrp[g].aStrGLayName = groups[g];
  for (int i = 0; i < 256; ++i) jww.EntLay[i].aStrLayName = layers[i];
  TListBuilder b = BuilderOf(jww);

  // Walls on layer 0-1, grid lines on 0-0.
  const double w = 9100, h = 7280;
  const double corners[5][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
  for (int i = 0; i < 4; ++i)
    b.Add(b.lines, kJwwKindLine, Line(Attr(0, 1, 2), corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1]));
  b.Add(b.lines, kJwwKindLine, Line(Attr(0, 0, 6, 5), w / 2, -1000, w / 2, h + 1000));
  // A door swing on layer 0-3, a point, the title.
  b.Add(b.arcs, kJwwKindEnko, Arc(Attr(0, 3, 3), 1820, 0, 800, 0, kPi / 2));
  b.Add(b.points, kJwwKindTen, Point(Attr(0, 0, 1), w / 2, h / 2));
  b.Add(b.texts, kJwwKindMoji, Moji(Attr(0, 2, 1), 500, h + 500, u"Veltrano 平面図"));

  // A column: a block definition of a 300 x 300 square, inserted at two corners.
  TEntJwwBlockDef column;
  column.att = Attr(0, 2, 1);
  column.nNumber = 1;
  column.strName = u"柱300";
  TListBuilder c = BuilderOf(column);
  const double sq[5][2] = {{0, 0}, {300, 0}, {300, 300}, {0, 300}, {0, 0}};
  for (int i = 0; i < 4; ++i) c.Add(c.lines, kJwwKindLine, Line(Attr(0, 2, 2), sq[i][0], sq[i][1], sq[i + 1][0], sq[i + 1][1]));
  SetCounts(column);
  jww.EntBlockDef.push_back(column);
  b.Add(b.inserts, kJwwKindBlock, Insert(Attr(0, 2, 1), 0, 0, 1));
  b.Add(b.inserts, kJwwKindBlock, Insert(Attr(0, 2, 1), w - 300, h - 300, 1));

  if (withImage) {
    b.Add(b.texts, kJwwKindMoji, Moji(Attr(1, 0, 1), 0, -2000, u"^@BM%temp%site.bmp,0,-4000,2000,1500,0,1"));
    TBindImageType image;
    image.Fname = u"site.bmp";
    jww.BindImage.push_back(image);
    jww.BindImageN = 1;
  }
  SetCounts(jww);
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
  StartJwc(jwc, u"Veltrano demo", u"JW_CAD for DOS");
  std::vector<Text> groups(16), layers(256);
  SetStartingNames(groups, layers);
  for (int g = 0; g < 16; ++g) jwc.EntLgrp[g].name = groups[g];
  for (int i = 0; i < 256; ++i) jwc.EntLay[i].name = layers[i];

  const float corners[5][2] = {{10, 10}, {190, 10}, {190, 130}, {10, 130}, {10, 10}};
  for (int i = 0; i < 4; ++i)
    jwc.EntLine.push_back({.x1 = corners[i][0], .y1 = corners[i][1], .x2 = corners[i + 1][0],
                           .y2 = corners[i + 1][1], .typ = 1, .col = 2, .lay = 1});
  jwc.EntArc.push_back(
      {.x = 40, .y = 10, .r = 15, .h = 1.0f, .st = 0, .et = static_cast<float>(kPi / 2), .typ = 1, .col = 3, .lay = 3});
  jwc.EntMoji.push_back({.x1 = 20, .y1 = 140, .x2 = 80, .y2 = 140, .no = 1, .lay = 2, .s = u"Veltrano 平面図"});
  jwc.EntTen.push_back({.x = 100, .y = 70, .col = 1});
  SetCounts(jwc);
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
