// Entity records, class tags and block definitions for hand-made JWW test input, written
// field by field from the file layout, independently of the program's records and writer.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "JwwHeaderBytes.h"
#include "TestKit.h"

namespace veltrano::testkit {

struct TAttrVals {
  std::uint32_t group = 0;
  std::uint8_t style = 1;
  std::uint16_t color = 1;
  std::uint16_t width = 0;
  std::uint16_t layer = 0;
  std::uint16_t glayer = 0;
  std::uint16_t flags = 0;
};
struct TLineVals {
  TAttrVals att;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct TEnkoVals {
  TAttrVals att;
  double cx = 0, cy = 0, r = 0, start = 0, sweep = 0, tilt = 0, flat = 0;
  std::uint32_t full = 0;
};
struct TTenVals {
  TAttrVals att;
  double x = 0, y = 0;
  std::uint32_t kariten = 0;
  std::uint32_t code = 0;  // the last three are stored only for line type 100
  double angle = 0, scale = 0;
};
struct TMojiVals {
  TAttrVals att;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::uint32_t shu = 0;
  double sizeX = 0, sizeY = 0, spacing = 0, angle = 0;
  std::string font, text;  // raw ANSI bytes
};
struct TSolidVals {
  TAttrVals att;
  double p[8] = {};
  std::uint32_t color = 0;  // stored only for colour 10
};
struct TBlockVals {
  TAttrVals att;
  double x = 0, y = 0, sx = 0, sy = 0, rot = 0;
  std::uint32_t number = 0;
};
struct TSunpoVals {
  TAttrVals att;
  TLineVals sen;
  TMojiVals moji;
  std::uint16_t sxf = 0;  // this and the rest only from version 420
  TLineVals ho1, ho2;
  TTenVals te1, te2, kt1, kt2;
};

// The attribute: 15 bytes, or 13 without the width up to version 350.
inline void PutAttr(TByteBuilder& b, std::int32_t version, const TAttrVals& a) {
  b.U32(a.group).U8(a.style).U16(a.color);
  if (version >= 351) b.U16(a.width);
  b.U16(a.layer).U16(a.glayer).U16(a.flags);
}
inline void PutLine(TByteBuilder& b, std::int32_t v, const TLineVals& e) {
  PutAttr(b, v, e.att);
  b.F64(e.x1).F64(e.y1).F64(e.x2).F64(e.y2);
}
inline void PutEnko(TByteBuilder& b, std::int32_t v, const TEnkoVals& e) {
  PutAttr(b, v, e.att);
  b.F64(e.cx).F64(e.cy).F64(e.r).F64(e.start).F64(e.sweep).F64(e.tilt).F64(e.flat).U32(e.full);
}
inline void PutTen(TByteBuilder& b, std::int32_t v, const TTenVals& e) {
  PutAttr(b, v, e.att);
  b.F64(e.x).F64(e.y).U32(e.kariten);
  if (e.att.style == 100) b.U32(e.code).F64(e.angle).F64(e.scale);
}
inline void PutMoji(TByteBuilder& b, std::int32_t v, const TMojiVals& e) {
  PutAttr(b, v, e.att);
  b.F64(e.x1).F64(e.y1).F64(e.x2).F64(e.y2).U32(e.shu).F64(e.sizeX).F64(e.sizeY).F64(e.spacing).F64(e.angle);
  AnsiStr(b, e.font);
  AnsiStr(b, e.text);
}
inline void PutSolid(TByteBuilder& b, std::int32_t v, const TSolidVals& e) {
  PutAttr(b, v, e.att);
  for (double d : e.p) b.F64(d);
  if (e.att.color == 10) b.U32(e.color);
}
inline void PutBlock(TByteBuilder& b, std::int32_t v, const TBlockVals& e) {
  PutAttr(b, v, e.att);
  b.F64(e.x).F64(e.y).F64(e.sx).F64(e.sy).F64(e.rot).U32(e.number);
}
inline void PutSunpo(TByteBuilder& b, std::int32_t v, const TSunpoVals& e) {
  PutAttr(b, v, e.att);
  PutLine(b, v, e.sen);
  PutMoji(b, v, e.moji);
  if (v < 420) return;
  b.U16(e.sxf);
  PutLine(b, v, e.ho1);
  PutLine(b, v, e.ho2);
  for (const TTenVals* t : {&e.te1, &e.te2, &e.kt1, &e.kt2}) PutTen(b, v, *t);
}

// Counts: 16 bits, or 0xFFFF and 32 bits.
inline void PutCount(TByteBuilder& b, std::uint32_t n) {
  if (n < 0xFFFF) {
    b.U16(static_cast<std::uint16_t>(n));
  } else {
    b.U16(0xFFFF).U32(n);
  }
}

// Class tags with the archive's running index shared by classes and objects.
class TArchiveBytes {
 public:
  explicit TArchiveBytes(std::uint16_t schema = 600, std::uint32_t firstIndex = 1)
      : schema_(schema), running_(firstIndex) {}
  // The tag before an object of class `name`; counts the object as well.
  void Tag(TByteBuilder& b, const std::string& name) {
    auto it = classes_.find(name);
    if (it == classes_.end()) {
      b.U16(0xFFFF).U16(schema_).U16(static_cast<std::uint16_t>(name.size())).Ascii(name);
      classes_[name] = running_++;
    } else if (it->second < 0x7FFF) {
      b.U16(static_cast<std::uint16_t>(0x8000 + it->second));
    } else {
      b.U16(0x7FFF).U32(it->second | 0x80000000u);
    }
    ++running_;
  }
  std::uint32_t Running() const { return running_; }
  std::uint32_t ClassIndex(const std::string& name) const { return classes_.at(name); }

 private:
  std::uint16_t schema_;
  std::uint32_t running_;
  std::map<std::string, std::uint32_t> classes_;
};

// Fixed part of a block definition (27 bytes, 25 up to version 350) and its name.
inline void PutBlockDefHead(TByteBuilder& b, std::int32_t v, const TAttrVals& att, std::uint32_t number,
                            std::uint32_t refferd, std::uint32_t dtime, const std::string& name) {
  PutAttr(b, v, att);
  b.U32(number).U32(refferd).U32(dtime);
  if (dtime >= 0x80000000u) b.Fill(0xEE, 8);
  AnsiStr(b, name);
}

}  // namespace veltrano::testkit
