/*
 * Turns the pointer's travel since the press into a dock width. The first move past the threshold
 * fixes the axis, which then holds until `end` or the next `begin`. Each answer starts from the
 * values saved at the press, so errors don't add up over a long drag.
 */
#include "dock/input/dock_divider_resize.h"

#include "dock/dock_layout.h"

#include <algorithm>
#include <cmath>

namespace pilvo {

namespace {

double clampIconSize(double size) {
    return std::clamp(size, DockLayout::smallestIconSize, DockLayout::largestIconSize);
}

} // namespace

void DockDividerResize::begin(const DockDividerResizeSession& session) {
    session_ = session;
    axis_.reset();
}

void DockDividerResize::end() {
    session_.reset();
    axis_.reset();
}

std::optional<double> DockDividerResize::requestedWidth(Point pointer, const Row& row) {
    if (!session_) {
        return std::nullopt;
    }
    const double dx = pointer.x - session_->pointer.x;
    const double dy = pointer.y - session_->pointer.y;
    if (!axis_) {
        if (std::max(std::abs(dx), std::abs(dy)) < axisThreshold) {
            return std::nullopt;
        }
        // A diagonal tie goes to the icon size.
        axis_ = std::abs(dy) < std::abs(dx) ? DockResizeAxis::horizontal : DockResizeAxis::vertical;
    }
    if (*axis_ == DockResizeAxis::vertical) {
        // Moving up enlarges: from 48, a rise of 20 points gives 48 + 0.6 * 20 = 60.
        const double iconSize = clampIconSize(session_->iconSize + verticalGain * dy);
        return DockLayout::preferredWidth(row.count, iconSize, row.separatorIndex);
    }
    // Left of the centre the direction is -1, so dx = -10 widens the dock by 20.
    return session_->width + session_->horizontalDirection * horizontalGain * dx;
}

double DockDividerResize::steppedWidth(double iconSize, int steps, const Row& row) {
    const double size = clampIconSize(iconSize + accessibilityStep * steps);
    return DockLayout::preferredWidth(row.count, size, row.separatorIndex);
}

} // namespace pilvo
