// A loaded drawing as a picture: its entities as primitives in the drawing's own
// coordinates, each with its layer and pen colours, block inserts expanded. The preview,
// the layer overview and the SVG output all draw from this one form, straight from the
// loaded drawing: the picture copies none of it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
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
  Solid,     // a filled outline: four corners, or the points of an arc solid
  Text       // one point: the start of the base line
};

struct TPictureText {
  std::u16string_view String;  // into the loaded drawing
  double Height = 0;  // drawing units
  double Width = 0;   // of one full-width character
  double AngleDeg = 0;  // counter-clockwise
};

// One primitive as the walk over a picture hands it out: its points and text live only for
// the call. Colours are 0xRRGGBB. Every point is finite.
struct TPrimitive {
  TPrimitiveKind Kind = TPrimitiveKind::Line;
  std::uint8_t Group = 0;  // 0..15
  std::uint8_t Layer = 0;  // 0..15 within the group
  std::uint32_t ScreenColor = 0;  // for a dark background
  std::uint32_t PrintColor = 0;   // for a light background
  const TPicturePoint* Points = nullptr;
  std::uint32_t PointCount = 0;
  const TPictureText* Text = nullptr;  // for a text
  int LayerIndex() const { return Group * 16 + Layer; }
};

// A callable taking `const TPrimitive&`, by reference: the walk calls it once per primitive
// without allocating.
class TPrimitiveVisitor {
 public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TPrimitiveVisitor>>>
  TPrimitiveVisitor(F&& f)  // NOLINT: made from any callable
      : object_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* o, const TPrimitive& p) { (*static_cast<std::remove_reference_t<F>*>(o))(p); }) {}
  void operator()(const TPrimitive& p) const { call_(object_, p); }

 private:
  void* object_;
  void (*call_)(void*, const TPrimitive&);
};

struct TPictureExtent {
  bool Empty = true;
  double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
  void Add(const TPicturePoint& p) {
    if (Empty) {
      MinX = MaxX = p.x;
      MinY = MaxY = p.y;
      Empty = false;
      return;
    }
    MinX = p.x < MinX ? p.x : MinX;
    MaxX = MaxX < p.x ? p.x : MaxX;
    MinY = p.y < MinY ? p.y : MinY;
    MaxY = MaxY < p.y ? p.y : MaxY;
  }
};

// Limits that keep a hostile drawing's picture finite, and what else the build is asked for.
struct TPictureLimits {
  int MaxBlockDepth = 32;
  std::size_t MaxPrimitives = 2'000'000;
  bool AllLayers = false;  // draw the hidden layers and groups too
};

// A layer's or a group's display state as a JWW drawing stores it. Any other value is shown.
enum : std::int32_t { kLayerHidden = 0, kLayerShownOnly = 1, kLayerEditable = 2, kLayerWrite = 3 };

struct TPictureSource;

// A view of a loaded drawing as a picture: what must be known before drawing (extent, entity
// counts, warnings) is worked out when it is built; its primitives are made on demand by
// ForEachPrimitive, arcs flattened and block inserts expanded as the walk goes. Copies share
// the drawing, which must not change while a picture of it exists.
class TDrawingPicture {
 public:
  // Holds every primitive's points: those drawn, so not the hidden layers' unless the build
  // was asked for all layers. An insert adds its block's box with the insert's
  // transform applied to the box's corners: for a rotated insert that may be a little
  // larger than the tight extent of what it draws.
  TPictureExtent Extent;
  // Entities per layer (group * 16 + layer) as the drawing stores them: an insert counts
  // once, on its own layer, however many entities its block holds.
  std::array<std::int64_t, 256> LayerCounts{};
  // What cannot be drawn whole: a block that inserts itself, nesting past the depth limit,
  // more primitives or inserts than the limits. Each kind is said once, before any drawing.
  std::vector<std::string> Warnings;
  bool Abandoned = false;  // the stop flag was raised before the picture was built
  // Display states (kLayerHidden...): per group, and per layer (group * 16 + layer). A JWC
  // drawing's are all editable: its display bytes are carried, their meaning unknown.
  std::array<std::int32_t, 16> GroupStates = Filled<16>(kLayerEditable);
  std::array<std::int32_t, 256> LayerStates = Filled<256>(kLayerEditable);
  bool AllLayers = false;  // built to draw hidden layers too
  // The screen's background, 0xRRGGBB: a JWW drawing's pen 0 screen colour (white in most,
  // whose pen 2 is black); a JWC drawing's screen is black.
  std::uint32_t ScreenBackground = 0x000000;

  // False for a layer that is hidden, or in a hidden group: Jw_cad does not show it.
  bool Shown(int layerIndex) const {
    return GroupStates[static_cast<std::size_t>(layerIndex >> 4) & 15] != kLayerHidden &&
           LayerStates[static_cast<std::size_t>(layerIndex) & 255] != kLayerHidden;
  }

  std::int64_t GroupCount(int group) const;

  // Hands each primitive to `visit`, in the drawing's order, within the limits. Polls `stop`
  // now and then; false when it ended the walk early. Safe from several threads at once.
  bool ForEachPrimitive(TPrimitiveVisitor visit, const std::atomic<bool>* stop = nullptr) const;

 private:
  friend TDrawingPicture BuildPicture(std::shared_ptr<const TJwwData>, const std::atomic<bool>*,
                                      const TPictureLimits&);
  friend TDrawingPicture BuildPicture(std::shared_ptr<const TJwcData>, const std::atomic<bool>*,
                                      const TPictureLimits&);
  template <std::size_t N>
  static std::array<std::int32_t, N> Filled(std::int32_t v) {
    std::array<std::int32_t, N> a;
    a.fill(v);
    return a;
  }
  std::shared_ptr<const TPictureSource> source_;
};

// Builds the picture of a loaded drawing, which it keeps alive. `stop`, when given, is polled
// now and then; once it reads true the build ends early with Abandoned set.
TDrawingPicture BuildPicture(std::shared_ptr<const TJwwData> jww, const std::atomic<bool>* stop = nullptr,
                             const TPictureLimits& limits = {});
TDrawingPicture BuildPicture(std::shared_ptr<const TJwcData> jwc, const std::atomic<bool>* stop = nullptr,
                             const TPictureLimits& limits = {});
// The same over a drawing the caller keeps alive (and unchanged) for as long as the picture.
TDrawingPicture BuildPicture(const TJwwData& jww, const std::atomic<bool>* stop = nullptr,
                             const TPictureLimits& limits = {});
TDrawingPicture BuildPicture(const TJwcData& jwc, const std::atomic<bool>* stop = nullptr,
                             const TPictureLimits& limits = {});

// The points of an arc of the ellipse with radius `r` along its major axis, `flat` times
// that along the minor one, tilted by `tilt`, from parameter angle `start` over `sweep`
// (radians, counter-clockwise). Ends are exact; enough points between for a smooth curve.
std::vector<TPicturePoint> ArcPoints(double cx, double cy, double r, double start, double sweep, double tilt,
                                     double flat);

// How a colour (0xRRGGBB) is drawn on `background`: as it is, or in its opposite when it is
// too close to the background to be seen; a mid grey on a mid grey becomes black or white,
// whichever is farther. The SVG and both previews draw through this.
std::uint32_t ColourOnBackground(std::uint32_t rgb, std::uint32_t background);

// The fixed colours of JWC pens 1..6 (anything else is pen 1).
std::uint32_t JwcScreenColor(int pen);
std::uint32_t JwcPrintColor(int pen);

}  // namespace veltrano
