#pragma once

#include "platform/screens.h"
#include "windows/dock_avoidance_region.h"

#include <functional>
#include <optional>
#include <vector>

namespace pilvo {

/// What the bands need to know of the dock shown on one display.
struct DisplayDock {
    /// The resting dock's content height in points.
    double restingContentHeight = 0;
    /// The display shows a full-screen space; it then gets no band.
    bool isInFullScreenSpace = false;
};

/// The bands to keep clear, one per screen with a display number and a non-empty frame, in
/// screen order. A screen without a dock keeps its whole frame usable; one with a dock loses the
/// larger of the dock's height and what the system reserves at the bottom, and the menu bar's
/// strip at the top. Screens are in the toolkit's points; the bands are in the window server's
/// pixels, like the window frames they are compared with.
/// The strip along the bottom of `screen` that its resting dock covers, in the window server's
/// pixels. Unlike a region it leaves out what the system reserves, which includes this very band
/// once it is reserved.
Rect restingDockBand(const ScreenInfo& screen, const DisplayDock& dock);

std::vector<DockAvoidanceRegion>
avoidanceRegions(const std::vector<ScreenInfo>& screens,
                 const std::function<std::optional<DisplayDock>(std::uint32_t displayID)>& dockOn);

} // namespace pilvo
