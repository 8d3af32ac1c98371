#pragma once

#include "core/geometry.h"
#include "platform/screens.h"

#include <optional>
#include <vector>

namespace pilvo::StackPlacement {

// Rectangles here are in global coordinates, y down, in points, like the screens' frames.

/// The visible frame of the first screen whose frame meets `anchor`, else of the first screen;
/// (0, 0, 1440, 900) without any screen.
Rect visibleFrame(const Rect& anchor, const std::vector<ScreenInfo>& screens);

/// The height a stack may take above `anchor`: the room between the anchor's top and the visible
/// frame's top less 16, and at least 170.
double availableHeight(const Rect& anchor, const Rect& visible);

/// Where a panel of `size` goes above `anchor`: centred on the anchor (or with the point
/// `iconOffset` from its left edge over the anchor's centre), kept 8 points inside the visible
/// frame's sides (the right side wins), 5 points above the anchor and at least 6 points below the
/// visible frame's top, never below its bottom (which wins).
Rect panelFrame(const Rect& anchor, Size size, std::optional<double> iconOffset, const Rect& visible);

/// The x of a bubble's arrow tip in a bubble `width` wide, asked to point at `arrowX`: kept 25
/// points from either side, the right one winning.
double arrowTipX(double arrowX, double width);

inline constexpr double minimumAvailableHeight = 170;

} // namespace pilvo::StackPlacement
