/*
 * Works out by plain arithmetic, with no state of its own, where a stack's panel and the arrow of
 * its bubble go relative to the anchor.
 */
#include "stacks/stack_placement.h"

#include <algorithm>

namespace pilvo::StackPlacement {

namespace {

constexpr Rect screenlessFrame{0, 0, 1440, 900};
constexpr double topMargin = 16;
constexpr double sideInset = 8;
constexpr double gapAboveAnchor = 5;
constexpr double gapBelowTop = 6;
constexpr double arrowCornerClearance = 25;

} // namespace

Rect visibleFrame(const Rect& anchor, const std::vector<ScreenInfo>& screens) {
    const auto meets = std::find_if(screens.begin(), screens.end(), [&anchor](const ScreenInfo& screen) {
        return screen.frame.intersects(anchor);
    });
    if (meets != screens.end()) {
        return meets->visibleFrame;
    }
    return screens.empty() ? screenlessFrame : screens.front().visibleFrame;
}

double availableHeight(const Rect& anchor, const Rect& visible) {
    // With the anchor's top at 150 and the visible top at 0 the room is 134, so 170 is returned.
    return std::max(anchor.minY() - visible.minY() - topMargin, minimumAvailableHeight);
}

Rect panelFrame(const Rect& anchor, Size size, std::optional<double> iconOffset, const Rect& visible) {
    double x = anchor.midX() - iconOffset.value_or(size.width / 2);
    x = std::max(x, visible.minX() + sideInset);
    // Runs after the left clamp, so it decides when both cannot hold: for a panel 1500 wide in a
    // 1440 frame, x becomes 8 and then -68.
    x = std::min(x, visible.maxX() - size.width - sideInset);
    double y = std::max(visible.minY() + gapBelowTop, anchor.minY() - gapAboveAnchor - size.height);
    y = std::min(y, visible.maxY() - size.height);
    return Rect(x, y, size.width, size.height);
}

// In a bubble 40 wide, 10 is raised to 25, then lowered to 15.
double arrowTipX(double arrowX, double width) {
    return std::min(std::max(arrowX, arrowCornerClearance), width - arrowCornerClearance);
}

} // namespace pilvo::StackPlacement
