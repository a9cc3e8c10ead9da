// Records of a JW_CAD for DOS drawing (JWC): the held entities and tables, and the
// packed on-disk records whose layout differs from the held form.
#pragma once

#include <cstdint>

#include "jwc/JwcFormat.h"
#include "util/TextUtils.h"

namespace veltrano {

// ======================================================================
// Held records. Coordinates and radii are paper millimetres (file value
// times dataUnit).
// ======================================================================

struct TEntJwcLine {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Line type, pen number, layer (group * 16 + layer in the group), flags carried.
  std::uint8_t typ = 0, col = 0, lay = 0, flg1 = 0, flg2 = 0, flg3 = 0;
};

// Its natural layout is the 12-byte point record of the file.
struct TEntJwcTen {
  float x = 0, y = 0;
  std::uint8_t lay = 0, col = 0, flg1 = 0, flg2 = 0;  // layer, pen number, flags carried
};
static_assert(sizeof(TEntJwcTen) == 12);

struct TEntJwcArc2 {
  float x = 0, y = 0, r = 0;  // centre, radius
  float h = 0;                // flattening ratio; file Word / 10000
  // Start, end and tilt angles in degrees; file Int32 / 65536.
  float st = 0, et = 0, tt = 0;
  std::uint8_t typ = 0, col = 0, lay = 0, flg1 = 0, flg2 = 0, flg3 = 0;  // as for a line
};

struct TEntJwcMoji2 {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;              // base line, start to end
  std::int32_t p = 0;                                // address of the text as read (segment * 16 + offset)
  std::uint8_t no = 0, lay = 0, flg1 = 0, flg2 = 0;  // text type, layer, flags carried
  Text s;                                            // the text itself
};

struct TEntJwcVten {  // a virtual point
  float x = 0, y = 0;
  std::uint8_t lay = 0;  // layer
};

struct TEntJwcMojiType {
  std::uint16_t penNo = 0, width = 0, height = 0, dist = 0;  // pen number; character size and spacing as stored
};

struct TEntJwcLayerGroup {
  float scale = 0;
  std::uint8_t srchF = 0, dispF = 0, w_lay = 0;  // search and display flags, writing layer; carried
  Text name;
};

struct TEntJwcLayer {
  std::uint8_t srchF = 0, dispF = 0;  // search and display flags, carried
  Text name;
};

// ======================================================================
// On-disk records that differ from the held form.
// ======================================================================

#pragma pack(push, 1)
// The held line padded to 24 bytes would misalign a packed array; the file's
// 22-byte record is read and written through this one.
struct TJwcLineRecord {
  float x1, y1, x2, y2;
  std::uint8_t typ, col, lay, flg1, flg2, flg3;
};
static_assert(sizeof(TJwcLineRecord) == 22);

struct TJwcArcRecord {
  float x, y, r;
  std::uint16_t h;          // flattening ratio * 10000
  std::int32_t st, et, tt;  // angles in degrees * 65536
  std::uint8_t typ, col, lay, flg1, flg2, flg3;
};
static_assert(sizeof(TJwcArcRecord) == 32);

struct TJwcMojiRecord {
  float x1, y1, x2, y2;
  std::uint16_t offset;   // offset part of the text's address
  std::uint16_t segment;  // segment part of the text's address
  std::uint8_t no, lay, flg1, flg2;
};
static_assert(sizeof(TJwcMojiRecord) == 24);
#pragma pack(pop)

}  // namespace veltrano
