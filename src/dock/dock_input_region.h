#pragma once

#include "core/geometry.h"

#include <QRegion>
#include <vector>

namespace pilvo {

/// Where a dock panel takes pointer input, as rectangles in the dock view's coordinates (y up).
/// A click anywhere else passes through to the windows behind the panel.
class DockInputRegion {
public:
    DockInputRegion() = default;

    /// Adds `rect` to the region; empty rectangles add nothing.
    void add(const Rect& rect);

    /// True when one of the rectangles contains `point` (minimum edges in, maximum edges out).
    bool contains(Point point) const;

    bool isEmpty() const { return rects_.empty(); }
    const std::vector<Rect>& rects() const { return rects_; }

    /// The rectangles in window coordinates (y down) of a view `viewHeight` points high, one for
    /// each of `rects()` in their order, grown to whole points so that no accepting point is left
    /// out.
    std::vector<QRect> windowRects(double viewHeight) const;

    /// The union of `rects`.
    static QRegion unite(const std::vector<QRect>& rects);

    friend bool operator==(const DockInputRegion&, const DockInputRegion&) = default;

private:
    std::vector<Rect> rects_;
};

/// The smallest rectangle of whole points in window coordinates (y down) of a view `viewHeight`
/// points high that covers `rect` (view coordinates, y up).
QRect toWindowRect(const Rect& rect, double viewHeight);

} // namespace pilvo
