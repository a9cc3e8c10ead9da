/*
 * Turns a drawing file into its picture: the content decides the format, the matching reader loads
 * the drawing, and the picture is built last. Names is taken before the settings touch the
 * drawing, so it holds the names as read, while Applied records the replacement. A failed read
 * returns early with Ok false, except for a JWW drawing read in part, which goes on with its error
 * kept.
 */
#include "app/PictureOfFile.h"

#include <memory>

#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"

namespace veltrano {

namespace {

// The names a conversion would put into a drawing that holds `drawing`, as the batch plans them.
TConvertSettings PlannedFor(const TConvertSettings& settings, const TNamePlan* plan, const TConvertSettings& drawing) {
  // An inactive plan counts as none: the settings' names are then used as they stand.
  return plan != nullptr && plan->Active() ? PlannedNames(settings, *plan, drawing) : settings;
}

}  // namespace

TPictureOfFile LoadPictureOfFile(const Text& path, const std::atomic<bool>* stop, const TConvertSettings* settings,
                                 const TNamePlan* plan, const TPictureLimits& limits) {
  TPictureOfFile out;
  out.Kind = IdentifyJwFile(path, TIdentifyBy::Content);
  if (out.Kind == TJwFileKind::Jww) {
    auto jww = std::make_shared<TJwwData>();
    jww->BindImageExp = false;
    jww->BindImageExr = false;
    if (!jww->FileIn(path)) {
      out.Error = jww->LastError();
      out.ErrorDetail = jww->LastErrorDetail();
      if (!jww->ReadInPart) return out;
      out.Damaged = true;
    }
    out.Names = NamesOfDrawing(*jww);
    if (settings)
      out.Applied = ApplyNames(*jww, PlannedFor(*settings, plan, out.Names), jww->MojiEncode || settings->UseUnicode);
    // Last: the picture keeps the drawing, which must not change from then on.
    out.Picture = BuildPicture(std::shared_ptr<const TJwwData>(std::move(jww)), stop, limits);
    out.Ok = true;
  } else if (out.Kind == TJwFileKind::Jwc) {
    auto jwc = std::make_shared<TJwcData>();
    if (!jwc->FileIn(path)) {
      out.Error = jwc->LastError();
      out.ErrorDetail = jwc->LastErrorDetail();
      return out;
    }
    out.Names = NamesOfDrawing(*jwc);
    if (settings) out.Applied = ApplyNames(*jwc, PlannedFor(*settings, plan, out.Names));
    out.Picture = BuildPicture(std::shared_ptr<const TJwcData>(std::move(jwc)), stop, limits);
    out.Ok = true;
  } else {
    // Other kinds that IdentifyJwFile can report are folded into None, so callers see only Jww,
    // Jwc or None.
    out.Kind = TJwFileKind::None;
  }
  return out;
}

}  // namespace veltrano
