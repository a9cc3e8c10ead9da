#include "names/NamePlan.h"

namespace veltrano {

namespace {

void PlanList(std::vector<Text>& out, const std::vector<Text>& configured, const std::vector<Text>& drawing,
              std::size_t count, const TNamePlan& plan) {
  out.assign(count, Text());
  for (std::size_t i = 0; i < count; ++i) {
    const Text* own = i < drawing.size() ? &drawing[i] : nullptr;
    const Text* given = i < configured.size() ? &configured[i] : nullptr;
    if (!plan.UseNames || ((given == nullptr || given->empty()) && plan.KeepEmpty)) {
      if (own != nullptr) out[i] = *own;
    } else if (given != nullptr) {
      out[i] = *given;
    }
  }
}

}  // namespace

TConvertSettings PlannedNames(const TConvertSettings& settings, const TNamePlan& plan, const TConvertSettings& drawing) {
  TConvertSettings out = settings;
  PlanList(out.GroupNames, settings.GroupNames, drawing.GroupNames, kGroupCount, plan);
  PlanList(out.LayerNames, settings.LayerNames, drawing.LayerNames, kLayerCount, plan);
  ApplyRenameRules(plan.Rules, out);
  return out;
}

}  // namespace veltrano
