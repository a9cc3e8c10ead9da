/*
 * Settles each group and layer slot between the configured name and the drawing's own, then runs
 * the rename rules over the result, so the rules also act on names kept from the drawing.
 */
#include "names/NamePlan.h"

#include <algorithm>

namespace veltrano {

namespace {

// `out` holds the configured names; where the plan keeps the drawing's own, it takes those.
void KeepOwnNames(std::vector<Text>& out, const std::vector<Text>& drawing, std::size_t count, const TNamePlan& plan) {
  out.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    // With UseNames and KeepEmpty, configured "A", "" over a drawing's "X", "Y" gives "A", "Y";
    // without UseNames it gives "X", "Y". A slot the drawing lacks becomes empty.
    if (plan.UseNames && !(plan.KeepEmpty && out[i].empty())) continue;
    if (i < drawing.size()) out[i] = drawing[i];
    else out[i].clear();
  }
}

}  // namespace

TConvertSettings PlannedNames(const TConvertSettings& settings, const TNamePlan& plan, const TConvertSettings& drawing) {
  TConvertSettings out = settings;
  KeepOwnNames(out.GroupNames, drawing.GroupNames, kGroupCount, plan);
  KeepOwnNames(out.LayerNames, drawing.LayerNames, kLayerCount, plan);
  ApplyRenameRules(plan.Rules, out);
  return out;
}

bool ErasesEveryName(const TConvertSettings& settings, const TNamePlan& plan) {
  if (!plan.UseNames || plan.KeepEmpty) return false;
  const auto empty = [](const Text& name) { return name.empty(); };
  return std::all_of(settings.GroupNames.begin(), settings.GroupNames.end(), empty) &&
         std::all_of(settings.LayerNames.begin(), settings.LayerNames.end(), empty);
}

}  // namespace veltrano
