// A drawing file read and turned into its picture, with its names: what the preview, the
// layer overview and `veltrano-cli render` show.
#pragma once

#include <atomic>
#include <string>

#include "app/DrawingNames.h"
#include "picture/DrawingPicture.h"
#include "names/NamePlan.h"
#include "settings/ConvertSettings.h"

namespace veltrano {

struct TPictureOfFile {
  bool Ok = false;
  TJwFileKind Kind = TJwFileKind::None;  // Jww or Jwc when the file is a drawing
  TDrawingPicture Picture;
  TConvertSettings Names;  // the drawing's 16 group and 256 layer names
  TNamesApplied Applied;   // with settings given: what converting with them would change, as the batch does it
  bool Damaged = false;    // Ok, but read only in part: the picture holds what came before the failure
  std::string Error;       // the format's short message when the file could not be read (whole)
  std::string ErrorDetail;
};

// Reads the drawing at `path`, judged by its content (any name), without copying bound
// images out. A file that is no drawing gives Ok false and Kind None; one that cannot be read
// gives Ok false with the reader's error, or, a JWW drawing whose reading failed after its
// header, Ok and Damaged with the error and the picture of what was read. `stop` abandons the picture (see BuildPicture).
// With `settings`, the names are applied to the loaded drawing as a conversion would apply
// them (through `plan` when one is given), and Applied says what would change (nothing is written).
// `limits` go to the picture (AllLayers there draws the hidden layers too).
TPictureOfFile LoadPictureOfFile(const Text& path, const std::atomic<bool>* stop = nullptr,
                                 const TConvertSettings* settings = nullptr, const TNamePlan* plan = nullptr,
                                 const TPictureLimits& limits = {});

}  // namespace veltrano
