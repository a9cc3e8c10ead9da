// Reading JWC drawings: the four header blocks, then the tables, entity records,
// text string area and names, in file order.
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "jwc/JwcHeaderItems.h"
#include "jwc/JwcHeaderText.h"
#include "jwc/JwcRecords.h"
#include "jwc/JwcUnit.h"

namespace veltrano {

namespace {

// Converts the item texts of one block into the fields, in visiting order.
struct TItemReader {
  // Borrows Enthd.para, so the list has to stay filled until the visit is over. The index is not
  // checked: SplitCommaItems leaves exactly the requested number of entries, and a visitor may
  // take no more than that.
  const std::vector<Text>& para;
  std::size_t i = 0;
  void Int(std::int32_t& field) { field = HeaderItemToInt(para[i++]); }
  void Float(float& field) { field = HeaderItemToFloat(para[i++]); }
  void Address(std::int32_t& field) { field = HeaderItemToAddress(para[i++]); }
};

[[noreturn]] void ThrowShortFile() { throw EInOutError(TFailureKind::FileIO); }

// Reads one table, record or name field whole. A drawing that ends before what its header
// announces is damaged: read with zeros for its missing bytes, it would convert with part of
// its data silently gone.
void ReadField(TBinaryReader& in, void* dst, std::size_t size) {
  if (in.Read(dst, size) != size) ThrowShortFile();
}

}  // namespace

void TJwcData::SplitCommaList(std::u16string_view text, int count) { SplitCommaItems(text, count, Enthd.para); }

void TJwcData::ReadHeaderBlocksOrThrow(TBinaryReader& in) {
  const auto block1 = ReadHeaderBlock(in);
  DecodeIdBlock(block1, Enthd.jwID, Enthd.comment1, Enthd.comment2);
  // The size test comes first because a decoded identification can be shorter than 23 characters.
  // Such a file counts as having 2-byte group scales.
  Enthd.scaleF = Enthd.jwID.size() > kJwcScaleFlagIndex && Enthd.jwID[kJwcScaleFlagIndex] == u'f';

  // A block with fewer than 32 items still yields 32 entries, the missing ones "0", so the visitor
  // can index without a check.
  SplitCommaList(DecodeItemBlockText(ReadHeaderBlock(in)), kJwcBlock2Items);
  TItemReader items2{Enthd.para};
  VisitJwcBlock2(Enthd, items2);
  // Has to come before dataUnit is computed below, which divides by drawWidth.
  if (Enthd.drawWidth == 0) Enthd.drawWidth = kJwcDefaultDrawWidth;
  Enthd.para.clear();

  SplitCommaList(DecodeItemBlockText(ReadHeaderBlock(in)), kJwcBlock3Items);
  TItemReader items3{Enthd.para};
  VisitJwcBlock3(Enthd, items3);
  Enthd.para.clear();

  SplitCommaList(DecodeItemBlockText(ReadHeaderBlock(in)), kJwcBlock4Items);
  TItemReader items4{Enthd.para};
  VisitJwcBlock4(Enthd, items4);
  Enthd.para.clear();

  // Paper length per drawing unit. ReadDrawing passes it on to every coordinate and record
  // conversion, so the header must be read before the body.
  Enthd.dataUnit = PaperLength(Enthd.psize, Enthd.drawWidth) / static_cast<float>(Enthd.drawWidth);
}

// Turns a failure into false with the error and byte position already recorded, so callers just
// return false. Clearing para drops the items of a half-read block.
bool TJwcData::ReadHeaderBlocks(TBinaryReader& in) {
  try {
    ReadHeaderBlocksOrThrow(in);
    return true;
  } catch (...) {
    Enthd.para.clear();
    SetLastError(TFailureKind::FileIO, "header blocks at byte " + std::to_string(in.Position()));
  }
  return false;
}

// Both overloads end in one routine. A null source goes with a name, and an empty name goes with a
// source.
bool TJwcData::FileHeaderIn(std::u16string_view FName) { return FileHeaderInFrom(nullptr, FName); }

bool TJwcData::FileHeaderIn(TByteSource& source) { return FileHeaderInFrom(&source, {}); }

bool TJwcData::FileIn(std::u16string_view FName) { return FileInFrom(nullptr, FName); }

bool TJwcData::FileIn(TByteSource& source) { return FileInFrom(&source, {}); }

bool TJwcData::FileHeaderInFrom(TByteSource* source, std::u16string_view FName) {
  DataInit();
  return Guard([&] {
    TSourceOrFile from(source, FName);
    TBinaryReader in(from.Source(), 4096);
    return ReadHeaderBlocks(in);
  });
}

// The stage text lives outside the guarded lambda because Guard is handed it as well. ReadDrawing
// writes the stage name into it and the inner catch appends the position.
bool TJwcData::FileInFrom(TByteSource* source, std::u16string_view FName) {
  DataInit();
  std::string where;
  return Guard([&] {
    TSourceOrFile from(source, FName);
    TBinaryReader in(from.Source());
    if (!ReadHeaderBlocks(in)) return false;
    // The position has to be taken here, while the reader still exists; once the exception leaves
    // the lambda, it is gone.
    try {
      ReadDrawing(in, where);
    } catch (...) {
      where += " at byte " + std::to_string(in.Position());
      throw;
    }
    return true;
  }, where);
}

// Reads the header, jumps over tables and records, and fills just the layer and group names. A
// false result can leave some names already set. Failures after the header give false without
// recording an error here.
bool TJwcData::NamesIn(TByteSource& source) {
  DataInit();
  try {
    TBinaryReader in(source, 4096);
    if (!ReadHeaderBlocks(in)) return false;
    // Widened to 64 bits before multiplying: 100,000,000 lines of 22 bytes make 2,200,000,000,
    // more than a 32-bit int holds.
    const std::int64_t lineCount = Enthd.lineCount, arcCount = Enthd.arcCount;
    const std::int64_t mojiCount = Enthd.mojiCount, tenCount = Enthd.tenCount;
    if (lineCount < 0 || arcCount < 0 || mojiCount < 0 || tenCount < 0) return false;
    // What ReadDrawing reads before the names, in its order.
    const std::int64_t tables = kJwcVtenCount * (4 + 4 + 1) + 4 * 2 * kJwcMojiTypeCount +
                                (Enthd.scaleF ? 4 : 2) * kJwcGroupCount + 3 * kJwcGroupCount + 2 * kJwcLayerCount;
    // Addresses that are equal or reversed count as no area, matching ReadDrawing, which reads the
    // area only when its size is positive.
    const std::int64_t area = std::max<std::int64_t>(0, static_cast<std::int64_t>(Enthd.sBufAdr2) - Enthd.sBufAdr1);
    // The tables take 909 + 88 + 32 + 48 + 512 = 1589 bytes with 2-byte scales and 1621 with float
    // scales. A change to what ReadDrawing reads needs the same change here, or the names are
    // taken from the wrong offset.
    const std::int64_t before = tables + 22 * lineCount + 32 * arcCount + 24 * mojiCount + area + 12 * tenCount;
    // 8 * 256 + 16 * 16 = 2304 bytes.
    const std::int64_t names = kJwcLayerNameBytes * kJwcLayerCount + kJwcGroupNameBytes * kJwcGroupCount;
    if (static_cast<std::uint64_t>(before + names) > in.BytesLeft()) return false;
    if (in.Skip(static_cast<std::uint64_t>(before)) != static_cast<std::uint64_t>(before)) return false;
    EntLgrp.assign(kJwcGroupCount, {});
    EntLay.assign(kJwcLayerCount, {});
    for (auto& layer : EntLay) {
      std::uint8_t field[kJwcLayerNameBytes] = {};
      if (in.Read(field, sizeof field) != sizeof field) return false;
      layer.name = AnsiFieldToText(field, sizeof field);
    }
    for (auto& group : EntLgrp) {
      std::uint8_t field[kJwcGroupNameBytes] = {};
      if (in.Read(field, sizeof field) != sizeof field) return false;
      group.name = AnsiFieldToText(field, sizeof field);
    }
    return true;
  } catch (...) {
    return false;
  }
}

// Consumes the body strictly in file order and throws at the first short field. The stage name is
// set before each part and cleared once everything is read.
void TJwcData::ReadDrawing(TBinaryReader& in, std::string& where) {
  const float unit = Enthd.dataUnit;
  const std::int64_t lineCount = Enthd.lineCount, arcCount = Enthd.arcCount;
  const std::int64_t mojiCount = Enthd.mojiCount, tenCount = Enthd.tenCount;

  // The counts come from the file's text header: check them against what the
  // file can hold before anything is allocated for them.
  where = "record counts";
  // A negative count would turn into a huge size in the assign calls below.
  if (lineCount < 0 || arcCount < 0 || mojiCount < 0 || tenCount < 0) throw EInOutError(TFailureKind::FileIO);
  const std::int64_t recordBytes = 22 * lineCount + 32 * arcCount + 24 * mojiCount + 12 * tenCount;
  // Leaves out the tables, text area and names, so it bounds the allocations but does not prove
  // the file complete; ReadField finds a later shortage.
  if (static_cast<std::uint64_t>(recordBytes) > in.BytesLeft()) throw EInOutError(TFailureKind::FileIO);

  EntVten.assign(kJwcVtenCount, {});
  // The file fills entries 0 to 10; the extra last one keeps its default values.
  EntMjtp.assign(kJwcMojiTypeCount + 1, {});
  EntLgrp.assign(kJwcGroupCount, {});
  EntLay.assign(kJwcLayerCount, {});
  EntLine.assign(lineCount, {});
  EntArc.assign(arcCount, {});
  EntMoji.assign(mojiCount, {});
  EntTen.assign(tenCount, {});

  where = "tables";
  {
    float xs[kJwcVtenCount] = {}, ys[kJwcVtenCount] = {};
    std::uint8_t lays[kJwcVtenCount] = {};
    // Stored by column: 101 x values, 101 y values, then 101 layer bytes.
    ReadField(in, xs, sizeof xs);
    ReadField(in, ys, sizeof ys);
    ReadField(in, lays, sizeof lays);
    for (int i = 0; i < kJwcVtenCount; ++i) {
      EntVten[i].x = xs[i] * unit;
      EntVten[i].y = ys[i] * unit;
      EntVten[i].lay = lays[i];
    }
  }
  {
    // One row per property, not per text type: type 3 has its width in runs[1][3] and its height
    // in runs[2][3].
    std::uint16_t runs[4][kJwcMojiTypeCount] = {};
    ReadField(in, runs, sizeof runs);
    for (int i = 0; i < kJwcMojiTypeCount; ++i) {
      EntMjtp[i].penNo = runs[0][i];
      EntMjtp[i].width = runs[1][i];
      EntMjtp[i].height = runs[2][i];
      EntMjtp[i].dist = runs[3][i];
    }
  }
  // The two forms differ by 32 bytes, so the wrong choice would shift everything read afterwards.
  if (Enthd.scaleF) {
    float scales[kJwcGroupCount] = {};
    ReadField(in, scales, sizeof scales);
    for (int i = 0; i < kJwcGroupCount; ++i) EntLgrp[i].scale = scales[i];
  } else {
    std::uint16_t scales[kJwcGroupCount] = {};
    ReadField(in, scales, sizeof scales);
    for (int i = 0; i < kJwcGroupCount; ++i) EntLgrp[i].scale = static_cast<float>(scales[i]);
  }
  {
    std::uint8_t groupSrch[kJwcGroupCount] = {}, laySrch[kJwcLayerCount] = {};
    std::uint8_t groupDisp[kJwcGroupCount] = {}, layDisp[kJwcLayerCount] = {};
    std::uint8_t groupWlay[kJwcGroupCount] = {};
    // Group and layer flags alternate in the file, so these five reads cannot be regrouped.
    ReadField(in, groupSrch, sizeof groupSrch);
    ReadField(in, laySrch, sizeof laySrch);
    ReadField(in, groupDisp, sizeof groupDisp);
    ReadField(in, layDisp, sizeof layDisp);
    ReadField(in, groupWlay, sizeof groupWlay);
    for (int i = 0; i < kJwcGroupCount; ++i) {
      EntLgrp[i].srchF = groupSrch[i];
      EntLgrp[i].dispF = groupDisp[i];
      EntLgrp[i].w_lay = groupWlay[i];
    }
    for (int i = 0; i < kJwcLayerCount; ++i) {
      EntLay[i].srchF = laySrch[i];
      EntLay[i].dispF = layDisp[i];
    }
  }

  where = "line records";
  for (auto& line : EntLine) {
    TJwcLineRecord rec{};
    // Consumes sizeof rec bytes, which has to agree with the 22 per line counted above and in
    // NamesIn. The same holds for 32, 24 and 12 in the loops below.
    ReadField(in, &rec, sizeof rec);
    line = JwcLineFromFile(rec, unit);
    // Counted after the conversion, so when a read throws, lineN covers the finished records while
    // EntLine already has its full size.
    ++lineN;
  }

  where = "arc records";
  for (auto& arc : EntArc) {
    TJwcArcRecord rec{};
    ReadField(in, &rec, sizeof rec);
    arc = JwcArcFromFile(rec, unit);
    ++arcN;
  }

  where = "text records";
  for (auto& moji : EntMoji) {
    TJwcMojiRecord rec{};
    ReadField(in, &rec, sizeof rec);
    JwcMojiFromFile(rec, unit, moji);
    ++mojiN;
  }

  where = "text string area";
  const std::int64_t areaSize = static_cast<std::int64_t>(Enthd.sBufAdr2) - Enthd.sBufAdr1;
  if (areaSize > 0) {
    TBytes area = in.ReadBytes(static_cast<std::size_t>(areaSize));  // bounded by the bytes left
    if (area.size() != static_cast<std::size_t>(areaSize)) ThrowShortFile();
    // Guarantees that memchr below finds an end even when the last string has no NUL of its own.
    // An address exactly at the end of the area lands on this byte and gives an empty text.
    area.push_back(0);
    // Runs after the text records because it needs their addresses. With the area starting at
    // 0x60000, an address of 0x60005 gives index 5, and the text runs from there to the next NUL.
    for (auto& moji : EntMoji) {
      // An address outside the area reads as an empty text.
      const std::int64_t index = static_cast<std::int64_t>(moji.p) - Enthd.sBufAdr1;
      if (index < 0 || index >= static_cast<std::int64_t>(area.size())) continue;
      const std::uint8_t* start = area.data() + index;
      const auto* end = static_cast<const std::uint8_t*>(std::memchr(start, 0, area.size() - index));
      moji.s = AnsiBytesToText(start, end - start);  // the drawing's own text, as it stands
    }
  }

  where = "point records";
  for (auto& ten : EntTen) {
    // Points follow the text string area, unlike the other records, so that area must be consumed
    // first.
    TEntJwcTen rec{};
    ReadField(in, &rec, sizeof rec);
    ten = JwcTenFromFile(rec, unit);
    ++tenN;
  }

  where = "names";
  // All 256 layer names precede the 16 group names, the order NamesIn relies on too.
  for (auto& layer : EntLay) {
    std::uint8_t field[kJwcLayerNameBytes] = {};
    ReadField(in, field, sizeof field);
    layer.name = AnsiFieldToText(field, sizeof field);
  }
  for (auto& group : EntLgrp) {
    std::uint8_t field[kJwcGroupNameBytes] = {};
    ReadField(in, field, sizeof field);
    group.name = AnsiFieldToText(field, sizeof field);
  }
  where.clear();
}

}  // namespace veltrano
