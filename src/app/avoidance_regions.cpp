/*
 * Works out which part of each screen other windows may use beside the docks. avoidanceRegions()
 * asks its callback for the dock on each screen, trims the frame in points and converts the result
 * to pixels as the last step. restingDockBand() shares the height limit and the conversion but
 * yields the dock's strip alone. Nothing is kept between calls.
 */
#include "app/avoidance_regions.h"

#include <algorithm>
#include <cmath>

namespace pilvo {

namespace {

// The toolkit keeps a screen's top left where the window server has it and divides distances from
// there by the backing scale; windows are moved in the window server's pixels.
Rect inPixels(const ScreenInfo& screen, const Rect& points) {
    const Point& origin = screen.frame.origin;
    // A scale that is zero, negative or not a number counts as 1. With an origin at x 1920 and a
    // scale of 2, a point at x 2020 becomes 1920 + 100 * 2 = 2120, while the origin itself stays
    // put.
    const double scale = screen.backingScale > 0 ? screen.backingScale : 1.0;
    return Rect(origin.x + (points.minX() - origin.x) * scale, origin.y + (points.minY() - origin.y) * scale,
                points.width() * scale, points.height() * scale);
}

DockAvoidanceRegion inPixels(const ScreenInfo& screen, const DockAvoidanceRegion& region) {
    return {region.displayID, inPixels(screen, region.screenFrame), inPixels(screen, region.usableFrame)};
}

double dockHeight(const ScreenInfo& screen, const DisplayDock& dock) {
    // NaN has to go first, because std::clamp would hand it through unchanged.
    const double height = std::isnan(dock.restingContentHeight) ? 0.0 : dock.restingContentHeight;
    return std::clamp(height, 0.0, screen.frame.height());
}

// Frames are y down: the system's reserve at the bottom is what lies below the visible frame.
DockAvoidanceRegion regionWithDock(const ScreenInfo& screen, const DisplayDock& dock) {
    const Rect& bounds = screen.frame;
    const double dockHeight = pilvo::dockHeight(screen, dock);
    const double reserve = screen.frame.maxY() - screen.visibleFrame.maxY();
    // The dock and the system's reserve overlap at the same edge, so the larger counts, not the
    // sum. For a frame from 0 to 1080, a visible frame from 25 to 1040 and a dock of 64, the
    // reserve is 40, the bottom 64 and the usable height 1080 - 25 - 64 = 991.
    const double bottom = reserve >= 0 ? std::max(dockHeight, reserve) : dockHeight;
    const double top = std::max(screen.visibleFrame.minY() - screen.frame.minY(), 0.0);
    const double usableHeight = std::max(bounds.height() - top - bottom, 0.0);
    return {screen.displayID, bounds, Rect(bounds.minX(), bounds.minY() + top, bounds.width(), usableHeight)};
}

} // namespace

Rect restingDockBand(const ScreenInfo& screen, const DisplayDock& dock) {
    const double height = dockHeight(screen, dock);
    const Rect& frame = screen.frame;
    return inPixels(screen, Rect(frame.minX(), frame.maxY() - height, frame.width(), height));
}

std::vector<DockAvoidanceRegion>
avoidanceRegions(const std::vector<ScreenInfo>& screens,
                 const std::function<std::optional<DisplayDock>(std::uint32_t displayID)>& dockOn) {
    std::vector<DockAvoidanceRegion> regions;
    for (const ScreenInfo& screen : screens) {
        // Written as negated comparisons so that a NaN size is skipped too.
        if (screen.displayID == 0 || !(screen.frame.width() > 0) || !(screen.frame.height() > 0)) {
            continue;
        }
        const std::optional<DisplayDock> dock = dockOn(screen.displayID);
        // No dock leaves the whole frame usable, whereas a dock in a full-screen space gives the
        // screen no region at all.
        if (!dock) {
            regions.push_back(inPixels(screen, {screen.displayID, screen.frame, screen.frame}));
        } else if (!dock->isInFullScreenSpace) {
            regions.push_back(inPixels(screen, regionWithDock(screen, *dock)));
        }
    }
    return regions;
}

} // namespace pilvo
