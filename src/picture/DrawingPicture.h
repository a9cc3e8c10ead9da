// A loaded drawing as a picture: its entities as primitives in the drawing's own
// coordinates, each with its layer and pen colours, block inserts expanded. The preview,
// the layer overview and the SVG output all draw from this one form.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "util/TextUtils.h"

namespace veltrano {

class TJwwData;
class TJwcData;

struct TPicturePoint {
  double x = 0, y = 0;
};

enum class TPrimitiveKind : std::uint8_t {
  Line,      // two points
  Polyline,  // an arc, circle or elliptic arc, flattened into points
  Point,     // one point
  Solid,     // four corners, filled
  Text       // one point: the start of the base line
};

// Colours are 0xRRGGBB.
struct TPrimitive {
  TPrimitiveKind Kind = TPrimitiveKind::Line;
  std::uint8_t Group = 0;  // 0..15
  std::uint8_t Layer = 0;  // 0..15 within the group
  std::uint32_t ScreenColor = 0;  // for a dark background
  std::uint32_t PrintColor = 0;   // for a light background
  std::uint32_t FirstPoint = 0;   // into TDrawingPicture::Points
  std::uint32_t PointCount = 0;
  std::int32_t TextIndex = -1;    // into TDrawingPicture::Texts for a text
  int LayerIndex() const { return Group * 16 + Layer; }
};

struct TPictureText {
  Text String;
  double Height = 0;  // drawing units
  double Width = 0;   // of one full-width character
  double AngleDeg = 0;  // counter-clockwise
};

struct TPictureExtent {
  bool Empty = true;
  double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
  void Add(const TPicturePoint& p);
};

struct TDrawingPicture {
  std::vector<TPrimitive> Primitives;
  std::vector<TPicturePoint> Points;
  std::vector<TPictureText> Texts;
  TPictureExtent Extent;
  // Entities per layer (group * 16 + layer) as the drawing stores them: an insert counts
  // once, on its own layer, however many entities its block holds.
  std::array<std::int64_t, 256> LayerCounts{};
  // What could not be drawn whole: a block that inserts itself, nesting past the depth
  // limit, more primitives than the limit. Each kind is said once.
  std::vector<std::string> Warnings;
  bool Abandoned = false;  // the stop flag was raised before the picture was complete

  std::int64_t GroupCount(int group) const;
};

// Limits that keep a hostile drawing's picture finite.
struct TPictureLimits {
  int MaxBlockDepth = 32;
  std::size_t MaxPrimitives = 2'000'000;
  std::size_t MaxPoints = 8'000'000;
};

// Builds the picture of a loaded drawing. `stop`, when given, is polled now and then; once
// it reads true the build ends early with Abandoned set.
TDrawingPicture BuildPicture(const TJwwData& jww, const std::atomic<bool>* stop = nullptr,
                             const TPictureLimits& limits = {});
TDrawingPicture BuildPicture(const TJwcData& jwc, const std::atomic<bool>* stop = nullptr,
                             const TPictureLimits& limits = {});

// The points of an arc of the ellipse with radius `r` along its major axis, `flat` times
// that along the minor one, tilted by `tilt`, from parameter angle `start` over `sweep`
// (radians, counter-clockwise). Ends are exact; enough points between for a smooth curve.
std::vector<TPicturePoint> ArcPoints(double cx, double cy, double r, double start, double sweep, double tilt,
                                     double flat);

// The fixed colours of JWC pens 1..6 (anything else is pen 1).
std::uint32_t JwcScreenColor(int pen);
std::uint32_t JwcPrintColor(int pen);

}  // namespace veltrano
