#pragma once

#include "core/geometry.h"
#include "platform/image.h"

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
};

} // namespace pilvo
