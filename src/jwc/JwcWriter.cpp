// Writing JWC drawings. Every section is rebuilt from the document; the file is
// written under a temporary name and renamed into place only when complete.
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

#include "jwc/JwcHeaderItems.h"
#include "jwc/JwcHeaderText.h"
#include "jwc/JwcRecords.h"
#include "jwc/JwcUnit.h"

namespace veltrano {

namespace {

// Texts are the drawing's own and are written as they were read, except that one
// standing for a bound image keeps only its "^@BM" mark: the temporary folder part has
// no meaning outside the machine that wrote it.
Text StoredText(std::u16string_view s) {
  Text text(s);
  if (text.compare(0, 10, u"^@BM%temp%") == 0) text.replace(0, 10, u"^@BM");
  return text;
}


struct TItemWriter {
  std::int64_t segment;
  std::vector<Text> items;
  void Int(std::int32_t value) { items.push_back(IntToText(value)); }
  void Float(float value) { items.push_back(FloatToHeaderItem(value)); }
  void Address(std::int32_t value) { items.push_back(AddressToHeaderItem(segment, value - 16 * segment)); }
};

template <class Visit>
void WriteItemBlock(TBinaryWriter& out, const TEntJwcHeader& h, std::int64_t segment, Visit visit) {
  TItemWriter writer{segment, {}};
  visit(h, writer);
  std::uint8_t block[kJwcHeaderBlockBytes];
  ItemsToHeaderBlock(writer.items, block);
  out.Write(block, sizeof block);
}

}  // namespace

bool TJwcData::FileOut(std::u16string_view FName) { return FileOutTo(nullptr, FName); }

bool TJwcData::FileOut(TByteSink& sink) { return FileOutTo(&sink, {}); }

bool TJwcData::FileOutTo(TByteSink* sink, std::u16string_view FName) {
  return Guard([&] {
    const auto holds = [](const auto& list, std::int64_t n) {
      return n >= 0 && static_cast<std::uint64_t>(n) <= list.size();
    };
    if (EntVten.size() < kJwcVtenCount || EntMjtp.size() < kJwcMojiTypeCount || EntLgrp.size() < kJwcGroupCount ||
        EntLay.size() < kJwcLayerCount || !holds(EntLine, lineN) || !holds(EntArc, arcN) ||
        !holds(EntMoji, mojiN) || !holds(EntTen, tenN)) {
      SetLastError(TFailureKind::JwcNotLoaded, "tables or entity lists shorter than their counts");
      return false;
    }

    // The text string area in its written form. Every text shares the segment of
    // sBufAdr1 and is reached by a 16-bit offset, and both addresses are written
    // as four hexadecimal digits each. An area whose start four digits cannot
    // express is placed where a new drawing has it (the texts are found through
    // the area, not through where it lies); a drawing whose texts outgrow one
    // segment is refused rather than written with wrapped offsets.
    std::vector<TBytes> textBytes(mojiN);
    std::int64_t areaSize = 0;
    for (std::int32_t i = 0; i < mojiN; ++i) {
      textBytes[i] = TextToAnsiBytes(StoredText(EntMoji[i].s));
      areaSize += static_cast<std::int64_t>(textBytes[i].size()) + 1;
    }
    if (Enthd.sBufAdr1 < 0 || Enthd.sBufAdr1 >= kJwcTextAreaAddressLimit) Enthd.sBufAdr1 = kJwcResetTextAreaAddress;
    const std::int64_t adr1 = Enthd.sBufAdr1;
    if (adr1 % 16 + areaSize > 0xFFFF) {
      SetLastError(TFailureKind::JwcTextAreaFull,
                   std::to_string(areaSize) + " bytes of text, at most " + std::to_string(0xFFFF - adr1 % 16));
      return false;
    }
    Enthd.sBufAdr2 = static_cast<std::int32_t>(adr1 + areaSize);

    TSinkOrFile to(sink, FName);
    TBinaryWriter out(to.Sink());
    WriteDrawing(out, textBytes);
    out.Flush();
    to.Commit();
    return true;
  });
}

void TJwcData::WriteDrawing(TBinaryWriter& out, const std::vector<TBytes>& textBytes) {
  const float unit = Enthd.dataUnit;
  const std::int64_t segment = Enthd.sBufAdr1 / 16;
  const std::int64_t firstOffset = Enthd.sBufAdr1 % 16;

  {
    std::uint8_t block[kJwcHeaderBlockBytes];
    TextToFixedAnsi(Enthd.jwID, 40, block);
    TextToFixedAnsi(Enthd.comment1, 32, block + 40);
    TextToFixedAnsi(Enthd.comment2, 32, block + 72);
    std::memset(block + 104, ' ', 95);
    block[199] = 0x0A;
    out.Write(block, sizeof block);
  }

  // Items 0 to 3 of block 2 are the records actually written, not the header's counts.
  TEntJwcHeader h = Enthd;
  h.lineCount = lineN;
  h.arcCount = arcN;
  h.mojiCount = mojiN;
  h.tenCount = tenN;
  WriteItemBlock(out, h, segment, [](const auto& hd, auto& w) { VisitJwcBlock2(hd, w); });
  WriteItemBlock(out, h, segment, [](const auto& hd, auto& w) { VisitJwcBlock3(hd, w); });
  WriteItemBlock(out, h, segment, [](const auto& hd, auto& w) { VisitJwcBlock4(hd, w); });

  {
    float xs[kJwcVtenCount], ys[kJwcVtenCount];
    std::uint8_t lays[kJwcVtenCount];
    for (int i = 0; i < kJwcVtenCount; ++i) {
      xs[i] = EntVten[i].x / unit;
      ys[i] = EntVten[i].y / unit;
      lays[i] = EntVten[i].lay;
    }
    out.Write(xs, sizeof xs);
    out.Write(ys, sizeof ys);
    out.Write(lays, sizeof lays);
  }
  {
    std::uint16_t runs[4][kJwcMojiTypeCount];
    for (int i = 0; i < kJwcMojiTypeCount; ++i) {
      const auto pen = EntMjtp[i].penNo;
      runs[0][i] = (pen >= 1 && pen <= 6) ? pen : kJwcDefaultColor;
      runs[1][i] = EntMjtp[i].width;
      runs[2][i] = EntMjtp[i].height;
      runs[3][i] = EntMjtp[i].dist;
    }
    out.Write(runs, sizeof runs);
  }
  for (int i = 0; i < kJwcGroupCount; ++i) {
    if (Enthd.scaleF)
      out.WriteValue<float>(EntLgrp[i].scale);
    else
      out.WriteU16(static_cast<std::uint16_t>(JwcRoundedLowBits(EntLgrp[i].scale)));
  }
  for (int i = 0; i < kJwcGroupCount; ++i) out.WriteU8(EntLgrp[i].srchF);
  for (int i = 0; i < kJwcLayerCount; ++i) out.WriteU8(EntLay[i].srchF);
  for (int i = 0; i < kJwcGroupCount; ++i) out.WriteU8(EntLgrp[i].dispF);
  for (int i = 0; i < kJwcLayerCount; ++i) out.WriteU8(EntLay[i].dispF);
  for (int i = 0; i < kJwcGroupCount; ++i) out.WriteU8(EntLgrp[i].w_lay);

  for (std::int32_t i = 0; i < lineN; ++i) out.WriteValue(JwcLineToFile(EntLine[i], unit));
  for (std::int32_t i = 0; i < arcN; ++i) out.WriteValue(JwcArcToFile(EntArc[i], unit));

  std::int64_t offset = firstOffset;
  for (std::int32_t i = 0; i < mojiN; ++i) {
    TEntJwcMoji2& moji = EntMoji[i];
    moji.s = StoredText(moji.s);
    out.WriteValue(JwcMojiToFile(moji, unit, static_cast<std::uint16_t>(offset), static_cast<std::uint16_t>(segment)));
    offset += static_cast<std::int64_t>(textBytes[i].size()) + 1;
  }

  if (static_cast<std::int64_t>(Enthd.sBufAdr2) - Enthd.sBufAdr1 > 0) {
    for (std::int32_t i = 0; i < mojiN; ++i) {
      out.WriteBytes(textBytes[i]);
      out.WriteU8(0);
    }
  }

  for (std::int32_t i = 0; i < tenN; ++i) out.WriteValue(JwcTenToFile(EntTen[i], unit));

  for (int i = 0; i < kJwcLayerCount; ++i) {
    EntLay[i].name = StripControlChars(EntLay[i].name);
    std::uint8_t field[kJwcLayerNameBytes];
    TextToFixedAnsi(EntLay[i].name, kJwcLayerNameBytes, field);
    out.Write(field, sizeof field);
  }
  for (int i = 0; i < kJwcGroupCount; ++i) {
    EntLgrp[i].name = StripControlChars(EntLgrp[i].name);
    std::uint8_t field[kJwcGroupNameBytes];
    TextToFixedAnsi(EntLgrp[i].name, kJwcGroupNameBytes, field);
    out.Write(field, sizeof field);
  }
}

}  // namespace veltrano
