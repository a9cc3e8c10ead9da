// What both desktop programs decide alike about their windows: where a saved place goes,
// the smallest sizes a settings file can give, and the settings dialog's boxes.
#include <gtest/gtest.h>

#include <cstdint>

#include "desktop/WindowFacts.h"

using namespace veltrano;

namespace {

// Takes a size but stores edges, with right and bottom one past the last pixel: Rect(1920, 0,
// 1280, 1024) ends at 3200 and 1024.
TScreenRect Rect(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

}  // namespace

TEST(WindowFacts, ASavedPlaceGoesOntoTheScreenItOverlapsMostOrTheNearest) {
  // Two screens side by side; the first has a task bar of 40 pixels at the bottom.
  const std::vector<TScreenRect> screens{Rect(0, 0, 1920, 1040), Rect(1920, 0, 1280, 1024)};
  struct Case {
    const char* what;
    TScreenRect window, placed;
  };
  // The larger overlap picks the screen, then the window is shifted by the least that brings it
  // in. A window from 1500 to 2100 has 420 pixels of width on the first screen and 180 on the
  // second, so its left becomes 1920 - 600 = 1320. One larger than its screen is cut to that
  // screen's size.
  const Case cases[] = {
      {"inside the first", Rect(100, 100, 600, 520), Rect(100, 100, 600, 520)},
      {"inside the second", Rect(2500, 300, 600, 520), Rect(2500, 300, 600, 520)},
      {"mostly on the first, into it", Rect(1500, 50, 600, 520), Rect(1320, 50, 600, 520)},
      {"mostly on the second, into it", Rect(1800, 50, 600, 520), Rect(1920, 50, 600, 520)},
      {"under the task bar", Rect(100, 800, 600, 520), Rect(100, 520, 600, 520)},
      {"left of everything", Rect(-900, 40, 600, 520), Rect(0, 40, 600, 520)},
      {"far right, nearest is the second", Rect(5000, 100, 600, 520), Rect(2600, 100, 600, 520)},
      {"below the first", Rect(200, 1200, 600, 520), Rect(200, 520, 600, 520)},
      {"larger than the screen", Rect(5000, 0, 2400, 1400), Rect(1920, 0, 1280, 1024)},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceOnScreens(c.window, screens), c.placed) << c.what;
  EXPECT_EQ(PlaceOnScreens(Rect(-900, 40, 600, 520), {}), Rect(-900, 40, 600, 520)) << "no screen: left alone";
}

TEST(WindowFacts, ADialogIsCentredOnItsOwnerAndKeptOnTheScreen) {
  const TScreenRect work = Rect(0, 0, 1920, 1040);  // a task bar of 40 pixels at the bottom
  struct Case {
    const char* what;
    int width, height;
    TScreenRect owner, placed;
  };
  // Each place is the owner's centre less half the dialog, then pushed into the area. The owner at
  // 1700 is 400 wide, so its centre is 1900 and the dialog would start at 1600; the last left edge
  // that fits is 1920 - 600 = 1320.
  const Case cases[] = {
      {"centred on its owner", 600, 400, Rect(100, 100, 1000, 800), Rect(300, 300, 600, 400)},
      {"larger than its owner", 800, 600, Rect(500, 300, 200, 100), Rect(200, 50, 800, 600)},
      {"owner at the right edge", 600, 400, Rect(1700, 100, 400, 300), Rect(1320, 50, 600, 400)},
      {"owner under the task bar", 600, 400, Rect(100, 900, 400, 300), Rect(0, 640, 600, 400)},
      {"owner off the screen to the left", 600, 400, Rect(-3000, -500, 400, 300), Rect(0, 0, 600, 400)},
      {"wider than the screen", 2400, 400, Rect(100, 100, 1000, 800), Rect(0, 300, 1920, 400)},
      {"taller than the screen", 600, 1300, Rect(100, 100, 1000, 800), Rect(300, 0, 600, 1040)},
      {"a second screen", 600, 400, Rect(2000, 100, 1000, 800), Rect(2200, 300, 600, 400)},
  };
  for (const Case& c : cases) {
    // PlaceDialog gets a single area and picks no screen itself, so the test passes the second
    // screen for the owner that starts on it.
    const TScreenRect area = c.owner.Left >= 1920 ? Rect(1920, 0, 1280, 1024) : work;
    EXPECT_EQ(PlaceDialog(c.width, c.height, c.owner, area), c.placed) << c.what;
  }
  // The owner's edges still fit an int, but left plus right does not, so the centre must not come
  // from a 32-bit sum of the two.
  EXPECT_EQ(PlaceDialog(600, 400, Rect(INT32_MAX - 10, INT32_MAX - 10, 5, 5), work), Rect(1320, 640, 600, 400))
      << "far-off edges";
}

TEST(WindowFacts, ARestoredStateKeepsEverySizeAtItsMinimumAndTheFilterInRange) {
  TWindowState state;
  state.Width = 10;
  state.Height = -5;
  state.PanelWidth = 0;
  // A width of 8 is the lowest kept: 0 and -1 are raised to it, while 8 and 9 stay as they are.
  state.ColumnWidths = {0, 8, 300, -1, 9, 80};
  // The first value past the range: 5 is the last index kept, and one too high or negative becomes
  // -1 instead of the nearest valid one.
  state.FilterIndex = 6;
  TRestoredWindow w = RestoreWindow(state);
  EXPECT_EQ(w.Width, kMinWindowWidth);
  EXPECT_EQ(w.Height, kMinWindowHeight);
  EXPECT_EQ(w.PanelWidth, kMinPanelWidth);
  EXPECT_EQ(w.ColumnWidths, (std::array<int, 6>{8, 8, 300, 8, 9, 80}));
  EXPECT_EQ(w.FilterIndex, -1);
  state.FilterIndex = 5;
  EXPECT_EQ(RestoreWindow(state).FilterIndex, 5);
  state.FilterIndex = -3;
  EXPECT_EQ(RestoreWindow(state).FilterIndex, -1);

  EXPECT_EQ(ClampPanelWidth(200, 600), 200);
  // The list keeps 100 pixels, so the limit here is 600 - 100 = 500. At a total of 50 that limit
  // falls below the panel's minimum, and the minimum has to win.
  EXPECT_EQ(ClampPanelWidth(580, 600), 500) << "the list keeps its minimum";
  EXPECT_EQ(ClampPanelWidth(5, 600), kMinPanelWidth);
  EXPECT_EQ(ClampPanelWidth(200, 50), kMinPanelWidth) << "a window too narrow for both keeps the tree's minimum";
}

TEST(WindowFacts, SettingsBoxesTakeTheNamesLimitsAndLeaveRoomForNumbers) {
  EXPECT_EQ(Form2BoxLength(1), 250);
  EXPECT_EQ(Form2BoxLength(32), 250);
  EXPECT_EQ(Form2BoxLength(33), 16);
  EXPECT_EQ(Form2BoxLength(36), 16);
  // An SXF prefix plus "256" or "32" still fits the 250 characters of a name.
  EXPECT_EQ(Form2BoxLength(37) + 3, 250);
  EXPECT_EQ(Form2BoxLength(38) + 2, 250);
  EXPECT_EQ(FullWidthDigitLabel(0), u"０：");
  EXPECT_EQ(FullWidthDigitLabel(9), u"９：");
  // From 10 on the digits go on as full-width capital letters, as in hexadecimal, so 16 layers or
  // groups need one character each.
  EXPECT_EQ(FullWidthDigitLabel(10), u"Ａ：");
  EXPECT_EQ(FullWidthDigit(15), u"Ｆ");
}
