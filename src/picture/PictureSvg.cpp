/*
 * Writes a picture as one SVG document, fitted to a width in pixels. PictureToSvg settles the
 * background, the extent and the scale first, since the coordinates, colours and font sizes
 * written later depend on them. It then walks the primitives once, turning points to pixels
 * through TView and appending markup to a string per layer, and at the end joins the non-empty
 * strings in layer order, wrapped in groups. IsChosen is the one test of which entities count,
 * shared by the fitting, the drawing and the dimming. Texts and titles pass through XmlEscaped
 * before they reach the markup.
 */
#include "picture/PictureSvg.h"

#include "picture/PictureGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace veltrano {
namespace {

constexpr double kMargin = 8;  // pixels around the drawing

// The trimming stops at the decimal point, so zeros before it stay: "100.00" becomes "100." and
// then "100". A small negative such as -0.001 prints as "-0.00" and would end as "-0", hence the
// last test.
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  // "12.50" -> "12.5", "3.00" -> "3": smaller files for large drawings.
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string Rgb(std::uint32_t c) {
  // '#', six digits and the terminating zero fill the eight bytes exactly; the mask below keeps
  // higher bits from asking for more digits.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06X", c & 0xFFFFFFu);
  return buf;
}

// The lead byte carries the top bits and tells the length, the others carry six bits each: U+3042
// takes the third branch and gives E3 81 82.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

const char kHex[] = "0123456789ABCDEF";

// Drawing coordinates (y up) to pixels (y down).
struct TView {
  double scale = 1, minX = 0, maxY = 0;
  double X(double x) const { return kMargin + (x - minX) * scale; }
  // Measured down from the top edge: with maxY 10 and scale 2, y = 10 lands at pixel 8 and y = 0
  // at pixel 28.
  double Y(double y) const { return kMargin + (maxY - y) * scale; }
};

}  // namespace

std::string XmlEscaped(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate counts only with a low one right behind it; the pair becomes one code point
    // and the extra ++i steps over its second half. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
    // = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // XML 1.0 has no way to hold these, not even escaped, and one of them would make the whole
        // document unreadable to a parser. The break leaves the switch with nothing appended.
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF) break;
        AppendUtf8(out, c);
    }
  }
  return out;
}

bool IsChosen(const TPrimitive& p, const TSvgOptions& options) {
  // Layer goes before Group: when both are set, the group is not looked at.
  if (options.Layer >= 0) return p.LayerIndex() == options.Layer;
  if (options.Group >= 0) return p.Group == options.Group;
  return true;
}

namespace {

// The extent of what `options` choose: the points of their primitives, and for a text its
// line of characters, as long as they take and as high as its size, turned by its angle.
TPictureExtent ChosenExtent(const TDrawingPicture& picture, const TSvgOptions& options) {
  TPictureExtent ext;
  picture.ForEachPrimitive([&](const TPrimitive& p) {
    if (!IsChosen(p, options)) return;
    for (std::uint32_t k = 0; k < p.PointCount; ++k) ext.Add(p.Points[k]);
    if (p.Kind != TPrimitiveKind::Text || p.Text == nullptr) return;
    const TPictureText& t = *p.Text;
    const double rad = t.AngleDeg * picture::kPi / 180, c = std::cos(rad), s = std::sin(rad);
    // Two text units make one Width. The corners below turn this box about the anchor: at 90
    // degrees, with the anchor at 0,0, along 10 and up 4, they are (0,10), (-4,0) and (-4,10).
    const double along = picture::TextUnits(t.String) * t.Width / 2, up = t.Height;
    const TPicturePoint& at = p.Points[0];
    const TPicturePoint corners[3] = {{at.x + along * c, at.y + along * s},
                                      {at.x - up * s, at.y + up * c},
                                      {at.x + along * c - up * s, at.y + along * s + up * c}};
    for (const TPicturePoint& q : corners)
      if (std::isfinite(q.x) && std::isfinite(q.y)) ext.Add(q);
  });
  return ext;
}

}  // namespace

std::uint32_t SvgBackground(const TDrawingPicture& picture, const TSvgOptions& options) {
  if (options.Background >= 0) return static_cast<std::uint32_t>(options.Background) & 0xFFFFFF;
  return options.ScreenColours ? picture.ScreenBackground : 0xFFFFFF;
}

