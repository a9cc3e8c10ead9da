// The picture of a drawing: whatever a drawing that loads holds (blocks inserting each
// other, nesting thousands deep, numbers that are no numbers), its picture and its SVG are
// built within bounded time and memory, and every primitive points into the picture's own
// arrays with finite coordinates inside the extent.
#include <cmath>
#include <cstdint>

#include "FuzzKit.h"
#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "picture/DrawingPicture.h"
#include "picture/PictureSvg.h"

using namespace veltrano;

namespace {

void Check(const TDrawingPicture& pic, const TPictureLimits& limits) {
  FUZZ_CHECK(pic.Primitives.size() <= limits.MaxPrimitives);
  FUZZ_CHECK(pic.Points.size() <= limits.MaxPoints);
  for (const TPrimitive& p : pic.Primitives) {
    FUZZ_CHECK(p.Group < 16 && p.Layer < 16);
    FUZZ_CHECK(p.PointCount > 0 && std::size_t{p.FirstPoint} + p.PointCount <= pic.Points.size());
    FUZZ_CHECK((p.Kind == TPrimitiveKind::Text) == (p.TextIndex >= 0));
    if (p.TextIndex >= 0) FUZZ_CHECK(static_cast<std::size_t>(p.TextIndex) < pic.Texts.size());
  }
  for (const TPicturePoint& q : pic.Points) {
    FUZZ_CHECK(std::isfinite(q.x) && std::isfinite(q.y));
    FUZZ_CHECK(q.x >= pic.Extent.MinX && q.x <= pic.Extent.MaxX && q.y >= pic.Extent.MinY && q.y <= pic.Extent.MaxY);
  }
  TSvgOptions options;
  options.Width = 200;
  options.Layer = pic.Primitives.empty() ? -1 : pic.Primitives.front().LayerIndex();
  options.Highlight = true;
  const std::string svg = PictureToSvg(pic, options);
  FUZZ_CHECK(svg.size() > 0 && svg.find("</svg>") != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TPictureLimits limits;
  limits.MaxPrimitives = 20000;
  limits.MaxPoints = 200000;
  {
    TJwwData jww;
    jww.BindImageExp = false;
    jww.BindImageExr = false;
    bool loaded;
    {
      fuzzkit::TMemoryBound bound(size, 64, 8u << 20);
      TMemorySource in(data, size);
      loaded = jww.FileIn(in);
    }
    if (loaded) {
      fuzzkit::TMemoryBound bound(size, 64, 96u << 20);
      Check(BuildPicture(jww, nullptr, limits), limits);
      return 0;
    }
  }
  TJwcData jwc;
  bool loaded;
  {
    fuzzkit::TMemoryBound bound(size, 64, 8u << 20);
    TMemorySource in(data, size);
    loaded = jwc.FileIn(in);
  }
  if (loaded) {
    fuzzkit::TMemoryBound bound(size, 64, 96u << 20);
    Check(BuildPicture(jwc, nullptr, limits), limits);
  }
  return 0;
}
