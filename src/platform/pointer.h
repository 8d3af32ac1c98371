#pragma once

#include "core/geometry.h"

#include <functional>
#include <optional>

namespace pilvo {

/// Where the mouse pointer is. The dock samples it once per frame round for every dock view.
class PointerService {
public:
    virtual ~PointerService() = default;

    /// The pointer in global coordinates (origin top left of the main display, y down, points);
    /// none when it cannot be read.
    virtual std::optional<Point> position() = 0;

    /// Starts a reading that the next `position()` takes, so that the answer can arrive while the
    /// caller does other work instead of the caller sleeping for it. Nothing where a reading does
    /// not wait.
    virtual void requestPosition() {}

    /// Calls `moved` on the main thread, from now on, whenever the pointer moves anywhere, so that
    /// a resting dock notices the pointer arriving without polling for it; a later call replaces
    /// the earlier handler. False when the machine cannot tell: callers then poll.
    virtual bool observeMotion(std::function<void()> moved);
};

} // namespace pilvo
