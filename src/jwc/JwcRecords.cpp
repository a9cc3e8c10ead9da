// The JWC entity records between their held and their stored form.
#include "jwc/JwcRecords.h"

#include <cmath>

namespace veltrano {

std::uint8_t JwcWrittenColor(std::uint8_t col) { return (col >= 1 && col <= 6) ? col : kJwcDefaultColor; }

std::uint8_t JwcWrittenLineType(std::uint8_t typ) {
  // Type 10 lies inside the range but is replaced like the types outside it.
  return (typ >= 1 && typ <= 18 && typ != 10) ? typ : kJwcDefaultLineType;
}

std::uint32_t JwcRoundedLowBits(float value) {
  // NaN and infinity have to leave here, since converting them to an integer is undefined.
  if (!std::isfinite(value)) return 0;
  // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4; -1 ends as 0xFFFFFFFF through the
  // 64-bit cast.
  const double rounded = std::nearbyint(static_cast<double>(value));
  // Within the 64-bit range the integer's own low bits are the remainder sought.
  if (std::fabs(rounded) < 9.2e18) return static_cast<std::uint32_t>(static_cast<std::int64_t>(rounded));
  // Floats this large are multiples of at least 2^39, so the remainder modulo 2^32 is 0.
  double m = std::fmod(rounded, 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<std::uint32_t>(m);
}

TEntJwcLine JwcLineFromFile(const TJwcLineRecord& rec, float unit) {
  // Colour and line type are taken over unfiltered; only the way back replaces them, so a line
  // read with type 10 is held as 10 and written as 1.
  return {.x1 = rec.x1 * unit, .y1 = rec.y1 * unit, .x2 = rec.x2 * unit, .y2 = rec.y2 * unit, .typ = rec.typ,
          .col = rec.col, .lay = rec.lay, .flg1 = rec.flg1, .flg2 = rec.flg2, .flg3 = rec.flg3};
}

TJwcLineRecord JwcLineToFile(const TEntJwcLine& line, float unit) {
  // The inverse of the reading scale, so unit must not be 0. Rounding can change the last bits of
  // a coordinate on a round trip.
  return {.x1 = line.x1 / unit, .y1 = line.y1 / unit, .x2 = line.x2 / unit, .y2 = line.y2 / unit,
          .typ = JwcWrittenLineType(line.typ), .col = JwcWrittenColor(line.col), .lay = line.lay,
          .flg1 = line.flg1, .flg2 = line.flg2, .flg3 = line.flg3};
}

TEntJwcArc2 JwcArcFromFile(const TJwcArcRecord& rec, float unit) {
  // The scaled integers become plain numbers: h = 5000 gives 0.5, and st = 5898240 gives 90.
  return {.x = rec.x * unit, .y = rec.y * unit, .r = rec.r * unit,
          .h = static_cast<float>(rec.h) / 10000.0f,
          .st = static_cast<float>(rec.st) / 65536.0f, .et = static_cast<float>(rec.et) / 65536.0f,
          .tt = static_cast<float>(rec.tt) / 65536.0f,
          .typ = rec.typ, .col = rec.col, .lay = rec.lay, .flg1 = rec.flg1, .flg2 = rec.flg2, .flg3 = rec.flg3};
}

TJwcArcRecord JwcArcToFile(const TEntJwcArc2& arc, float unit) {
  // The low bits carry negative angles as two's complement: -90 becomes -5898240 and reads back as
  // -90. The 16-bit h can express 0 to 6.5535.
  return {.x = arc.x / unit, .y = arc.y / unit, .r = arc.r / unit,
          .h = static_cast<std::uint16_t>(JwcRoundedLowBits(arc.h * 10000.0f)),
          .st = static_cast<std::int32_t>(JwcRoundedLowBits(arc.st * 65536.0f)),
          .et = static_cast<std::int32_t>(JwcRoundedLowBits(arc.et * 65536.0f)),
          .tt = static_cast<std::int32_t>(JwcRoundedLowBits(arc.tt * 65536.0f)),
          .typ = JwcWrittenLineType(arc.typ), .col = JwcWrittenColor(arc.col), .lay = arc.lay,
          .flg1 = arc.flg1, .flg2 = arc.flg2, .flg3 = arc.flg3};
}

void JwcMojiFromFile(const TJwcMojiRecord& rec, float unit, TEntJwcMoji2& moji) {
  moji.x1 = rec.x1 * unit;
  moji.y1 = rec.y1 * unit;
  moji.x2 = rec.x2 * unit;
  moji.y2 = rec.y2 * unit;
  // Segment 0x6000 with offset 5 gives 0x60005, an address comparable with sBufAdr1.
  moji.p = 16 * static_cast<std::int32_t>(rec.segment) + rec.offset;
  moji.no = rec.no;
  moji.lay = rec.lay;
  moji.flg1 = rec.flg1;
  moji.flg2 = rec.flg2;
}

// The address comes from the caller, which lays the strings out anew; moji.p is not used.
TJwcMojiRecord JwcMojiToFile(const TEntJwcMoji2& moji, float unit, std::uint16_t offset, std::uint16_t segment) {
  return {.x1 = moji.x1 / unit, .y1 = moji.y1 / unit, .x2 = moji.x2 / unit, .y2 = moji.y2 / unit,
          .offset = offset, .segment = segment, .no = moji.no, .lay = moji.lay, .flg1 = moji.flg1,
          .flg2 = moji.flg2};
}

TEntJwcTen JwcTenFromFile(const TEntJwcTen& rec, float unit) {
  // Copying first carries over every field that needs no conversion.
  TEntJwcTen ten = rec;
  ten.x *= unit;
  ten.y *= unit;
  return ten;
}

TEntJwcTen JwcTenToFile(const TEntJwcTen& ten, float unit) {
  TEntJwcTen rec = ten;
  rec.x /= unit;
  rec.y /= unit;
  rec.col = JwcWrittenColor(rec.col);
  return rec;
}

}  // namespace veltrano
