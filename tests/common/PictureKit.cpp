/*
 * Loads drawing bytes into a document, builds a picture from it, and copies what a picture's walk
 * delivers into flat vectors. Collected primitives refer to their points and texts by index, so
 * one is meaningful only together with the collection it came from.
 */
#include "PictureKit.h"

#include <gtest/gtest.h>

#include <memory>

#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"

namespace veltrano::testkit {

std::int64_t TCollectedPicture::GroupCount(int group) const {
  std::int64_t n = 0;
  // Group 2, for example, adds up slots 32 to 47.
  for (int l = 0; l < 16; ++l) n += LayerCounts[static_cast<std::size_t>(group * 16 + l)];
  return n;
}

TCollectedPicture Collect(const TDrawingPicture& picture, const std::atomic<bool>* stop) {
  TCollectedPicture out;
  out.Extent = picture.Extent;
  out.LayerCounts = picture.LayerCounts;
  out.Warnings = picture.Warnings;
  const bool walked = picture.ForEachPrimitive(
      [&](const TPrimitive& p) {
        TCollectedPrimitive c;
        c.Kind = p.Kind;
        c.Group = p.Group;
        c.Layer = p.Layer;
        c.ScreenColor = p.ScreenColor;
        c.PrintColor = p.PrintColor;
        // Taken before the insert below, so it is the index of this primitive's first point.
        c.FirstPoint = static_cast<std::uint32_t>(out.Points.size());
        c.PointCount = p.PointCount;
        out.Points.insert(out.Points.end(), p.Points, p.Points + p.PointCount);
        if (p.Text) {
          c.TextIndex = static_cast<std::int32_t>(out.Texts.size());
          out.Texts.push_back({Text(p.Text->String), p.Text->Height, p.Text->Width, p.Text->AngleDeg});
        }
        out.Primitives.push_back(c);
      },
      stop);
  // True if either the build was cut short or the walk did not finish, so the primitives may be
  // incomplete.
  out.Abandoned = picture.Abandoned || !walked;
  return out;
}

std::vector<TPicturePoint> PointsOf(const TCollectedPicture& pic, const TCollectedPrimitive& p) {
  return {pic.Points.begin() + p.FirstPoint, pic.Points.begin() + p.FirstPoint + p.PointCount};
}

TDrawingPicture JwwPictureOf(const TBytes& bytes, const TPictureLimits& limits) {
  TMemorySource source(bytes);
  auto doc = std::make_shared<TJwwData>();
  // A failed load marks the test as failed but does not stop it; the picture is still built from
  // whatever the document holds.
  EXPECT_TRUE(doc->FileIn(source)) << doc->LastError() << " " << doc->LastErrorDetail();
  return BuildPicture(std::shared_ptr<const TJwwData>(std::move(doc)), nullptr, limits);
}

TDrawingPicture JwcPictureOf(const TBytes& bytes, const TPictureLimits& limits) {
  TMemorySource source(bytes);
  auto doc = std::make_shared<TJwcData>();
  EXPECT_TRUE(doc->FileIn(source)) << doc->LastError() << " " << doc->LastErrorDetail();
  return BuildPicture(std::shared_ptr<const TJwcData>(std::move(doc)), nullptr, limits);
}

}  // namespace veltrano::testkit
