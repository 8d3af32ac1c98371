#pragma once

#include "core/geometry.h"

#include <cstdint>

namespace pilvo {

/// One display's band to keep clear, in global coordinates with the origin at the top left of the
/// main display and y downward. The band is the strip between the bottom of `usableFrame` and the
/// bottom of `screenFrame`.
struct DockAvoidanceRegion {
    std::uint32_t displayID = 0;
    Rect screenFrame;
    Rect usableFrame;

    friend bool operator==(const DockAvoidanceRegion&, const DockAvoidanceRegion&) = default;
};

} // namespace pilvo
