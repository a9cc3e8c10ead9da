#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "JwwDrawingBytes.h"
#include "PictureKit.h"
#include "PostedCalls.h"
#include "TestKit.h"
#include "desktop/PreviewModel.h"
#include "jww/JwwUnit.h"

using namespace veltrano;
using namespace veltrano::testkit;

namespace {

class TFakePreviewView : public IPreviewView, public TPostedCalls {
 public:
  void PreviewChanged() override { ++changes; }
  void PostToWindowThread(std::function<void()> call) override { Post(std::move(call)); }
  int changes = 0;
};

struct PreviewFixture : ::testing::Test {
  TTempDir dir;
  TFakePreviewView view;
  TPreviewModel model{view};
  TConvertSettings settings;
  Text drawing, note, cut;

  void SetUp() override {
    // SmallDrawing: a line, an arc, a text and an insert, all on layer 1-3 (group 1, layer 3).
    const TBytes bytes = SmallDrawing(600);
    WriteFileBytes(dir.NativeFile("d.jww"), bytes);
    WriteFileBytes(dir.NativeFile("note.jws"), {'J', 'w', 's'});
    WriteFileBytes(dir.NativeFile("cut.jww"), TBytes(bytes.begin(), bytes.begin() + 600));
    drawing = dir.File(u"d.jww");
    note = dir.File(u"note.jws");
    cut = dir.File(u"cut.jww");
    // Settings that hold the drawing's own names change nothing.
    TJwwData doc;
    ASSERT_TRUE(doc.FileIn(drawing));
    settings = NamesOfDrawing(doc);
  }
  bool Settled() {
    return view.PumpUntil([&] { return model.State() != TPreviewState::Building; });
  }
};

}  // namespace

TEST_F(PreviewFixture, DrawingShowsItsPictureAndOverview) {
  settings.GroupNames[1] = u"\u610F\u5320";  // a new name for group 1
  model.Focus(drawing, settings);
  EXPECT_EQ(model.State(), TPreviewState::Building);
  EXPECT_EQ(model.StateText(), u"\u56F3\u9762\u3092\u8AAD\u307F\u8FBC\u3093\u3067\u3044\u307E\u3059\u2026");
  ASSERT_TRUE(Settled());
  ASSERT_EQ(model.State(), TPreviewState::Shown);
  ASSERT_NE(model.Picture(), nullptr);
  EXPECT_EQ(Collect(*model.Picture()).Primitives.size(), 3u);  // line, arc, the block's line; the text has no base line
  EXPECT_TRUE(model.StateText().empty());

  const auto groups = model.GroupRows();
  ASSERT_EQ(groups.size(), 16u);
  EXPECT_EQ(groups[1].Count, 4);
  EXPECT_EQ(groups[1].Name, u"G1");
  EXPECT_EQ(groups[1].NewName, u"\u610F\u5320");
  EXPECT_TRUE(groups[1].Changes);
  EXPECT_TRUE(groups[0].Empty());
  EXPECT_FALSE(groups[0].Changes);
  EXPECT_EQ(groups[0].NewName, groups[0].Name);
  EXPECT_EQ(groups[0].NewCell(), u"") << "a name that stays leaves the cell blank";

  model.ClickGroup(1);
  const auto layers = model.LayerRows();
  ASSERT_EQ(layers.size(), 16u);
  EXPECT_EQ(layers[3].Index, 1 * 16 + 3);
  EXPECT_EQ(layers[3].Count, 4);
  EXPECT_FALSE(layers[3].Changes);
  EXPECT_TRUE(layers[4].Empty());
}

// The new names follow keep-empty and the rename rules as the conversion does.
TEST_F(PreviewFixture, NewNamesFollowKeepEmptyAndTheRules) {
  TConvertSettings empty;  // every configured name empty
  model.Focus(drawing, empty);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(model.GroupRows()[1].NewName, u"");
  EXPECT_TRUE(model.GroupRows()[1].Changes);
  // An erased name is shown as one, in the warning colour.
  EXPECT_TRUE(model.GroupRows()[1].Erased);
  EXPECT_EQ(model.GroupRows()[1].NewCell(), u"（消去）");
  EXPECT_EQ(model.GroupRows()[1].NewCell(TLanguage::English), u"(erased)");

  TNamePlan plan;
  plan.KeepEmpty = true;
  plan.Rules = {{TRuleScope::Group, u"G*", u"Z*"}};
  model.SetPlan(plan);
  // The picture shown stays while the names are worked out again.
  ASSERT_TRUE(view.PumpUntil([&] { return !model.GroupRows()[1].NewName.empty(); }));
  ASSERT_EQ(model.State(), TPreviewState::Shown);
  EXPECT_EQ(model.GroupRows()[1].Name, u"G1");
  EXPECT_EQ(model.GroupRows()[1].NewName, u"Z1") << "kept, then renamed by the rule";
  EXPECT_FALSE(model.GroupRows()[1].Erased);
  EXPECT_EQ(model.GroupRows()[1].NewCell(), u"Z1");
  EXPECT_TRUE(model.GroupRows()[1].Changes);
}

