// How a drawing's group and layer names are decided: the configured names (the settings or a
// set) first, then the rename rules over the names that result.
#pragma once

#include "names/RenameRules.h"
#include "settings/ConvertSettings.h"

namespace veltrano {

struct TNamePlan {
  // The configured names are the start; false (rules alone) starts from the drawing's own
  // names, so that no name moves to another slot.
  bool UseNames = true;
  // An empty configured name leaves the drawing's own name in that slot.
  bool KeepEmpty = false;
  TRenameRules Rules;

  // False for the plain plan, which writes the configured names as they are.
  bool Active() const { return !UseNames || KeepEmpty || !Rules.empty(); }
};

// `settings` with its 16 group and 256 layer names replaced by those `plan` gives a drawing
// that holds `drawing`'s names; every other field stays as in `settings`.
TConvertSettings PlannedNames(const TConvertSettings& settings, const TNamePlan& plan, const TConvertSettings& drawing);

// True when `plan` over `settings` empties every group and layer name of every drawing: the
// configured names are all empty and no slot keeps the drawing's own (rules rename names, and
// an empty name has none to rename).
bool ErasesEveryName(const TConvertSettings& settings, const TNamePlan& plan);

}  // namespace veltrano
