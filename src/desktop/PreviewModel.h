// The preview pane and the layer overview without their widgets: the drawing of the focus
// row, read and turned into a picture on a thread of its own (a new focus abandons the one
// under way), its 16 groups and the 16 layers of the chosen group with their entity counts
// and the names the current settings would give them, and the highlighted layer or group.
// The window's thread only swaps in a finished picture.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/PictureOfFile.h"
#include "desktop/WorkQueue.h"
#include "names/NamePlan.h"
#include "settings/ConvertSettings.h"
#include "text/ProgramTexts.h"

namespace veltrano {

class IPreviewView {
 public:
  virtual ~IPreviewView() = default;
  // The state, the picture, the overview or the highlight changed: draw them again.
  virtual void PreviewChanged() = 0;
  // As IForm1View's: runs `call` on the window's thread later, never after the view is gone.
  virtual void PostToWindowThread(std::function<void()> call) = 0;
};

enum class TPreviewState {
  Empty,       // no focus row
  Building,    // the drawing is being read
  Shown,       // a picture
  NoPreview,   // not a JWW or JWC drawing (JWS, JWK, anything else)
  Unreadable   // a drawing that could not be read
};

// One row of the overview: a group (Index 0..15) or a layer (group * 16 + layer).
struct TOverviewRow {
  int Index = 0;
  Text Name;     // as the drawing holds it
  Text NewName;  // what converting with the current settings would write
  bool Changes = false;
  bool Erased = false;  // converting empties the name: shown as an erasure, in the warning colour
  std::int64_t Count = 0;  // a hidden layer's entities too
  std::int32_t State = kLayerEditable;  // the display state, as the drawing stores it
  bool Shown = true;  // false for a hidden layer, or a layer of a hidden group
  bool Empty() const { return Count == 0; }
  // The new-name cell: blank where the name stays, "（消去）" where it is erased.
  Text NewCell(TLanguage language = TLanguage::Japanese) const;
};

// How a pane draws a picture: the screen colours ("画面色") on the drawing's own screen
// background, or the print colours on white, and the highlighted layer or group drawn over
// the rest dimmed. Both front ends draw with this.
struct TPreviewLook {
  bool Dark = true;  // the screen colours
  int HighlightGroup = -1;  // -1: none
  int HighlightLayer = -1;  // group * 16 + layer, -1: none
  std::uint32_t Background = 0x000000;  // 0xRRGGBB
  bool operator==(const TPreviewLook&) const = default;

  bool Highlighting() const { return HighlightGroup >= 0 || HighlightLayer >= 0; }
  // False for a primitive that the highlight dims.
  bool Highlighted(const TPrimitive& p) const;
  // The colour `p` is drawn in (0xRRGGBB): its pen's for the colours chosen, in its
  // opposite when too close to the background (ColourOnBackground), dimmed when the
  // highlight leaves it out.
  std::uint32_t ColourOf(const TPrimitive& p) const;
};

// 0xRRGGBB: for the screen colours the picture's own screen background (black without a
// picture), for the print colours white.
std::uint32_t PreviewBackground(bool screenColours, const TDrawingPicture* picture = nullptr);
// A quarter of the colour over the background: far enough back for the highlight to stand
// out, near enough to keep the rest of the drawing readable around it.
std::uint32_t DimmedColour(std::uint32_t rgb, std::uint32_t background);

constexpr int kPreviewMargin = 8;  // pixels between the picture and the pane's edge

// The drawing's coordinates to a pane's pixels, y downwards: the extent fitted into the pane
// less its margin, its aspect kept, centred.
struct TPreviewFit {
  double MinX = 0, MinY = 0, Scale = 1, Left = 0, Bottom = 0;
  TPicturePoint operator()(const TPicturePoint& p) const {
    return {Left + (p.x - MinX) * Scale, Bottom - (p.y - MinY) * Scale};
  }
};
// Nothing for an extent that holds nothing or is no number. A single point, or an extent of
// no width and height, is drawn at scale 1 in the middle.
std::optional<TPreviewFit> FitPreview(const TPictureExtent& extent, int width, int height);

class TPreviewModel {
 public:
  explicit TPreviewModel(IPreviewView& view);
  ~TPreviewModel();  // abandons the build under way and waits for its thread
  TPreviewModel(const TPreviewModel&) = delete;
  TPreviewModel& operator=(const TPreviewModel&) = delete;

