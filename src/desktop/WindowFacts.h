// What the two desktop programs share about their windows beyond the handlers: the
// smallest sizes a restored state may give, where a window whose saved place lies on no
// screen goes, and the limits and labels of the settings dialog's boxes. A front end takes
// these answers and only turns them into widgets.
#pragma once

#include <array>
#include <vector>

#include "app/FileListing.h"
#include "settings/ConvertSettings.h"
#include "util/TextUtils.h"

namespace veltrano {

// A rectangle in screen pixels, right and bottom exclusive.
struct TScreenRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TScreenRect&) const = default;
};

// The window state of the settings file made fit to show: every size at least its
// minimum, the filter an entry of the box (-1 for none). Sizes stay as stored (pixels at
// 96 dots per inch); a front end scales them to its screen.
struct TRestoredWindow {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int PanelWidth = 0;
  std::array<int, kFileColumnCount> ColumnWidths{};
  int FilterIndex = -1;
};

constexpr int kMinWindowWidth = 200;
constexpr int kMinWindowHeight = 200;
constexpr int kMinPanelWidth = 20;   // the folder tree
constexpr int kMinListWidth = 100;   // what the tree leaves to the file list
constexpr int kMinColumnWidth = 8;

TRestoredWindow RestoreWindow(const TWindowState& state);

// The panel width the window's client width allows: the tree keeps its minimum, the list
// at least kMinListWidth where the window is wide enough for both.
int ClampPanelWidth(int panelWidth, int clientWidth);

// Where a window of `window`'s place and size is shown, given the work areas of the screens
// (the part of each screen that task bars leave free). A window that lies wholly on one
// screen's work area stays; otherwise it goes onto the screen it overlaps most (the
// nearest one when it overlaps none), as large as that work area allows and moved just
// enough to lie inside it. Without any screen the window stays where it is.
TScreenRect PlaceOnScreens(const TScreenRect& window, const std::vector<TScreenRect>& workAreas);

// Where a dialog of `width` x `height` opens: centred on its owner's rectangle, never larger
// than the work area of the owner's screen and moved just enough to lie inside it.
TScreenRect PlaceDialog(int width, int height, const TScreenRect& owner, const TScreenRect& workArea);

// The settings dialog's boxes: names (groups and layers), the prefixes and suffixes of the
// numbering buttons, and the SXF prefixes, which leave room for the number they get.
constexpr int kNameBoxLength = 250;
constexpr int kAffixBoxLength = 16;
constexpr int kSxfColorPrefixLength = 247;     // + "17".."256"
constexpr int kSxfLineTypePrefixLength = 248;  // + "17".."32"

// The most characters the settings dialog's box `n` (1..38, as TForm2Model numbers them) takes.
int Form2BoxLength(int n);

// "０" .. "Ｆ", the full-width digit of group or layer 0..15, and "０：" .. "Ｆ：", the label
// of its box.
Text FullWidthDigit(int n);
Text FullWidthDigitLabel(int n);

// The main window's title, with the program's version.
Text MainWindowTitle();

}  // namespace veltrano
