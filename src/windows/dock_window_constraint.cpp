/*
 * Works out where a window must go to leave the band between the bottom of a display's usable area
 * and the bottom of its screen. `adjustedFrame` picks one display, checks its geometry, tests
 * whether the window reaches into the band and lets `outOfBand` move or shrink it; a failed check
 * at any step gives no frame. The y axis grows downwards, and x and width are kept throughout. The
 * functions hold no state, so a result depends on the arguments alone.
 */
#include "windows/dock_window_constraint.h"

#include <algorithm>
#include <cmath>

namespace pilvo::DockWindowConstraint {

namespace {

constexpr double tolerance = 0.5;

// The far edges are tested as well because two finite numbers can add up to infinity. NaN fails
// `isfinite`, so later comparisons need not allow for it.
bool finiteFrame(const Rect& rect) {
    return std::isfinite(rect.minX()) && std::isfinite(rect.minY()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height()) && rect.width() > 0 && rect.height() > 0 &&
           std::isfinite(rect.maxX()) && std::isfinite(rect.maxY());
}

// Compares overlap areas: a window with 300 by 600 on one display and 500 by 600 on the next
// belongs to the second. On a tie the earlier region wins. The pointer refers into `regions` and
// lasts only as long as that vector is unchanged.
const DockAvoidanceRegion* regionHoldingMost(const Rect& frame,
                                             const std::vector<DockAvoidanceRegion>& regions) {
    const DockAvoidanceRegion* chosen = nullptr;
    double largest = 0;
    for (const DockAvoidanceRegion& region : regions) {
        if (!finiteFrame(region.screenFrame)) {
            continue;
        }
        const Rect common = frame.intersection(region.screenFrame);
        if (common.isEmpty()) {
            continue;
        }
        const double area = common.width() * common.height();
        if (area > largest) {
            largest = area;
            chosen = &region;
        }
    }
    return chosen;
}

bool usableInsideScreen(const Rect& usable, const Rect& screen) {
    return valid(usable) && usable.minX() >= screen.minX() - tolerance &&
           usable.maxX() <= screen.maxX() + tolerance && usable.minY() >= screen.minY() - tolerance &&
           usable.maxY() <= screen.maxY() + tolerance;
}

// With a usable bottom of 900 and a tolerance of 0.5, a window ending at 900.4 is left alone and
// one ending at 901 is looked at further. The overlap must also exceed the tolerance in both
// directions.
bool reachesIntoBand(const Rect& frame, const Rect& screen, const Rect& usable) {
    const double bandHeight = screen.maxY() - usable.maxY();
    if (!(bandHeight > tolerance) || !(frame.maxY() > usable.maxY() + tolerance)) {
        return false;
    }
    const Rect band(screen.minX(), usable.maxY(), screen.width(), bandHeight);
    const Rect overlap = frame.intersection(band);
    return overlap.width() > tolerance && overlap.height() > tolerance;
}

// With a usable area from 0 to 900, a window at 500 of height 450 ends at 950 and moves up to 450
// at full height. One at 100 of height 950 is too tall to fit, so it keeps its top and shrinks to
// 800. If its top were at -20, it would start at 0 with height 900.
Rect outOfBand(const Rect& frame, const Rect& usable) {
    if (frame.height() <= usable.height()) {
        const double top = std::max(usable.minY(), usable.maxY() - frame.height());
        return {frame.minX(), top, frame.width(), frame.height()};
    }
    const bool topFits = usable.minY() <= frame.minY() && frame.minY() < usable.maxY() - tolerance;
    const double top = topFits ? frame.minY() : usable.minY();
    return {frame.minX(), top, frame.width(), usable.maxY() - top};
}

} // namespace

bool valid(const Rect& rect) {
    return finiteFrame(rect);
}

std::optional<Rect> adjustedFrame(const Rect& frame, const std::vector<DockAvoidanceRegion>& regions) {
    if (!valid(frame) || regions.empty()) {
        return std::nullopt;
    }
    const DockAvoidanceRegion* region = regionHoldingMost(frame, regions);
    if (region == nullptr) {
        return std::nullopt;
    }
    const Rect& screen = region->screenFrame;
    const Rect& usable = region->usableFrame;
    if (!usableInsideScreen(usable, screen) || !reachesIntoBand(frame, screen, usable)) {
        return std::nullopt;
    }
    const Rect result = outOfBand(frame, usable);
    // Only y and height are compared, since `outOfBand` never alters x or width.
    const bool changed = std::abs(result.minY() - frame.minY()) > tolerance ||
                         std::abs(result.height() - frame.height()) > tolerance;
    if (!valid(result) || result.minY() < usable.minY() || result.maxY() > usable.maxY() + tolerance ||
        !changed) {
        return std::nullopt;
    }
    return result;
}

} // namespace pilvo::DockWindowConstraint