TEST_F(PreviewFixture, HighlightFollowsClicks) {
  model.Focus(drawing, settings);
  ASSERT_TRUE(Settled());
  const TCollectedPrimitive first = Collect(*model.Picture()).Primitives.at(0);
  TPrimitive onLayer;  // only its layer matters here
  onLayer.Group = first.Group;
  onLayer.Layer = first.Layer;
  TPrimitive elsewhere = onLayer;
  elsewhere.Group = 2;
  EXPECT_FALSE(model.Highlighting());

  model.ClickLayer(onLayer.LayerIndex());
  EXPECT_TRUE(model.IsHighlighted(onLayer));
  EXPECT_FALSE(model.IsHighlighted(elsewhere));
  EXPECT_EQ(model.ChosenGroup(), onLayer.Group);
  model.ClickLayer(onLayer.LayerIndex());  // again: ends it
  EXPECT_FALSE(model.Highlighting());
  EXPECT_TRUE(model.IsHighlighted(elsewhere));

  model.ClickGroup(2);
  EXPECT_TRUE(model.IsHighlighted(elsewhere));
  EXPECT_FALSE(model.IsHighlighted(onLayer));
  EXPECT_EQ(model.ChosenGroup(), 2);

  // Another drawing starts without a highlight.
  model.Focus(note, settings);
  EXPECT_FALSE(model.Highlighting());
}

TEST_F(PreviewFixture, FilesWithoutPreview) {
  struct Case {
    Text* path;
    TPreviewState state;
    const char16_t* text;
  };
  const Case cases[] = {
      {&note, TPreviewState::NoPreview, u"\u30D7\u30EC\u30D3\u30E5\u30FC\u306F\u3042\u308A\u307E\u305B\u3093"},
      {&cut, TPreviewState::Unreadable, nullptr},
  };
  for (const Case& c : cases) {
    model.Focus(*c.path, settings);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(model.State(), c.state);
    EXPECT_EQ(model.Picture(), nullptr);
    EXPECT_TRUE(model.GroupRows().empty());
    if (c.text) {
      EXPECT_EQ(model.StateText(), c.text);
    }
  }
  EXPECT_NE(model.StateText(TLanguage::English).find(u"cannot be read"), Text::npos);
  model.Focus(Text(), settings);
  EXPECT_EQ(model.State(), TPreviewState::Empty);
}

// Cut short after its entities: drawn as far as it was read, with the notice over it.
TEST_F(PreviewFixture, ADrawingReadInPartIsShownWithANotice) {
  model.Focus(drawing, settings);
  ASSERT_TRUE(Settled());
  const std::size_t whole = Collect(*model.Picture()).Primitives.size();
  EXPECT_TRUE(model.NoticeText().empty());

  const TBytes bytes = ReadFileBytes(dir.NativeFile("d.jww"));
  WriteFileBytes(dir.NativeFile("short.jww"), TBytes(bytes.begin(), bytes.end() - 2));
  model.Focus(dir.File(u"short.jww"), settings);
  ASSERT_TRUE(Settled());
  ASSERT_EQ(model.State(), TPreviewState::Shown);
  ASSERT_NE(model.Picture(), nullptr);
  // The block definitions came last and are lost: only the insert draws nothing.
  EXPECT_EQ(Collect(*model.Picture()).Primitives.size(), whole - 1);
  EXPECT_EQ(model.NoticeText(), u"\u56F3\u9762\u304C\u58CA\u308C\u3066\u3044\u307E\u3059");  // 図面が壊れています
  EXPECT_EQ(model.NoticeText(TLanguage::English), u"The drawing is damaged");
  EXPECT_EQ(model.GroupRows().size(), 16u);
}

TEST_F(PreviewFixture, NewFocusAbandonsTheOneUnderWay) {
  // Moving down the list: every focus but the last is abandoned, and only the last one's
  // result is ever taken, whatever order the earlier ones finish in.
  for (int i = 0; i < 20; ++i) model.Focus(i % 2 ? note : drawing, settings);
  model.Focus(note, settings);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(model.State(), TPreviewState::NoPreview);
  EXPECT_EQ(model.Path(), note);

  // The same file with other settings keeps its picture while the names are worked out again.
  model.Focus(drawing, settings);
  ASSERT_TRUE(Settled());
  TConvertSettings renamed = settings;
  renamed.LayerNames[1 * 16 + 3] = u"\u58C1";
  model.SettingsChanged(renamed);
  EXPECT_EQ(model.State(), TPreviewState::Shown);
  ASSERT_TRUE(view.PumpUntil([&] {
    model.ClickGroup(1);
    return model.LayerRows()[3].Changes;
  }));
  EXPECT_EQ(model.LayerRows()[3].NewName, u"\u58C1");
}

