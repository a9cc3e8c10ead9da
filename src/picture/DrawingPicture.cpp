// The picture's entry points; the formats' halves are in PictureJww.cpp and PictureJwc.cpp,
// the geometry they share in PictureGeometry.cpp.
#include "picture/DrawingPicture.h"

#include "picture/PictureSource.h"

namespace veltrano {
namespace {

// The picture built, or the abandoned one when `stop` ended the build.
TDrawingPicture Finished(TDrawingPicture pic, bool finished) {
  // A stopped build's partial picture is dropped together with its hold on the drawing. The
  // replacement has no source, and ForEachPrimitive answers false for it.
  if (finished) return pic;
  TDrawingPicture abandoned;
  abandoned.Abandoned = true;
  return abandoned;
}

// A drawing the caller keeps alive: shared without ownership.
template <class T>
std::shared_ptr<const T> Unowned(const T& data) {
  // The aliasing constructor with an empty owner: the pointer is set, but nothing is counted or
  // deleted.
  return std::shared_ptr<const T>(std::shared_ptr<const T>(), &data);
}

}  // namespace

namespace {

int Distance(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  // Sums the differences of the three low bytes, giving 0 to 765.
  for (int shift = 0; shift <= 16; shift += 8) {
    const int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
    d += x < y ? y - x : x - y;
  }
  return d;
}

}  // namespace

std::uint32_t ColourOnBackground(std::uint32_t rgb, std::uint32_t background) {
  constexpr int kTooClose = 96;  // summed over the three channels
  rgb &= 0xFFFFFF;
  background &= 0xFFFFFF;
  if (Distance(rgb, background) >= kTooClose) return rgb;
  const std::uint32_t opposite = rgb ^ 0xFFFFFF;
  if (Distance(opposite, background) >= kTooClose) return opposite;
  // For 0x808080 on itself the opposite, 0x7F7F7F, is only 3 away; black is 384 away and white
  // 381, so black is taken. The farther of the two is at least 383 from any background, well past
  // kTooClose.
  return Distance(0x000000, background) > Distance(0xFFFFFF, background) ? 0x000000 : 0xFFFFFF;
}

std::int64_t TDrawingPicture::GroupCount(int group) const {
  std::int64_t n = 0;
  // `group` must be 0..15: the index is not checked, and 15 * 16 + 15 is the last entry.
  for (int l = 0; l < 16; ++l) n += LayerCounts[static_cast<std::size_t>(group * 16 + l)];
  return n;
}

bool TDrawingPicture::ForEachPrimitive(TPrimitiveVisitor visit, const std::atomic<bool>* stop) const {
  // A default-made picture has nothing to draw and counts as walked to the end; an abandoned one
  // counts as stopped.
  if (!source_ || Abandoned) return !Abandoned;
  if (source_->Jww) return picture::WalkJww(*source_, visit, stop);
  return picture::WalkJwc(*source_, visit, stop);
}

TDrawingPicture BuildPicture(std::shared_ptr<const TJwwData> jww, const std::atomic<bool>* stop,
                             const TPictureLimits& limits) {
  TDrawingPicture pic;
  auto src = std::make_shared<TPictureSource>();
  src->Jww = std::move(jww);
  // Kept beside the drawing, so later walks are handed the limits the build had.
  src->Limits = limits;
  const bool finished = picture::GatherJww(*src, pic, stop);
  pic.source_ = std::move(src);
  return Finished(std::move(pic), finished);
}

TDrawingPicture BuildPicture(std::shared_ptr<const TJwcData> jwc, const std::atomic<bool>* stop,
                             const TPictureLimits& limits) {
  TDrawingPicture pic;
  auto src = std::make_shared<TPictureSource>();
  src->Jwc = std::move(jwc);
  src->Limits = limits;
  const bool finished = picture::GatherJwc(*src, pic, stop);
  pic.source_ = std::move(src);
  return Finished(std::move(pic), finished);
}

TDrawingPicture BuildPicture(const TJwwData& jww, const std::atomic<bool>* stop, const TPictureLimits& limits) {
  // Unowned returns a shared_ptr, which selects the overload that does the building.
  return BuildPicture(Unowned(jww), stop, limits);
}

TDrawingPicture BuildPicture(const TJwcData& jwc, const std::atomic<bool>* stop, const TPictureLimits& limits) {
  return BuildPicture(Unowned(jwc), stop, limits);
}

}  // namespace veltrano
