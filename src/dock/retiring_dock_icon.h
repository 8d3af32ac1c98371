#pragma once

#include "core/geometry.h"
#include "platform/image.h"

#include <algorithm>

namespace pilvo {

/// The icon of a tile that left the dock, shown where the tile was while it fades out. It never
/// takes a click and is no accessibility element.
struct RetiringDockIcon {
    ImageRef icon;
    /// The tile's frame when it left (dock view coordinates, y up).
    Rect frame;
    /// System uptime in seconds when the fade began.
    double started = 0;
    double opacity = 1;

    /// How long the fade takes, in seconds.
    static constexpr double fadeOutDuration = 0.1;

    /// How far the fade has come at uptime `now`: 0 when it begins, 1 once it is over.
    double progress(double now) const { return std::clamp((now - started) / fadeOutDuration, 0.0, 1.0); }
};

} // namespace pilvo