  // The focus row's file, or empty for none, and the settings the new names come from.
  // The same file and settings again change nothing.
  void Focus(const Text& path, const TConvertSettings& settings);
  // The settings changed: the new names are worked out again.
  void SettingsChanged(const TConvertSettings& settings) { Focus(path_, settings, true); }
  // Keep-empty and the rename rules, which the new names follow too.
  void SetPlan(const TNamePlan& plan);
  // "非表示も表示": the hidden layers and groups drawn too (the picture is built again).
  void SetShowHidden(bool show);
  bool ShowHidden() const { return showHidden_; }

  // A click on a group shows its layers and highlights it; on a layer, highlights it; a
  // second click on the highlighted one ends the highlight.
  void ClickGroup(int group);
  void ClickLayer(int layerIndex);

  TPreviewState State() const { return state_; }
  // What the pane shows in place of a picture ("プレビューはありません", ...), empty with one.
  Text StateText(TLanguage language = TLanguage::Japanese) const;
  // What the pane shows over the picture: "図面が壊れています" for a drawing read only in
  // part, else empty.
  Text NoticeText(TLanguage language = TLanguage::Japanese) const;
  // The picture while State() is Shown, else null.
  const TDrawingPicture* Picture() const { return state_ == TPreviewState::Shown && file_ ? &file_->Picture : nullptr; }
  // The same, shared: a view that draws the picture off its own thread keeps it alive.
  std::shared_ptr<const TPictureOfFile> File() const {
    return state_ == TPreviewState::Shown ? file_ : nullptr;
  }
  TJwFileKind Kind() const { return file_ ? file_->Kind : TJwFileKind::None; }
  const Text& Path() const { return path_; }

  int ChosenGroup() const { return chosenGroup_; }
  int HighlightedGroup() const { return highlightGroup_; }
  int HighlightedLayer() const { return highlightLayer_; }
  bool Highlighting() const { return highlightGroup_ >= 0 || highlightLayer_ >= 0; }
  // False for a primitive that the highlight dims.
  bool IsHighlighted(const TPrimitive& p) const { return Look(true).Highlighted(p); }
  // The look of the picture in the colours chosen, with the current highlight.
  TPreviewLook Look(bool dark) const {
    return {dark, highlightGroup_, highlightLayer_, PreviewBackground(dark, Picture())};
  }

  std::vector<TOverviewRow> GroupRows() const;  // 16, empty without a picture
  std::vector<TOverviewRow> LayerRows() const;  // the chosen group's 16

 private:
  void Focus(const Text& path, const TConvertSettings& settings, bool force);
  void Finished(std::uint64_t generation, std::shared_ptr<TPictureOfFile> file);
  TOverviewRow Row(TNameKind kind, int index) const;

  IPreviewView& view_;
  Text path_;
  TConvertSettings settings_;
  TNamePlan plan_;
  bool hasSettings_ = false;
  bool showHidden_ = false;
  TPreviewState state_ = TPreviewState::Empty;
  std::shared_ptr<TPictureOfFile> file_;
  std::uint64_t generation_ = 0;
  std::shared_ptr<std::atomic<bool>> stop_;
  int chosenGroup_ = 0;
  int highlightGroup_ = -1;
  int highlightLayer_ = -1;
  TWorkQueue worker_;  // last: its thread ends before the members its jobs use
};

}  // namespace veltrano
