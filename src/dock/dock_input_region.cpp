#include "dock/dock_input_region.h"

#include <algorithm>
#include <cmath>

namespace pilvo {

void DockInputRegion::add(const Rect& rect) {
    if (!rect.isEmpty()) {
        rects_.push_back(rect);
    }
}

bool DockInputRegion::contains(Point point) const {
    return std::any_of(rects_.begin(), rects_.end(),
                       [point](const Rect& rect) { return rect.contains(point); });
}

std::vector<QRect> DockInputRegion::windowRects(double viewHeight) const {
    std::vector<QRect> rects;
    rects.reserve(rects_.size());
    for (const Rect& rect : rects_) {
        rects.push_back(toWindowRect(rect, viewHeight));
    }
    return rects;
}

QRegion DockInputRegion::unite(const std::vector<QRect>& rects) {
    QRegion region;
    for (const QRect& rect : rects) {
        region += rect;
    }
    return region;
}

QRect toWindowRect(const Rect& rect, double viewHeight) {
    const int left = static_cast<int>(std::floor(rect.minX()));
    const int right = static_cast<int>(std::ceil(rect.maxX()));
    const int top = static_cast<int>(std::floor(viewHeight - rect.maxY()));
    const int bottom = static_cast<int>(std::ceil(viewHeight - rect.minY()));
    return {left, top, right - left, bottom - top};
}

} // namespace pilvo
