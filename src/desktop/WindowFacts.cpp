/*
 * Works out window and dialog geometry from plain numbers, and supplies box lengths, digit labels
 * and the title. RestoreWindow only repairs sizes and the filter index; moving a rectangle onto a
 * visible screen is the task of PlaceOnScreens, which picks a work area with Overlap and Distance
 * and then fits the window into it.
 */
#include "desktop/WindowFacts.h"

#include <algorithm>
#include <cstdint>

#include "Version.h"
#include "text/ProgramTexts.h"

namespace veltrano {

// Sizes are raised to their minimum and the position passes unchanged. A filter index out of range
// becomes -1, which callers must handle.
TRestoredWindow RestoreWindow(const TWindowState& state) {
  TRestoredWindow w;
  w.Left = state.Left;
  w.Top = state.Top;
  w.Width = std::max<int>(state.Width, kMinWindowWidth);
  w.Height = std::max<int>(state.Height, kMinWindowHeight);
  w.PanelWidth = std::max<int>(state.PanelWidth, kMinPanelWidth);
  for (std::size_t c = 0; c < w.ColumnWidths.size(); ++c)
    w.ColumnWidths[c] = std::max<int>(state.ColumnWidths[c], kMinColumnWidth);
  w.FilterIndex = state.FilterIndex >= 0 && state.FilterIndex < kFileFilterCount ? state.FilterIndex : -1;
  return w;
}

int ClampPanelWidth(int panelWidth, int clientWidth) {
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires. In a very narrow window the panel therefore keeps its minimum and the list gives
  // way.
  return std::clamp(panelWidth, kMinPanelWidth, std::max(kMinPanelWidth, clientWidth - kMinListWidth));
}

namespace {

std::int64_t Overlap(const TScreenRect& a, const TScreenRect& b) {
  const std::int64_t w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
  const std::int64_t h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
  // Both sides are tested because two negative ones would multiply to a positive area: -10 by -20
  // would look like an overlap of 200.
  return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance between two rectangles that do not overlap.
std::int64_t Distance(const TScreenRect& a, const TScreenRect& b) {
  // The gap along an axis is 0 where the spans meet. Gaps of 30 and 40 give 2500; no root is
  // needed, as the values are only compared.
  const std::int64_t dx = std::max({0, b.Left - a.Right, a.Left - b.Right});
  const std::int64_t dy = std::max({0, b.Top - a.Bottom, a.Top - b.Bottom});
  return dx * dx + dy * dy;
}

}  // namespace

TScreenRect PlaceOnScreens(const TScreenRect& window, const std::vector<TScreenRect>& workAreas) {
  if (workAreas.empty()) return window;
  const TScreenRect* best = &workAreas.front();
  // Starting at -1 lets the first area win even without overlap. After that a larger overlap wins,
  // distance decides only while nothing overlaps, and a tie keeps the earlier area.
  std::int64_t bestOverlap = -1, bestDistance = 0;
  for (const TScreenRect& area : workAreas) {
    const std::int64_t overlap = Overlap(window, area);
    const std::int64_t distance = overlap > 0 ? 0 : Distance(window, area);
    if (overlap > bestOverlap || (overlap == 0 && bestOverlap == 0 && distance < bestDistance)) {
      best = &area;
      bestOverlap = overlap;
      bestDistance = distance;
    }
  }
  const TScreenRect& work = *best;
  // Size is cut before position, so that the window fits. In a work area from 0 to 1920, a window
  // 400 wide at 1800 moves to 1520.
  const int width = std::min(window.Width(), work.Width());
  const int height = std::min(window.Height(), work.Height());
  const int left = std::clamp(window.Left, work.Left, std::max(work.Left, work.Right - width));
  const int top = std::clamp(window.Top, work.Top, std::max(work.Top, work.Bottom - height));
  return {left, top, left + width, top + height};
}

TScreenRect PlaceDialog(int width, int height, const TScreenRect& owner, const TScreenRect& workArea) {
  // The inner max keeps the clamp bounds in order for a work area without extent, and a negative
  // size becomes 0.
  width = std::clamp(width, 0, std::max(workArea.Width(), 0));
  height = std::clamp(height, 0, std::max(workArea.Height(), 0));
  // In 64 bits: the sum of two far-off edges does not fit an int.
  const auto centred = [](int a, int b, int size) {
    return static_cast<int>((static_cast<std::int64_t>(a) + b - size) / 2);
  };
  // An owner from 100 to 900 and a width of 300 give (1000 - 300) / 2 = 350. The clamp then keeps
  // the dialog in the work area even if its owner hangs over the edge.
  const int left = std::clamp(centred(owner.Left, owner.Right, width), workArea.Left,
                              std::max(workArea.Left, workArea.Right - width));
  const int top = std::clamp(centred(owner.Top, owner.Bottom, height), workArea.Top,
                             std::max(workArea.Top, workArea.Bottom - height));
  return {left, top, left + width, top + height};
}

// Takes the box numbers of TForm2Model::Edit, 1 to 38; the range is not checked.
int Form2BoxLength(int n) {
  if (n <= 32) return kNameBoxLength;
  if (n <= 36) return kAffixBoxLength;
  return n == 37 ? kSxfColorPrefixLength : kSxfLineTypePrefixLength;
}

// Meant for 0 to 15: 0xFF10 is the full-width 0 and 0xFF21 the full-width A, so 11 gives 0xFF22, a
// full-width B.
Text FullWidthDigit(int n) { return Text(1, static_cast<char16_t>(n < 10 ? 0xFF10 + n : 0xFF21 + n - 10)); }

Text FullWidthDigitLabel(int n) { return FullWidthDigit(n) + u"："; }

Text MainWindowTitle() { return ProgramText(TTextId::MainWindowTitle, TLanguage::Japanese, {FromUtf8(VELTRANO_VERSION)}); }

}  // namespace veltrano
