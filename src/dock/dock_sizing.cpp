/*
 * Converts between dock widths, icon sizes and fractions of the view width, relying on DockLayout
 * for a row's width at an icon size and for the reverse. Results depend on the arguments alone; no
 * state is kept.
 */
#include "dock/dock_sizing.h"

#include "dock/dock_layout.h"
#include "model/dock_preferences.h"

#include <algorithm>
#include <cmath>

namespace pilvo {

namespace {

double layoutWidth(double iconSize, const DockSizing::Row& row) {
    return DockLayout::preferredWidth(row.count, iconSize, row.separatorIndex);
}

double capWidth(const DockSizing::Row& row) {
    return DockPreferences::maximumWidthFraction * row.viewWidth;
}

// A floor of 1 keeps the fractions finite for a view without width.
double divisor(double viewWidth) {
    return std::max(viewWidth, 1.0);
}

} // namespace

DockSizing::Bounds DockSizing::widthBounds(const Row& row) {
    return {std::min(layoutWidth(DockLayout::smallestIconSize, row), capWidth(row)),
            std::min(layoutWidth(DockLayout::largestIconSize, row), capWidth(row))};
}

// The lower bound wins over the upper one, as a row too full for 96-pt icons at 0.98 still gets 16.
double DockSizing::clampWidth(double width, const Row& row) {
    const Bounds bounds = widthBounds(row);
    return std::min(std::max(width, bounds.lower), bounds.upper);
}

double DockSizing::widthFraction(double iconSize, const Row& row) {
    return std::min(layoutWidth(iconSize, row) / divisor(row.viewWidth),
                    DockPreferences::maximumWidthFraction);
}

double DockSizing::actualWidthFraction(double dockWidth, const Row& row) {
    const double lower = widthFraction(DockLayout::smallestIconSize, row);
    // std::clamp needs its lower limit not to exceed the upper one, which this max guarantees.
    const double upper = std::max(lower, widthFraction(DockLayout::largestIconSize, row));
    return std::clamp(dockWidth / divisor(row.viewWidth), lower, upper);
}

double DockSizing::storedFraction(double width, const Row& row, double referenceWidth) {
    // An empty row has no icon size to go through, so the width is stored as a plain share of its
    // own view.
    if (row.count < 1) {
        return width / divisor(row.viewWidth);
    }
    // Going through a clamped icon size stores an out-of-range width as the one size 16 or 96
    // gives. The result is not capped at maximumWidthFraction.
    const double iconSize = std::clamp(DockLayout::iconSize(row.count, width, row.separatorIndex),
                                       DockLayout::smallestIconSize, DockLayout::largestIconSize);
    return layoutWidth(iconSize, row) / divisor(referenceWidth);
}

std::optional<int> DockSizing::percentage(double fraction) {
    const double percent = std::round(fraction * 100);
    // Converting NaN or a value beyond int's range would be undefined, so such values give none. A
    // fraction of 0.125 is 12.5 percent and becomes 13.
    if (!std::isfinite(percent) || std::abs(percent) > 1e9) {
        return std::nullopt;
    }
    return static_cast<int>(percent);
}

} // namespace pilvo
