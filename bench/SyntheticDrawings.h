// Synthetic drawings of chosen sizes, written through the program's own writers, for the
// benchmarks: JWW of any version with every entity kind, dimensions, nested block
// definitions and (7.00) a bound image; JWC with every record kind.
#pragma once

#include <cstdint>
#include <string>

#include "util/TextUtils.h"

namespace veltrano::bench {

// Which entities fill a JWW drawing: every kind in even shares (Varied), or the mix of real
// architectural plans (Plan): nine in ten entities are lines, then points, arcs, texts and
// block inserts in runs, as Jw_cad saves them, the texts mostly Japanese.
enum class TJwwMix { Varied, Plan };

struct TJwwSpec {
  std::int32_t Version = 700;
  TJwwMix Mix = TJwwMix::Varied;
  std::uint64_t TargetBytes = 1 << 20;  // the entity list is grown until the file is about this size
  std::uint64_t ImageBytes = 0;         // 7.00 only: size of the bound image, 0 for none
  bool Unicode = false;                 // write the texts in the Unicode form
  Text Memo = u"Veltrano benchmark drawing";
};

struct TJwcSpec {
  std::uint64_t TargetBytes = 1 << 20;
  Text Comment = u"Veltrano bench";
};

// Writes the drawing to `path`; `scratchFolder` (ending with a separator) takes the bound
// image while the writer copies it in. Returns the empty string or what failed.
std::string WriteSyntheticJww(const TJwwSpec& spec, const Text& path, const Text& scratchFolder);
std::string WriteSyntheticJwc(const TJwcSpec& spec, const Text& path);

}  // namespace veltrano::bench
