/*
 * Loads the focused file's picture on a worker thread and answers the window's questions about its
 * state, colours, highlight and name rows. Focus abandons the earlier job, raises the generation
 * and posts a new job, which hands its result to Finished on the window's thread. Finished takes
 * it only if no later focus has come. The worker uses its own copies and the view, leaving the
 * model's other state to the window's thread, which is why the members have no lock.
 */
#include "desktop/PreviewModel.h"

#include <algorithm>
#include <cmath>

#include "text/ProgramTexts.h"

namespace veltrano {

// A highlighted layer takes precedence over a group; with neither set, every primitive counts as
// highlighted.
bool TPreviewLook::Highlighted(const TPrimitive& p) const {
  if (HighlightLayer >= 0) return p.LayerIndex() == HighlightLayer;
  if (HighlightGroup >= 0) return p.Group == HighlightGroup;
  return true;
}

std::uint32_t TPreviewLook::ColourOf(const TPrimitive& p) const {
  const std::uint32_t rgb = ColourOnBackground(Dark ? p.ScreenColor : p.PrintColor, Background);
  // Dimming comes after the contrast adjustment, so it starts from the colour the primitive would
  // otherwise have.
  return Highlighting() && !Highlighted(p) ? DimmedColour(rgb, Background) : rgb;
}

std::uint32_t PreviewBackground(bool screenColours, const TDrawingPicture* picture) {
  if (!screenColours) return 0xFFFFFF;
  return picture ? picture->ScreenBackground & 0xFFFFFF : 0x000000;
}

std::uint32_t DimmedColour(std::uint32_t rgb, std::uint32_t background) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t c = (rgb >> shift) & 0xFF, b = (background >> shift) & 0xFF;
    // Each channel is mixed by itself, so nothing carries into its neighbour: 255 over 0 gives 63,
    // and 0 over 255 gives 191.
    out |= ((c + 3 * b) / 4) << shift;
  }
  return out;
}

std::optional<TPreviewFit> FitPreview(const TPictureExtent& e, int width, int height) {
  const double w = e.MaxX - e.MinX, h = e.MaxY - e.MinY;
  // The sizes are tested as well as the corners, because the difference of two finite values can
  // still overflow.
  if (e.Empty || !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(e.MinX) || !std::isfinite(e.MinY))
    return std::nullopt;
  // At least one pixel of room is assumed, which keeps the scale positive in a pane smaller than
  // its margins.
  const double roomW = std::max(width - 2 * kPreviewMargin, 1), roomH = std::max(height - 2 * kPreviewMargin, 1);
  // A side of zero length puts no limit on the scale, so a horizontal line is fitted by its width
  // alone.
  double scale = std::min(w > 0 ? roomW / w : HUGE_VAL, h > 0 ? roomH / h : HUGE_VAL);
  if (!std::isfinite(scale) || scale <= 0) scale = 1;  // a single point, or an extent of no width
  // A 100 x 100 extent in a 216 x 116 pane has room for 200 x 100, so the scale is 1, Left 58 and
  // Bottom 108. Bottom is the pixel row of MinY, as y runs downwards there.
  return TPreviewFit{e.MinX, e.MinY, scale, (width - w * scale) / 2, (height + h * scale) / 2};
}

TPreviewModel::TPreviewModel(IPreviewView& view) : view_(view) {}

TPreviewModel::~TPreviewModel() {
  // Raised before waiting for the worker, so that a load under way can end early.
  if (stop_) stop_->store(true);
  worker_.Stop();
}

void TPreviewModel::Focus(const Text& path, const TConvertSettings& settings) { Focus(path, settings, false); }

void TPreviewModel::SetPlan(const TNamePlan& plan) {
  const bool same = plan.UseNames == plan_.UseNames && plan.KeepEmpty == plan_.KeepEmpty && plan.Rules == plan_.Rules;
  // Stored before Focus, which copies plan_ into the job it posts.
  plan_ = plan;
  if (!same && hasSettings_) Focus(path_, settings_, true);
}

void TPreviewModel::SetShowHidden(bool show) {
  if (show == showHidden_) return;
  showHidden_ = show;
  if (hasSettings_) Focus(path_, settings_, true);
}

void TPreviewModel::Focus(const Text& path, const TConvertSettings& settings, bool force) {
  if (!force && hasSettings_ && path == path_ && settings == settings_) return;
  // Must be worked out before path_ is overwritten; it decides whether the highlight, the chosen
  // group and the old picture survive.
  const bool samePath = path == path_;
  path_ = path;
  settings_ = settings;
  hasSettings_ = true;
  if (stop_) stop_->store(true);  // the build under way, or still waiting, is abandoned
  // The stop flag cannot recall a result already posted to the window's thread; the generation
  // lets Finished turn it away.
  ++generation_;
  if (!samePath) {
    highlightGroup_ = highlightLayer_ = -1;
    chosenGroup_ = 0;
  }
  if (path.empty()) {
    stop_.reset();
    file_.reset();
    state_ = TPreviewState::Empty;
    view_.PreviewChanged();
    return;
  }
  // The picture shown stays until the new one is there when only the names change.
  if (!samePath) {
    file_.reset();
    state_ = TPreviewState::Building;
  }
  // Each job has a flag of its own. Clearing a shared one for the new job would revive the
  // abandoned one.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  stop_ = stop;
  const std::uint64_t generation = generation_;
  TPictureLimits limits;
  limits.AllLayers = showHidden_;
  // Path, settings, plan and limits are captured by value, since the window's thread may change
  // the members while the job runs.
  worker_.Post([this, stop, generation, path, settings, plan = plan_, limits] {
    if (stop->load()) return;  // a later focus came before this one began
    auto file = std::make_shared<TPictureOfFile>(LoadPictureOfFile(path, stop.get(), &settings, &plan, limits));
    // A load that was told to stop may be incomplete, so its result is dropped.
    if (stop->load()) return;
    view_.PostToWindowThread([this, generation, file] { Finished(generation, file); });
  });
  view_.PreviewChanged();
}

