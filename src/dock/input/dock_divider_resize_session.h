#pragma once

#include "core/geometry.h"

#include <optional>

namespace pilvo {

/// One drag of the dock's divider, from the press to the release.
struct DockDividerResizeSession {
    /// Where the press happened, in window coordinates.
    Point pointer;
    /// The resting shelf's width and icon size when the drag began.
    double width = 0;
    double iconSize = 0;
    /// +1 when the divider lies at or right of the view's centre, −1 left of it.
    double horizontalDirection = 1;
    /// Where the magnification centre was on the resting shelf, 0 at its left end … 1 at its
    /// right end; none when no tile was magnified.
    std::optional<double> magnificationPosition;
};

} // namespace pilvo