std::string PictureToSvg(const TDrawingPicture& picture, const TSvgOptions& options) {
  const std::uint32_t background = SvgBackground(picture, options);
  const int width = std::clamp(options.Width, 16, 100000);
  // Only the chosen entities drawn: the picture is fitted to them.
  const bool onlyChosen = !options.Highlight && (options.Layer >= 0 || options.Group >= 0);
  const TPictureExtent ext = onlyChosen ? ChosenExtent(picture, options) : picture.Extent;
  const double w = ext.Empty ? 0 : ext.MaxX - ext.MinX, h = ext.Empty ? 0 : ext.MaxY - ext.MinY;
  const double inner = width - 2 * kMargin;
  TView view;
  // A drawing of one point or one straight line still gets a scale; a very tall drawing is
  // kept no taller than four times the width.
  const double span = std::max({w, h / 4, 1e-9});
  // Example: w = 100, h = 1000 and a width of 1016 give inner 1000, span 250 and scale 4, so the
  // height comes to 4016. The 1e-9 in span keeps the division away from zero.
  view.scale = w > 0 || h > 0 ? inner / span : 1;
  // At the smallest width, 16, the margins leave inner at 0 and the scale would be 0 too; 1 stands
  // in for that and for an infinite or NaN result.
  if (!std::isfinite(view.scale) || view.scale <= 0) view.scale = 1;
  view.minX = ext.MinX;
  view.maxY = ext.MaxY;
  const int height = static_cast<int>(std::ceil(h * view.scale + 2 * kMargin));

  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) + "\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"" + Rgb(background) + "\"/>\n";

  // Layer by layer, in the drawing's order within each: one walk writes each layer's part.
  std::vector<std::string> byLayer(256);
  picture.ForEachPrimitive([&](const TPrimitive& p) {
    if (!options.Highlight && !IsChosen(p, options)) return;
    // LayerIndex is group * 16 + layer, the same number the loop at the end splits again.
    std::string& part = byLayer[static_cast<std::size_t>(p.LayerIndex())];
    const std::string color = Rgb(ColourOnBackground(options.ScreenColours ? p.ScreenColor : p.PrintColor, background));
    const TPicturePoint* pts = p.Points;
    switch (p.Kind) {
      case TPrimitiveKind::Line:
        part += "<line x1=\"" + Num(view.X(pts[0].x)) + "\" y1=\"" + Num(view.Y(pts[0].y)) + "\" x2=\"" +
                Num(view.X(pts[1].x)) + "\" y2=\"" + Num(view.Y(pts[1].y)) + "\" stroke=\"" + color + "\"/>\n";
        break;
      case TPrimitiveKind::Polyline:
      case TPrimitiveKind::Solid: {
        // A polygon closes itself back to its first point and is filled; a polyline stays open and
        // is stroked, taking its empty fill from the group around it.
        const bool solid = p.Kind == TPrimitiveKind::Solid;
        part += solid ? "<polygon points=\"" : "<polyline points=\"";
        for (std::uint32_t k = 0; k < p.PointCount; ++k) {
          if (k) part += ' ';
          part += Num(view.X(pts[k].x)) + "," + Num(view.Y(pts[k].y));
        }
        part += solid ? "\" fill=\"" + color + "\" stroke=\"none\"/>\n" : "\" stroke=\"" + color + "\"/>\n";
        break;
      }
      case TPrimitiveKind::Point:
        // The radius is in pixels and does not follow the scale, so a point stays visible in a
        // large drawing.
        part += "<circle cx=\"" + Num(view.X(pts[0].x)) + "\" cy=\"" + Num(view.Y(pts[0].y)) + "\" r=\"1\" fill=\"" +
                color + "\" stroke=\"none\"/>\n";
        break;
      case TPrimitiveKind::Text: {
        if (p.Text == nullptr) break;
        const TPictureText& t = *p.Text;
        const std::string x = Num(view.X(pts[0].x)), y = Num(view.Y(pts[0].y));
        // Kept within what Num can usefully print: with two decimals, a size under 0.005 would
        // come out as 0, so 0.01 is the floor.
        const double size = std::min(t.Height * view.scale, 1e5);
        part += "<text x=\"" + x + "\" y=\"" + y + "\" font-size=\"" + Num(std::max(size, 0.01)) + "\"";
        // The sign turns because y runs down in SVG, where a positive angle goes clockwise. The
        // centre is the text's own anchor, so the rotation does not move it.
        if (std::fabs(t.AngleDeg) > 1e-9) part += " transform=\"rotate(" + Num(-t.AngleDeg) + " " + x + " " + y + ")\"";
        part += " fill=\"" + color + "\" stroke=\"none\" font-family=\"Noto Sans CJK JP, sans-serif\">" +
                XmlEscaped(t.String) + "</text>\n";
        break;
      }
    }
  });
  const bool anyChoice = options.Layer >= 0 || options.Group >= 0;
  for (int layer = 0; layer < 256; ++layer) {
    const std::string& part = byLayer[static_cast<std::size_t>(layer)];
    if (part.empty()) continue;
    // The high four bits are the group, the low four the layer: 42 gives 2 and 10, and the id
    // "layer-2-A".
    const int g = layer >> 4, l = layer & 15;
    const Text groupName = static_cast<std::size_t>(g) < options.GroupNames.size() ? options.GroupNames[g] : Text();
    const Text layerName =
        static_cast<std::size_t>(layer) < options.LayerNames.size() ? options.LayerNames[layer] : Text();
    out += "<g id=\"layer-";
    out += kHex[g];
    out += '-';
    out += kHex[l];
    out += '"';
    // IsChosen looks at nothing but the group and layer of a primitive, so a blank one carrying
    // these two answers for the whole layer.
    TPrimitive member;
    member.Group = static_cast<std::uint8_t>(g);
    member.Layer = static_cast<std::uint8_t>(l);
    const bool dimmed = anyChoice && options.Highlight && !IsChosen(member, options);
    if (dimmed) out += " opacity=\"0.2\"";
    // Inherited by the shapes inside; without fill="none" SVG would fill open polylines with
    // black.
    out += " fill=\"none\" stroke-width=\"1\" stroke-linecap=\"round\">\n<title>";
    out += XmlEscaped(layerName);
    if (!groupName.empty()) out += " (" + XmlEscaped(groupName) + ")";
    out += "</title>\n";
    out += part;
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace veltrano