// Layer 1-3, which holds everything, hidden: the overview still counts it and says its
// state; "非表示も表示" builds the picture again with it drawn.
TEST_F(PreviewFixture, HiddenLayersAreCountedAndDrawnOnlyWhenAsked) {
  THeaderSample header = MakeHeaderSample(600);
  for (auto& g : header.groups) g.anGLay = 2;
  for (auto& l : header.layers) l.aanLay = 2;
  header.layers[1 * 16 + 3].aanLay = 0;
  header.layers[1 * 16 + 4].aanLay = 1;
  header.groups[2].anGLay = 0;
  WriteFileBytes(dir.NativeFile("hidden.jww"), SmallDrawing(header));
  const Text hidden = dir.File(u"hidden.jww");
  model.Focus(hidden, settings);
  ASSERT_TRUE(Settled());
  ASSERT_EQ(model.State(), TPreviewState::Shown);
  EXPECT_TRUE(Collect(*model.Picture()).Primitives.empty());
  EXPECT_TRUE(model.Picture()->Extent.Empty);
  model.ClickGroup(1);
  const auto layers = model.LayerRows();
  EXPECT_EQ(layers[3].Count, 4);
  EXPECT_EQ(layers[3].State, kLayerHidden);
  EXPECT_FALSE(layers[3].Shown);
  EXPECT_EQ(layers[4].State, kLayerShownOnly);
  EXPECT_TRUE(layers[4].Shown);
  const auto groups = model.GroupRows();
  EXPECT_FALSE(groups[2].Shown);
  EXPECT_TRUE(groups[1].Shown);
  EXPECT_EQ(LayerStateText(groups[2].State), u"\u975E\u8868\u793A");  // 非表示
  EXPECT_EQ(LayerStateText(layers[4].State, TLanguage::English), u"shown only");
  EXPECT_EQ(LayerStateMark(layers[4].State), u"\u8868");  // 表
  EXPECT_EQ(LayerStateMark(7), u"7");

  model.SetShowHidden(true);
  EXPECT_TRUE(model.ShowHidden());
  ASSERT_TRUE(view.PumpUntil([&] { return model.Picture() && !Collect(*model.Picture()).Primitives.empty(); }));
  EXPECT_EQ(Collect(*model.Picture()).Primitives.size(), 3u);
  EXPECT_EQ(model.ChosenGroup(), 1);  // the same drawing: the choice stays
  model.SetShowHidden(false);
  ASSERT_TRUE(view.PumpUntil([&] { return model.Picture() && Collect(*model.Picture()).Primitives.empty(); }));
}

