// Names of a chosen width in half-width units, for the tests of the formats' name limits.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "util/TextUtils.h"

namespace veltrano::testkit {

// A name and what a field of the limit keeps of it: whole characters only, a full-width one
// (or one outside the basic plane) being two units.
struct TSizedName {
  std::string What;
  Text Name;
  Text Written;
};

// Names one unit below, at and one unit above an even `limit`, of half-width characters,
// full-width ones with a half-width one last or first, and characters outside the basic plane.
inline std::vector<TSizedName> NamesAroundLimit(int limit) {
  const Text wide = u"あ", pair = u"\U00020BB7", kana = u"ｱ";
  std::vector<TSizedName> out;
  for (const int units : {limit - 1, limit, limit + 1}) {
    const bool odd = units % 2 != 0, over = units > limit;
    const std::string at = std::to_string(units) + " units of " + std::to_string(limit) + ", ";
    out.push_back({at + "half-width", Text(units, u'a'), Text(std::min(units, limit), u'a')});
    // One unit over is an odd width: the last whole character that fits ends at the limit.
    out.push_back({at + "full-width, half-width last", RepeatText(wide, units / 2) + (odd ? u"a" : u""),
                   RepeatText(wide, units / 2) + (odd && !over ? u"a" : u"")});
    out.push_back({at + "half-width first, full-width", (odd ? u"a" : u"") + RepeatText(wide, units / 2),
                   (odd ? u"a" : u"") + RepeatText(wide, over ? units / 2 - 1 : units / 2)});
    out.push_back({at + "outside the basic plane", RepeatText(pair, units / 2) + (odd ? kana : u""),
                   RepeatText(pair, units / 2) + (odd && !over ? kana : u"")});
  }
  return out;
}

}  // namespace veltrano::testkit
