#pragma once

#include "core/geometry.h"
#include "windows/dock_avoidance_region.h"

#include <optional>
#include <vector>

namespace pilvo::DockWindowConstraint {

/// Finite origin, size and far edges, with a width and height greater than 0.
bool valid(const Rect& rect);

/// The frame that takes `frame` out of the band of the display holding most of it: moved up when
/// it fits above the band, else shrunk from below. None when the window needs no correction or
/// the rule does not apply.
std::optional<Rect> adjustedFrame(const Rect& frame, const std::vector<DockAvoidanceRegion>& regions);

} // namespace pilvo::DockWindowConstraint
