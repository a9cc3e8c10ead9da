/*
 * Fills a JWW or JWC drawing in memory with repeated cycles of entities and saves it through the
 * drawing's own FileOut. A cycle is a fixed batch of mixed entities whose position, layer, text
 * and block number follow from the cycle number alone, so the same spec fills the lists the same
 * way. For JWW the size of a cycle is measured first: a trial drawing with no cycles and one with
 * a few are written to memory, and the difference decides how many cycles the real one gets. For
 * JWC that size is a constant. Definitions and entities must all be in place before the counts are
 * set, and the counts before anything is written.
 */
#include "SyntheticDrawings.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "DrawingKit.h"
#include "util/BinaryStream.h"
#include "util/FileUtils.h"

namespace veltrano::bench {
namespace {

using namespace drawkit;

// The text that places the image, the bound image entry and the scratch file all use this name and
// must keep agreeing.
const Text kImageName = u"bench.bmp";

// One cycle of the drawing's entity list: every kind, in the proportions of a typical plan.
void AddCycle(TListBuilder b, std::uint64_t c, std::uint32_t definitions) {
  // Cycles lie on a grid 1000 wide, and the group changes with each cycle, the layer with each
  // sixteenth. Cycle 1234 starts at x = 234000, y = 1000 and goes to group 2, layer 13.
  const double x = static_cast<double>(c % 1000) * 1000.0, y = static_cast<double>(c / 1000) * 1000.0;
  const int g = static_cast<int>(c % 16), l = static_cast<int>((c / 16) % 16);
  for (int i = 0; i < 7; ++i) {
    const int style = (i == 6) ? 33 : 1 + i;  // one extended line type
    b.Add(b.lines, kJwwKindLine, Line(Attr(g, l, 1 + i, style), x + i * 10, y, x + i * 10 + 500, y + 300));
  }
  b.Add(b.arcs, kJwwKindEnko, Arc(Attr(g, l, 2), x + 200, y + 200, 150, kPi / 6, kPi / 2));
  b.Add(b.arcs, kJwwKindEnko, Arc(Attr(g, l, 105), x + 400, y + 200, 50, 0, 2 * kPi));
  b.Add(b.points, kJwwKindTen, Point(Attr(g, l, 1), x + 10, y + 10, false));
  b.Add(b.points, kJwwKindTen, Point(Attr(g, l, 1), x + 20, y + 10, true));
  const Text number = IntToText(static_cast<std::int32_t>(c % 100000));
  b.Add(b.texts, kJwwKindMoji, Moji(Attr(g, l, 1), x, y + 400, u"Room " + number));
  b.Add(b.texts, kJwwKindMoji, Moji(Attr(g, l, 3), x, y + 450, u"居室 " + number + u" 床面積"));
  b.Add(b.solids, kJwwKindSolid, Solid(Attr(g, l, 4), x + 600, y, c % 2 == 0));
  // Block numbers start at 1, so the remainder is shifted by one; `definitions` must not be 0.
  b.Add(b.inserts, kJwwKindBlock, Insert(Attr(g, l, 1), x + 800, y + 800, 1 + static_cast<std::uint32_t>(c % definitions)));
  b.Add(b.dims, kJwwKindSunpo, Dimension(Attr(g, l, 5), x, y - 200, 500.0 + static_cast<double>(c % 7) * 10));
}

// One cycle of a plan: the entity counts of a real architectural drawing of 130 KB (2265
// lines, 69 arcs, 87 points, 64 texts, 54 block inserts), in 24 runs of lines, each followed
// by a few of the other kinds. Pens, line types and flags are those such drawings use most.
constexpr std::uint32_t kPlanDefinitions = 20;

// Puts everything a plan cycle adds on group 15, layer 0; the flags replace whatever Attr left in
// sFlg.
TEntJwwAttr PlanAttr(int color, int style, std::uint16_t flags) {
  TEntJwwAttr att = Attr(15, 0, color, style, 0);
  att.sFlg = flags;
  return att;
}

TEntJwwAttr PlanLineAttr(std::uint64_t i) {
  const std::uint64_t k = i % 100;
  if (k < 36) return PlanAttr(2, 1, 2048);
  if (k < 65) return PlanAttr(116, 1, 2048);
  if (k < 91) return PlanAttr(1, 1, 2048);
  if (k < 94) return PlanAttr(101, 1, 2048);
  if (k < 96) return PlanAttr(6, 1, 2048);
  if (k == 96) return PlanAttr(107, 47, 2048);
  if (k == 97) return PlanAttr(6, 6, 2048);
  if (k == 98) return PlanAttr(2, 3, 2048);
  return PlanAttr(104, 1, 2048);
}

const char16_t* const kPlanLabels[] = {
    u"幅木", u"玄関", u"洋室", u"和室 6帖", u"ＬＤＫ", u"浴室", u"洗面所", u"便所", u"収納", u"廊下",
    u"クイックブラケットを使用", u"メッシュシート・巻き込み", u"※玄関部の幅に内柱が２本", u"立っていない場合は、",
    u"縮尺　　1/100", u"大和ハウスリフォーム（株）"};

// Adds 2539 entities in all. The counters run on through the 24 runs, so positions and styles do
// not restart with each run.
void AddPlanCycle(TListBuilder b, std::uint64_t c) {
  constexpr int kRuns = 24;
  constexpr std::uint64_t kLines = 2265, kArcs = 69, kPoints = 87, kTexts = 64, kInserts = 54;
  const double x0 = static_cast<double>(c % 100) * 20000.0, y0 = static_cast<double>(c / 100) * 20000.0;
  // Spreads a total over the runs without losing the rounding: each share is the difference of two
  // rounded-down running totals, so the shares add up to the total exactly. For 87 points run 0
  // gets 87 / 24 = 3 and run 1 gets 174 / 24 - 3 = 4.
  auto share = [](std::uint64_t total, int run) { return (run + 1) * total / kRuns - run * total / kRuns; };
  std::uint64_t line = 0, arc = 0, point = 0, text = 0, insert = 0;
  for (int run = 0; run < kRuns; ++run) {
    for (std::uint64_t n = share(kLines, run); n > 0; --n, ++line) {
      // Fifty lines to a row, 364 apart; each is 910 long and so overlaps its neighbours. The rise
      // goes through 0, 45.5 and 91, which makes every third line horizontal.
      const double x = x0 + static_cast<double>(line % 50) * 364.0, y = y0 + static_cast<double>(line / 50) * 91.0;
      b.Add(b.lines, kJwwKindLine, Line(PlanLineAttr(c * kLines + line), x, y, x + 910.0, y + 45.5 * (line % 3)));
    }
    for (std::uint64_t n = share(kArcs, run); n > 0; --n, ++arc) {
      const double x = x0 + static_cast<double>(arc) * 455.0, y = y0 + 1820.0;
      const bool whole = arc % 3 == 0;
      b.Add(b.arcs, kJwwKindEnko,
            Arc(PlanAttr(arc % 5 < 3 ? 116 : 2, 1, 16), x, y, 60.0 + static_cast<double>(arc % 7) * 150.0, 0.0,
                whole ? 2 * kPi : kPi / 2));
    }
    for (std::uint64_t n = share(kPoints, run); n > 0; --n, ++point) {
      b.Add(b.points, kJwwKindTen,
            Point(PlanAttr(point % 10 < 8 ? 102 : 2, 1, point % 10 < 8 ? 16 : 80),
                  x0 + static_cast<double>(point) * 91.0, y0 - 455.0));
    }
    for (std::uint64_t n = share(kTexts, run); n > 0; --n, ++text) {
      // A few texts differ from cycle to cycle, as drawing numbers and titles do.
      const Text label = text % 16 == 15 ? u"図番　　" + IntToText(static_cast<std::int32_t>(c % 100000))
                                         : Text(kPlanLabels[(c + text) % std::size(kPlanLabels)]);
      // The usual label moves on by one with each cycle, as `c` is part of its index; the four
      // texts numbered 15, 31, 47 and 63 carry the cycle number instead.
      TEntJwwMoji moji = Moji(PlanAttr(2, 1, 2048), x0 + static_cast<double>(text) * 300.0, y0 - 910.0, label);
      moji.dSizeX = moji.dSizeY = text % 4 == 0 ? 4.0 : 3.0;
      moji.dKankaku = 0.0;
      b.Add(b.texts, kJwwKindMoji, std::move(moji));
    }
    // The block number also counts on across cycles: cycle 1 starts at 54 % 20 = 14 and so inserts
    // definition 15 first. All 20 definitions are used within one cycle.
    for (std::uint64_t n = share(kInserts, run); n > 0; --n, ++insert) {
      b.Add(b.inserts, kJwwKindBlock,
            Insert(PlanAttr(2, 1, 2048), x0 + static_cast<double>(insert) * 910.0, y0 + 3640.0,
                   1 + static_cast<std::uint32_t>((c * kInserts + insert) % kPlanDefinitions)));
    }
  }
}

// Definition k (numbered from 1): a column outline, a mark and a label; every third one
// also inserts the two before it, so the definitions nest three levels deep.
TEntJwwBlockDef Definition(std::uint32_t k) {
  // The number set here is the one inserts refer to, so it must be k, counted from 1 as the
  // callers do.
  TEntJwwBlockDef def;
  def.att = Attr(0, 2, 1);
  def.nNumber = k;
  def.dtime = 1000 + k;
  def.strName = Text(u"柱").append(IntToText(static_cast<std::int32_t>(k)));
  TListBuilder b = BuilderOf(def);
  const double sq[5][2] = {{0, 0}, {300, 0}, {300, 300}, {0, 300}, {0, 0}};
  for (int i = 0; i < 4; ++i) b.Add(b.lines, kJwwKindLine, Line(Attr(0, 2, 2), sq[i][0], sq[i][1], sq[i + 1][0], sq[i + 1][1]));
  b.Add(b.arcs, kJwwKindEnko, Arc(Attr(0, 2, 3), 150, 150, 100, 0, 2 * kPi));
  b.Add(b.points, kJwwKindTen, Point(Attr(0, 2, 1), 150, 150, true));
  b.Add(b.solids, kJwwKindSolid, Solid(Attr(0, 2, 4), 0, 0, true));
  b.Add(b.texts, kJwwKindMoji, Moji(Attr(0, 2, 1), 0, 320, def.strName));
  if (k % 4 == 0) b.Add(b.dims, kJwwKindSunpo, Dimension(Attr(0, 2, 5), 0, -50, 300));
  // The smallest such k is 3, so k - 2 never falls below 1. Neither k - 1 nor k - 2 is a multiple
  // of 3, so the blocks inserted here hold no inserts themselves and no definition can reach
  // itself.
  if (k % 3 == 0) {
    b.Add(b.inserts, kJwwKindBlock, Insert(Attr(0, 2, 1), 400, 0, k - 1));
    b.Add(b.inserts, kJwwKindBlock, Insert(Attr(0, 2, 1), 800, 0, k - 2));
  }
  SetCounts(def);
  return def;
}

// As in real drawings: named groups and a few dozen named layers.
void SetNames(TJwwData& jww) {
  for (int g = 0; g < 16; ++g) jww.EntLgrp[g].aStrGLayName = u"グループ" + IntToText(g);
  // Every eighth layer gets a name, 32 of the 256.
  for (int i = 0; i < 256; i += 8) jww.EntLay[i].aStrLayName = u"layer " + IntToText(i);
}

void BuildPlan(TJwwData& jww, std::uint64_t cycles) {
  for (std::uint32_t k = 1; k <= kPlanDefinitions; ++k) jww.EntBlockDef.push_back(Definition(k));
  const auto n = static_cast<std::size_t>(cycles);
  // The factors are the entity counts of AddPlanCycle, 2539 being their sum; change them together.
  jww.EntNo.reserve(n * 2539 + 1);
  jww.EntLine.reserve(n * 2265);
  jww.EntEnko.reserve(n * 69);
  jww.EntTen.reserve(n * 87);
  jww.EntMoji.reserve(n * 64 + 1);
  jww.EntBlock.reserve(n * 54);
  TListBuilder b = BuilderOf(jww);
  for (std::uint64_t c = 0; c < cycles; ++c) AddPlanCycle(b, c);
}

// Called several times on one object, so it relies on StartJww to leave an empty drawing;
// otherwise the lists would grow from build to build.
void BuildJww(TJwwData& jww, const TJwwSpec& spec, std::uint64_t cycles) {
  StartJww(jww, spec.Version, spec.Memo);
  SetNames(jww);
  jww.SetFileOutOption(spec.Unicode ? 32 : 0);
  if (spec.Mix == TJwwMix::Plan) {
    BuildPlan(jww, cycles);
    SetCounts(jww);
    jww.MakeBlockTree();
    return;
  }
  // One definition per 100 cycles, from 3 to 3000: 50000 cycles give 500. The lower bound keeps
  // the remainder in AddCycle from dividing by zero, even for a build of no cycles.
  const std::uint32_t definitions = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(cycles / 100, 3, 3000));
  for (std::uint32_t k = 1; k <= definitions; ++k) jww.EntBlockDef.push_back(Definition(k));
  const auto n = static_cast<std::size_t>(cycles);
  // Sixteen entities a cycle, as AddCycle adds them, and one more for the text that places the
  // image.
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
  // Only now are all lists final, the image's text included.
  SetCounts(jww);
  jww.MakeBlockTree();
}

// A bitmap header in front of `size` bytes in all, filled block by block.
std::string WriteImage(const Text& path, std::uint64_t size) {
  try {
    // Commit comes after the last block, so a failed write throws past it and ends as the returned
    // message.
    TAtomicFileSink sink(path);
    std::vector<std::uint8_t> block(1 << 20);
    // A repeating byte pattern, cut to 8 bits: byte 9 is 279 - 256 = 23. Only the first two bytes
    // of the file are then set to a bitmap's.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 31);
    block[0] = 'B';
    block[1] = 'M';
    for (std::uint64_t done = 0; done < size;) {
      // The last block is cut to what is left: 2.5 MB are written as 1, 1 and 0.5 MB.
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - done));
      sink.WriteAll(block.data(), n);
      done += n;
      // The same block is written again, and the bitmap's two letters belong only at the start of
      // the file.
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
  const std::uint64_t kSampleCycles = spec.Mix == TJwwMix::Plan ? 4 : 200;
  // The size with no cycles, and the bytes one cycle adds; the latter is never below 1, as it
  // divides the budget later.
  std::uint64_t fixedBytes = 0, cycleBytes = 1;
  {
    TJwwSpec small = spec;
    small.ImageBytes = 0;
    // The empty build must come first, since the second subtracts its size. Both have the same
    // number of definitions (20 for a plan, 3 otherwise, as 200 / 100 is raised to 3), so the
    // difference is entities alone.
    for (std::uint64_t cycles : {std::uint64_t{0}, kSampleCycles}) {
      BuildJww(*jww, small, cycles);
      TMemorySink sink;
      TBinaryWriter out(sink);
      jww->WriteHeaderSection(out, spec.Version);
      TJwwArchiveState state;
      jww->WriteEntityList(out, spec.Version, state);
      jww->WriteBlockDefs(out, spec.Version, state);
      // The sink's size is read next, so whatever the writer still holds must reach it first.
      out.Flush();
      if (cycles == 0) fixedBytes = sink.bytes.size();
      else cycleBytes = std::max<std::uint64_t>(1, (sink.bytes.size() - fixedBytes) / kSampleCycles);
    }
  }
  // The sizes are unsigned: a target smaller than the fixed part would wrap round to a huge
  // budget, so it becomes 0.
  const std::uint64_t budget = spec.TargetBytes > fixedBytes + spec.ImageBytes ? spec.TargetBytes - fixedBytes - spec.ImageBytes : 0;
  // With 900000 bytes left and 1500 a cycle this builds 600 cycles. A target smaller than one
  // cycle still gets a whole one, and the file is then larger than asked.
  BuildJww(*jww, spec, std::max<std::uint64_t>(1, budget / cycleBytes));

  const bool withImage = spec.Version >= 700 && spec.ImageBytes > 0;
  if (withImage) {
    // The image has to be on disk before FileOut runs; if it cannot be written, no drawing is
    // written either.
    if (std::string error = WriteImage(scratchFolder + kImageName, spec.ImageBytes); !error.empty()) return error;
    jww->BindImageFolder = scratchFolder;
    jww->BindImageExp = jww->BindImageExr = true;
  }
  const bool ok = jww->FileOut(path, spec.Version);
  // Removed whether or not the drawing was written.
  if (withImage) RemoveFile(scratchFolder + kImageName);
  return ok ? std::string() : jww->LastError() + " (" + jww->LastErrorDetail() + ")";
}

std::string WriteSyntheticJwc(const TJwcSpec& spec, const Text& path) {
  auto jwc = std::make_unique<TJwcData>();
  TJwcData& d = *jwc;
  StartJwc(d, spec.Comment, u"synthetic");
  for (int g = 0; g < kJwcGroupCount; ++g) d.EntLgrp[g].name = Text(u"G").append(IntToText(g));
  for (int i = 0; i < kJwcLayerCount; i += 5) d.EntLay[i].name = Text(u"L").append(IntToText(i));
  // Texts share one 64 KB string area, so a large drawing is mostly lines, arcs and points.
  constexpr std::uint64_t kCycleBytes = 6 * 22 + 2 * 32 + 12;
  // Checked before a label is added, so the last one may pass it; the distance to 64 KB leaves
  // room for that.
  constexpr std::int64_t kTextArea = 60000;
  // Texts and fixed parts are not counted, so the size is approximate: 1 MB / 208 gives 5041
  // cycles.
  const std::uint64_t cycles = std::max<std::uint64_t>(1, spec.TargetBytes / kCycleBytes);
  std::int64_t area = 0;
  for (std::uint64_t c = 0; c < cycles; ++c) {
    // Positions stay within 500 by 500 and repeat after 250000 cycles.
    const float x = static_cast<float>(c % 500), y = static_cast<float>((c / 500) % 500);
    const auto lay = static_cast<std::uint8_t>(c % 256);
    for (int i = 0; i < 6; ++i)
      d.EntLine.push_back({.x1 = x, .y1 = y, .x2 = x + 5 + i, .y2 = y + 3, .typ = static_cast<std::uint8_t>(1 + i),
                           .col = static_cast<std::uint8_t>(1 + i % 6), .lay = lay});
    for (int i = 0; i < 2; ++i)
      d.EntArc.push_back({.x = x, .y = y, .r = 2.0f + i, .h = 1.0f, .st = 0.0f,
                          .et = static_cast<float>(i == 0 ? kPi / 2 : 2 * kPi), .typ = 1, .col = 3, .lay = lay});
    d.EntTen.push_back({.x = x + 1, .y = y + 1, .lay = lay, .col = 1});
    // One text every 50 cycles until the area is used up, in turn Japanese and Latin: cycle 0
    // gives the first, cycle 50 "Room 50".
    if (c % 50 == 0 && area < kTextArea) {
      Text label = c % 100 == 0 ? u"部屋 " : u"Room ";
      label += IntToText(static_cast<std::int32_t>(c % 100000));
      const TEntJwcMoji2 moji{.x1 = x, .y1 = y + 4, .x2 = x + 20, .y2 = y + 4, .no = 1, .lay = lay, .s = std::move(label)};
      // Measured in the bytes of the ANSI form, not in characters, and on `moji.s`, as `label` has
      // been moved from.
      area += static_cast<std::int64_t>(TextToAnsiBytes(moji.s).size()) + 1;
      d.EntMoji.push_back(moji);
    }
  }
  SetCounts(d);
  if (!d.FileOut(path)) return d.LastError() + " (" + d.LastErrorDetail() + ")";
  return {};
}

}  // namespace veltrano::bench
