// The picture of a drawing: whatever a drawing that loads holds (blocks inserting each
// other, nesting thousands deep, numbers that are no numbers), its picture and its SVG are
// built and walked within bounded time and memory, and every primitive the walk hands out
// has finite coordinates inside the extent and lies on a shown layer, unless all were asked for.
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
  std::size_t count = 0;
  int firstLayer = -1;
  FUZZ_CHECK(pic.ForEachPrimitive([&](const TPrimitive& p) {
    ++count;
    if (firstLayer < 0) firstLayer = p.LayerIndex();
    FUZZ_CHECK(p.Group < 16 && p.Layer < 16);
    FUZZ_CHECK(pic.AllLayers || pic.Shown(p.LayerIndex()));
    FUZZ_CHECK(p.PointCount > 0 && p.Points != nullptr);
    FUZZ_CHECK((p.Kind == TPrimitiveKind::Text) == (p.Text != nullptr));
    for (std::uint32_t i = 0; i < p.PointCount; ++i) {
      const TPicturePoint& q = p.Points[i];
      FUZZ_CHECK(std::isfinite(q.x) && std::isfinite(q.y));
      FUZZ_CHECK(q.x >= pic.Extent.MinX && q.x <= pic.Extent.MaxX && q.y >= pic.Extent.MinY &&
                 q.y <= pic.Extent.MaxY);
    }
  }));
  FUZZ_CHECK(count <= limits.MaxPrimitives);
  TSvgOptions options;
  options.Width = 200;
  options.Layer = firstLayer;
  options.Highlight = true;
  const std::string svg = PictureToSvg(pic, options);
  FUZZ_CHECK(svg.size() > 0 && svg.find("</svg>") != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TPictureLimits limits;
  limits.MaxPrimitives = 20000;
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
    if (loaded || jww.ReadInPart) {  // a drawing read in part is drawn as far as it goes
      fuzzkit::TMemoryBound bound(size, 64, 96u << 20);
      const TDrawingPicture pic = BuildPicture(jww, nullptr, limits);
      Check(pic, limits);
      bool anyHidden = false;
      for (int i = 0; i < 256; ++i) anyHidden |= !pic.Shown(i);
      if (anyHidden) {
        TPictureLimits all = limits;
        all.AllLayers = true;
        Check(BuildPicture(jww, nullptr, all), all);
      }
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
