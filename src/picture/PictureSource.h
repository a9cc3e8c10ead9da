// What a picture keeps of its drawing, and the two formats' halves of building and walking a
// picture (PictureJww.cpp, PictureJwc.cpp). Private to src/picture.
#pragma once

#include <array>
#include <cmath>
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "picture/DrawingPicture.h"

namespace veltrano {

struct TEntJwwLine;

namespace picture {

// What is known of one block definition before drawing, worked out once however often it is
// inserted: the box of what it draws, in its own coordinates, and how much it expands to.
struct TDefFacts {
  TPictureExtent Box;
  std::uint64_t Primitives = 0;  // at most, saturating
  std::uint64_t Nodes = 0;       // entities and inserts walked, saturating
  int Height = 1;                // levels of inserts, its own included
  std::uint8_t State = 0;        // 0 not yet seen, 1 being worked out, 2 known
  std::vector<bool> Skip;        // by index into its inserts: the ones that would close a cycle
};

}  // namespace picture

struct TPictureSource {
  std::shared_ptr<const TJwwData> Jww;
  std::shared_ptr<const TJwcData> Jwc;
  TPictureLimits Limits;
  std::array<bool, 256> Hidden{};  // by layer index: left out of the extent and the walk
  bool AnyHidden = false;
  std::array<std::uint32_t, 357> Screen{}, Print{};
  // Definition numbers are mostly small: looked up in DefByIndex where they fit, else in the map.
  std::vector<int> DefByIndex;
  std::unordered_map<std::uint32_t, int> DefByNumber;
  std::vector<picture::TDefFacts> Defs;
};

namespace picture {

// Work out what `pic` says before drawing (extent, counts, warnings) from `src`'s drawing,
// filling in the rest of `src` on the way. False, with `pic` left as it was, when `stop`
// was raised.
bool GatherJww(TPictureSource& src, TDrawingPicture& pic, const std::atomic<bool>* stop);
bool GatherJwc(const TPictureSource& src, TDrawingPicture& pic, const std::atomic<bool>* stop);

// Hand out the primitives of `src`'s drawing; false when `stop` ended the walk early.
bool WalkJww(const TPictureSource& src, TPrimitiveVisitor visit, const std::atomic<bool>* stop);
bool WalkJwc(const TPictureSource& src, TPrimitiveVisitor visit, const std::atomic<bool>* stop);

// What the lines of a list add: the extent, and their layers counted by runs, as lines of
// one layer mostly come together.
struct TLineTotals {
  double MinX = HUGE_VAL, MinY = HUGE_VAL, MaxX = -HUGE_VAL, MaxY = -HUGE_VAL;
  std::uint64_t Count = 0;
  int RunLayer = 0;
  std::int64_t Run = 0;
};

// Lines are most of a drawing: they take this short path over lines[from, to). `counts`,
// when given, gets each finished run of one layer. LineSpan is the SSE2 form where the
// target has it; the plain one is the same to the last bit (it serves other targets, and the
// tests hold the two together).
void LineSpan(const TEntJwwLine* lines, std::size_t from, std::size_t to, TLineTotals& out, std::int64_t* counts);
void LineSpanPlain(const TEntJwwLine* lines, std::size_t from, std::size_t to, TLineTotals& out,
                   std::int64_t* counts);

}  // namespace picture
}  // namespace veltrano
