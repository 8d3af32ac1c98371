#pragma once

#include "core/geometry.h"
#include "dock/dock_layout.h"

#include <QPainterPath>

namespace pilvo {

/// The shelf's outline: a trapezoid on the shelf frame whose top edge is narrower on each side by
/// 1.2 × the edge inset.
struct DockShelf {
    static constexpr double narrowingFactor = 1.2;

    /// How much narrower the top edge is on each side, for a dock with metrics `m`.
    static double narrowing(const DockLayout::Metrics& m) { return narrowingFactor * m.edgeInset; }

    /// The closed trapezoid on `shelf` (y up).
    static QPainterPath path(const Rect& shelf, double narrowing);
};

} // namespace pilvo