void TPreviewModel::Finished(std::uint64_t generation, std::shared_ptr<TPictureOfFile> file) {
  if (generation != generation_) return;  // a newer focus is under way
  file_ = std::move(file);
  // Tested before Ok, so that a file of another kind is not reported as an unreadable drawing.
  if (file_->Kind == TJwFileKind::None)
    state_ = TPreviewState::NoPreview;
  else
    state_ = file_->Ok ? TPreviewState::Shown : TPreviewState::Unreadable;
  view_.PreviewChanged();
}

Text TPreviewModel::StateText(TLanguage language) const {
  switch (state_) {
    case TPreviewState::Empty:
    case TPreviewState::NoPreview:
      return ProgramText(TTextId::PreviewNone, language);
    case TPreviewState::Building:
      return ProgramText(TTextId::PreviewBuilding, language);
    case TPreviewState::Unreadable:
      return ProgramText(TTextId::PreviewUnreadable, language, {file_ ? FromUtf8(file_->Error) : Text()});
    case TPreviewState::Shown:
      break;
  }
  return {};
}

Text TPreviewModel::NoticeText(TLanguage language) const {
  return state_ == TPreviewState::Shown && file_ && file_->Damaged ? ProgramText(TTextId::PreviewDamaged, language) : Text();
}

// The group stays chosen when a second click ends its highlight, so its layers remain listed. If
// one of its layers was highlighted, the click moves the highlight to the group instead.
void TPreviewModel::ClickGroup(int group) {
  if (group < 0 || group >= kGroupCount) return;
  chosenGroup_ = group;
  const bool again = highlightGroup_ == group && highlightLayer_ < 0;
  highlightGroup_ = again ? -1 : group;
  highlightLayer_ = -1;
  view_.PreviewChanged();
}

void TPreviewModel::ClickLayer(int layerIndex) {
  if (layerIndex < 0 || layerIndex >= kLayerCount) return;
  // Layer index 37 belongs to group 2, as its layer 5.
  chosenGroup_ = layerIndex / 16;
  const bool again = highlightLayer_ == layerIndex;
  highlightLayer_ = again ? -1 : layerIndex;
  highlightGroup_ = -1;
  view_.PreviewChanged();
}


Text TOverviewRow::NewCell(TLanguage language) const {
  if (!Changes) return {};
  return Erased ? ProgramText(TTextId::NameErased, language) : NewName;
}

// Needs file_ to be set; GroupRows and LayerRows make sure of it by testing Picture() first.
TOverviewRow TPreviewModel::Row(TNameKind kind, int index) const {
  TOverviewRow row;
  row.Index = index;
  const bool group = kind == TNameKind::Group;
  const std::vector<Text>& names = group ? file_->Names.GroupNames : file_->Names.LayerNames;
  if (static_cast<std::size_t>(index) < names.size()) row.Name = names[static_cast<std::size_t>(index)];
  // Stands unless a change for this kind and index is found below.
  row.NewName = row.Name;
  for (const TNameChange& c : file_->Applied.Changes)
    if (c.Kind == kind && c.Index == index) {
      row.NewName = c.New;
      row.Changes = true;
      row.Erased = c.New.empty();
    }
  const TDrawingPicture& pic = file_->Picture;
  row.Count = group ? pic.GroupCount(index) : pic.LayerCounts[static_cast<std::size_t>(index)];
  row.State = group ? pic.GroupStates[static_cast<std::size_t>(index)] : pic.LayerStates[static_cast<std::size_t>(index)];
  row.Shown = group ? row.State != kLayerHidden : pic.Shown(index);
  return row;
}

std::vector<TOverviewRow> TPreviewModel::GroupRows() const {
  std::vector<TOverviewRow> rows;
  if (!Picture()) return rows;
  for (int g = 0; g < kGroupCount; ++g) rows.push_back(Row(TNameKind::Group, g));
  return rows;
}

std::vector<TOverviewRow> TPreviewModel::LayerRows() const {
  std::vector<TOverviewRow> rows;
  if (!Picture()) return rows;
  // With group 2 chosen the indexes run from 32 to 47.
  for (int l = 0; l < 16; ++l) rows.push_back(Row(TNameKind::Layer, chosenGroup_ * 16 + l));
  return rows;
}

}  // namespace veltrano
