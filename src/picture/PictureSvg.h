// A picture as SVG: one group per layer (id "layer-G-L", the layer's name as its title),
// one <line> per line segment and one <text> per text, fitted to a width in pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/DrawingPicture.h"

namespace veltrano {

struct TSvgOptions {
  bool ScreenColours = false;  // the screen colours, else the print colours
  // The background forced, 0xRRGGBB, or -1 for the colours' own: white for the print colours,
  // the drawing's screen background for the screen colours.
  std::int64_t Background = -1;
  int Width = 1024;             // pixels
  // The chosen entities: one layer (group * 16 + layer), one group, or all when both are -1.
  int Layer = -1;
  int Group = -1;
  // Draw everything, the chosen entities over the rest dimmed; otherwise only the chosen.
  bool Highlight = false;
  std::vector<Text> GroupNames;  // 16, for the titles; missing ones read as empty
  std::vector<Text> LayerNames;  // 256
};

// True when primitive `p` is among the chosen entities of `options`.
bool IsChosen(const TPrimitive& p, const TSvgOptions& options);

// The background `options` draw `picture` on.
std::uint32_t SvgBackground(const TDrawingPicture& picture, const TSvgOptions& options);

std::string PictureToSvg(const TDrawingPicture& picture, const TSvgOptions& options);

// Text as XML character data or attribute value, UTF-8: markup characters escaped, characters
// that XML cannot hold (controls, unpaired surrogates) left out.
std::string XmlEscaped(std::u16string_view text);

}  // namespace veltrano
