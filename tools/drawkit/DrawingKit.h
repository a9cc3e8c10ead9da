// Building blocks for drawings made in memory and written with the program's own writers:
// the example drawings of the demo and the synthetic drawings of the benchmarks.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"

namespace veltrano::drawkit {

inline constexpr double kPi = 3.14159265358979323846;

TEntJwwAttr Attr(int group, int layer, int color, int style = 1, int width = 1);
TEntJwwLine Line(const TEntJwwAttr& att, double x1, double y1, double x2, double y2);
// An arc from `start` through `sweep` radians; a sweep of a whole turn is a full circle.
TEntJwwEnko Arc(const TEntJwwAttr& att, double x, double y, double r, double start, double sweep);
// A point; with a tail it is a marker turned by 45 degrees at twice the size.
TEntJwwTen Point(const TEntJwwAttr& att, double x, double y, bool withTail = false);
TEntJwwMoji Moji(const TEntJwwAttr& att, double x, double y, const Text& str);
// A 100 x 100 square; with its own colour it carries an RGB value.
TEntJwwSolid Solid(const TEntJwwAttr& att, double x, double y, bool ownColor);
TEntJwwBlock Insert(const TEntJwwAttr& att, double x, double y, std::uint32_t number);
// A horizontal dimension of `length` with its extension lines, arrows and label.
TEntJwwSunpo Dimension(const TEntJwwAttr& att, double x, double y, double length);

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

TListBuilder BuilderOf(TJwwData& d);
TListBuilder BuilderOf(TEntJwwBlockDef& d);

// The header record of an empty drawing of `version` and its nine tables at their full
// size: every group and layer writable at scale 1:100, ten pens, and the SXF names of
// the sixteen standard colours.
void StartJww(TJwwData& jww, std::int32_t version, const Text& memo);
// The counts of the arrays, as the writer expects them to be set.
void SetCounts(TJwwData& jww);
void SetCounts(TEntJwwBlockDef& def);

// An empty JW_CAD for DOS drawing with its tables: scale 1:100, every group and layer shown.
void StartJwc(TJwcData& jwc, const Text& comment1, const Text& comment2);
void SetCounts(TJwcData& jwc);

}  // namespace veltrano::drawkit
