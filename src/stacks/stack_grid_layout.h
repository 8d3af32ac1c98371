#pragma once

#include "core/geometry.h"

#include <optional>

namespace pilvo {

/// The grid presentation's shape: columns by the number of entries and the screen's width, rows,
/// the bubble's size, and which cells exist for a visible part of the grid. Grid coordinates are
/// top-down, one cell 112 × 124 points.
struct StackGridLayout {
    /// The layout for `entryCount` entries on a screen `visibleWidth` wide with `availableHeight`.
    static StackGridLayout make(int entryCount, double visibleWidth, double availableHeight);

    /// The most columns `visibleWidth` holds: at least 2.
    static int maximumColumns(double visibleWidth);

    /// The grid view's own size for `entryCount` entries in `columns` columns (at least one row).
    static Size gridSize(int entryCount, int columns);

    /// The cell of `index`.
    static Rect cell(int index, int columns);

    /// The indices whose cards exist while the grid shows `visibleTop` to `visibleBottom`: from
    /// the row above the first visible one through two rows past the last, within the entries.
    struct Range {
        int first = 0;
        int end = 0;
        bool contains(int index) const { return index >= first && index < end; }
    };
    static Range realized(double visibleTop, double visibleBottom, int columns, int entryCount);

    int columns = 3;
    int rows = 1;
    /// The bubble's size.
    Size size;
    /// The scroll area inside the bubble, in the bubble's coordinates (y down).
    Rect scrollFrame;

    static constexpr double cellWidth = 112;
    static constexpr double cellHeight = 124;
};

} // namespace pilvo