TEST(PreviewLook, ColoursOnEitherBackground) {
  struct Case {
    std::uint32_t screen, print;
    int group;  // of the primitive; group 1 is highlighted where a highlight is asked
    bool highlight;
    std::uint32_t onDark, onLight;
  };
  const Case cases[] = {
      // No highlight: the pen's own colour for the background.
      {0xFF0000, 0x0000FF, 0, false, 0xFF0000, 0x0000FF},
      // A pen of (or near) the background's colour is drawn in its opposite, not left unseen.
      {0x000000, 0xFFFFFF, 0, false, 0xFFFFFF, 0x000000},
      {0x101810, 0xF0F0E0, 0, false, 0xEFE7EF, 0x0F0F1F},
      // A mid grey is far enough from either.
      {0x808080, 0x808080, 0, false, 0x808080, 0x808080},
      // Highlighted: full colour; outside it a quarter of the colour over the background.
      {0xFF0000, 0x0000FF, 1, true, 0xFF0000, 0x0000FF},
      {0xFFFFFF, 0x000000, 0, true, 0x3F3F3F, 0xBFBFBF},
      {0xFF8040, 0x204080, 0, true, 0x3F2010, 0xC7CFDF},
      {0x000000, 0xFFFFFF, 0, true, 0x3F3F3F, 0xBFBFBF},  // its opposite first, then dimmed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.screen << " " << c.print << " group " << c.group);
    TPrimitive p;
    p.ScreenColor = c.screen;
    p.PrintColor = c.print;
    p.Group = static_cast<std::uint8_t>(c.group);
    const int group = c.highlight ? 1 : -1;
    EXPECT_EQ((TPreviewLook{true, group, -1, 0x000000}.ColourOf(p)), c.onDark);
    EXPECT_EQ((TPreviewLook{false, group, -1, 0xFFFFFF}.ColourOf(p)), c.onLight);
  }
  // A highlighted layer takes its layer alone, whatever the group.
  TPrimitive p;
  p.Group = 1;
  p.Layer = 4;
  const TPreviewLook layer{true, -1, 1 * 16 + 4};
  EXPECT_TRUE(layer.Highlighted(p));
  p.Layer = 5;
  EXPECT_FALSE(layer.Highlighted(p));
  EXPECT_TRUE(TPreviewLook{}.Highlighted(p));
  // The dimmed colour itself: every channel a quarter of the way from the background.
  EXPECT_EQ(DimmedColour(0xFFFFFF, 0x000000), 0x3F3F3Fu);
  EXPECT_EQ(DimmedColour(0x000000, 0xFFFFFF), 0xBFBFBFu);
  EXPECT_EQ(DimmedColour(0x000000, 0x000000), 0x000000u);
  EXPECT_EQ(DimmedColour(0xFFFFFF, 0xFFFFFF), 0xFFFFFFu);
  EXPECT_EQ(DimmedColour(0xFF0000, 0x0000FF), 0x3F00BFu);  // over a drawing's own background
  // A grey on a grey background: neither it nor its opposite is seen, so the farther of
  // black and white.
  EXPECT_EQ(ColourOnBackground(0x808080, 0x787878), 0xFFFFFFu);
  EXPECT_EQ(ColourOnBackground(0x707070, 0x888888), 0x000000u);
  // The screen colours go on the picture's own background, the print colours on white.
  TDrawingPicture blackOnWhite;
  blackOnWhite.ScreenBackground = 0xFFFFFF;
  EXPECT_EQ(PreviewBackground(true, &blackOnWhite), 0xFFFFFFu);
  EXPECT_EQ(PreviewBackground(true), 0x000000u);
  EXPECT_EQ(PreviewBackground(false, &blackOnWhite), 0xFFFFFFu);
}

TEST(PreviewFit, ExtentsIntoPanes) {
  const auto extent = [](double x0, double y0, double x1, double y1) {
    TPictureExtent e;
    e.Add({x0, y0});
    e.Add({x1, y1});
    return e;
  };
  struct Case {
    TPictureExtent extent;
    int width, height;
    double scale;
    TPicturePoint low, high;  // where the extent's corners (MinX, MinY) and (MaxX, MaxY) land
  };
  const Case cases[] = {
      // Wider than the pane: the width decides; centred up and down.
      {extent(0, 0, 200, 50), 216, 116, 1, {8, 83}, {208, 33}},
      // Taller: the height decides; centred side to side. The aspect is kept.
      {extent(-10, -10, 10, 90), 116, 216, 2, {38, 208}, {78, 8}},
      // Exactly the room inside the margin.
      {extent(100, 100, 110, 105), 36, 26, 2, {8, 18}, {28, 8}},
      // No width: the height alone; a line across no height: the width alone.
      {extent(5, 0, 5, 10), 100, 100, 8.4, {50, 92}, {50, 8}},
      {extent(0, 5, 10, 5), 100, 100, 8.4, {8, 50}, {92, 50}},
      // A single point: scale 1, in the middle.
      {extent(3, 4, 3, 4), 100, 60, 1, {50, 30}, {50, 30}},
      // A pane smaller than its margins still gets a scale.
      {extent(0, 0, 10, 10), 10, 10, 0.1, {4.5, 5.5}, {5.5, 4.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " scale " << c.scale);
    const std::optional<TPreviewFit> fit = FitPreview(c.extent, c.width, c.height);
    ASSERT_TRUE(fit);
    EXPECT_DOUBLE_EQ(fit->Scale, c.scale);
    const TPicturePoint low = (*fit)({c.extent.MinX, c.extent.MinY});
    const TPicturePoint high = (*fit)({c.extent.MaxX, c.extent.MaxY});
    EXPECT_DOUBLE_EQ(low.x, c.low.x);
    EXPECT_DOUBLE_EQ(low.y, c.low.y);
    EXPECT_DOUBLE_EQ(high.x, c.high.x);
    EXPECT_DOUBLE_EQ(high.y, c.high.y);
  }
  // Nothing to place: an empty drawing, an extent that is no number or too wide for a double.
  EXPECT_FALSE(FitPreview(TPictureExtent{}, 100, 100));
  EXPECT_FALSE(FitPreview(extent(0, 0, std::numeric_limits<double>::infinity(), 1), 100, 100));
  EXPECT_FALSE(FitPreview(extent(-1e308, 0, 1e308, 1), 100, 100));
}
