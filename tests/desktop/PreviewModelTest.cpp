#include <gtest/gtest.h>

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

  TNamePlan plan;
  plan.KeepEmpty = true;
  plan.Rules = {{TRuleScope::Group, u"G*", u"Z*"}};
  model.SetPlan(plan);
  // The picture shown stays while the names are worked out again.
  ASSERT_TRUE(view.PumpUntil([&] { return !model.GroupRows()[1].NewName.empty(); }));
  ASSERT_EQ(model.State(), TPreviewState::Shown);
  EXPECT_EQ(model.GroupRows()[1].Name, u"G1");
  EXPECT_EQ(model.GroupRows()[1].NewName, u"Z1") << "kept, then renamed by the rule";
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
