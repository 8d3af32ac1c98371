/*
 * Collects the rectangles where a dock takes the pointer and turns them into window coordinates
 * and a QRegion. Hit tests use the exact rectangles in view coordinates, while `windowRects`
 * rounds them outwards to whole points. `unite` cuts such whole rectangles into horizontal bands
 * at each top and bottom edge, merges the spans within a band and joins equal bands that touch.
 */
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

namespace {

// Left edge and the column past the right edge.
using Span = std::pair<int, int>;

// The merged spans of the rectangles that cross the band from `top` to `bottom`.
std::vector<Span> bandSpans(const std::vector<QRect>& rects, int top, int bottom) {
    std::vector<Span> crossing;
    for (const QRect& rect : rects) {
        // Bands run between neighbouring edges, so a rectangle either covers a band's full height
        // or misses it.
        if (!rect.isEmpty() && rect.top() <= top && bottom <= rect.top() + rect.height()) {
            crossing.emplace_back(rect.left(), rect.left() + rect.width());
        }
    }
    std::sort(crossing.begin(), crossing.end());
    std::vector<Span> merged;
    for (const Span& span : crossing) {
        // Sorted by left edge, a span need be compared with the last merged one alone. Touching
        // spans join too: 0 to 10 and 10 to 20 become 0 to 20.
        if (!merged.empty() && span.first <= merged.back().second) {
            merged.back().second = std::max(merged.back().second, span.second);
        } else {
            merged.push_back(span);
        }
    }
    return merged;
}

} // namespace

QRegion DockInputRegion::unite(const std::vector<QRect>& rects) {
    // Built band by band in the toolkit's own form (sorted, no overlaps, abutting pieces joined,
    // equal neighbouring bands as one), which it takes without working the union out itself.
    std::vector<int> edges;
    for (const QRect& rect : rects) {
        if (!rect.isEmpty()) {
            edges.push_back(rect.top());
            edges.push_back(rect.top() + rect.height());
        }
    }
    std::sort(edges.begin(), edges.end());
    // Duplicate edges would make bands of zero height.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<QRect> banded;
    std::vector<Span> previous;
    std::size_t previousFirst = 0;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        std::vector<Span> spans = bandSpans(rects, edges[i], edges[i + 1]);
        const int height = edges[i + 1] - edges[i];
        // Equal non-empty spans mean the previous band put pieces at `previousFirst`, so the index
        // is valid. QRect's bottom is its last row, hence the 1 added.
        if (!spans.empty() && spans == previous && banded[previousFirst].bottom() + 1 == edges[i]) {
            for (std::size_t j = previousFirst; j < banded.size(); ++j) {
                banded[j].setHeight(banded[j].height() + height);
            }
            continue;
        }
        previousFirst = banded.size();
        for (const Span& span : spans) {
            banded.emplace_back(span.first, edges[i], span.second - span.first, height);
        }
        previous = std::move(spans);
    }
    QRegion region;
    region.setRects(banded.data(), static_cast<int>(banded.size()));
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
