// Pictures for tests: built from drawing bytes (the picture keeps the drawing), and the
// primitives of a walk collected into vectors, so that cases can index them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "TestKit.h"
#include "picture/DrawingPicture.h"

namespace veltrano::testkit {

// A primitive as the walk gave it, its points and text copied into the collection.
struct TCollectedPrimitive {
  TPrimitiveKind Kind = TPrimitiveKind::Line;
  std::uint8_t Group = 0, Layer = 0;
  std::uint32_t ScreenColor = 0, PrintColor = 0;
  std::uint32_t FirstPoint = 0, PointCount = 0;  // into Points
  std::int32_t TextIndex = -1;                   // into Texts
  int LayerIndex() const { return Group * 16 + Layer; }
};

struct TCollectedText {
  Text String;
  double Height = 0, Width = 0, AngleDeg = 0;
};

struct TCollectedPicture {
  std::vector<TCollectedPrimitive> Primitives;
  std::vector<TPicturePoint> Points;
  std::vector<TCollectedText> Texts;
  TPictureExtent Extent;
  std::array<std::int64_t, 256> LayerCounts{};
  std::vector<std::string> Warnings;
  bool Abandoned = false;  // the build or the walk was stopped
  std::int64_t GroupCount(int group) const;
};

TCollectedPicture Collect(const TDrawingPicture& picture, const std::atomic<bool>* stop = nullptr);
std::vector<TPicturePoint> PointsOf(const TCollectedPicture& pic, const TCollectedPrimitive& p);

// The picture of a JWW or JWC file's bytes, which must load.
TDrawingPicture JwwPictureOf(const TBytes& bytes, const TPictureLimits& limits = {});
TDrawingPicture JwcPictureOf(const TBytes& bytes, const TPictureLimits& limits = {});

}  // namespace veltrano::testkit
