/*
 * Computes the grid's shape from the entry count and the screen's room, without touching widgets.
 * make() picks columns, then rows, then the bubble and the scroll area inside it; gridSize(),
 * cell() and realized() work from a column count that must be positive.
 */
#include "stacks/stack_grid_layout.h"

#include <algorithm>
#include <cmath>

namespace pilvo {

namespace {

constexpr double screenMargin = 64;
constexpr int minimumColumns = 2;
constexpr int squareLimit = 48;
constexpr double bubbleSides = 38;
constexpr double bubbleChrome = 102;
constexpr double scrollLeft = 18;
constexpr double scrollTop = 49;
constexpr double scrollChromeWidth = 36;
constexpr double scrollChromeHeight = 101;

// Rounds up for a of zero or more and b above zero: 10 entries in 4 columns take 13 / 4 = 3 rows.
int ceilDiv(int a, int b) {
    return (a + b - 1) / b;
}

} // namespace

int StackGridLayout::maximumColumns(double visibleWidth) {
    return std::max(static_cast<int>(std::floor((visibleWidth - screenMargin) / cellWidth)), minimumColumns);
}

Size StackGridLayout::gridSize(int entryCount, int columns) {
    return Size{columns * cellWidth, std::max(ceilDiv(std::max(entryCount, 0), columns), 1) * cellHeight};
}

// Cells fill row by row: index 9 in 4 columns is row 2, column 1, at (112, 248).
Rect StackGridLayout::cell(int index, int columns) {
    const int row = index / columns;
    const int column = index - row * columns;
    return Rect(column * cellWidth, row * cellHeight, cellWidth, cellHeight);
}

StackGridLayout StackGridLayout::make(int entryCount, double visibleWidth, double availableHeight) {
    StackGridLayout layout;
    const int m = maximumColumns(visibleWidth);
    // The grid is kept roughly square: 10 entries give 4 columns. The limit of 48 stops this at 7,
    // so further entries add rows.
    const int s = static_cast<int>(std::ceil(std::sqrt(std::min(std::max(entryCount, 0), squareLimit))));
    layout.columns = s <= 2 ? std::min(m, 3) : std::min(m, s);
    layout.rows = std::max(ceilDiv(std::max(entryCount, 0), layout.columns), 1);
    // Only the bubble's height is capped; rows keeps the full number.
    layout.size = Size{cellWidth * layout.columns + bubbleSides,
                       std::min(cellHeight * layout.rows + bubbleChrome, availableHeight)};
    // The scroll view sits 52 points above the bubble's bottom edge and is 101 points shorter.
    layout.scrollFrame = Rect(scrollLeft, scrollTop, layout.size.width - scrollChromeWidth,
                              layout.size.height - scrollChromeHeight);
    return layout;
}

// With 4 columns and 100 entries, 300 to 700 gives 4 up to 32, which is rows 1 to 7. The last max
// turns a span beyond the entries into an empty range.
StackGridLayout::Range StackGridLayout::realized(double visibleTop, double visibleBottom, int columns,
                                                 int entryCount) {
    const double top = visibleTop - cellHeight;
    const double bottom = visibleBottom + cellHeight;
    const int first = std::max(static_cast<int>(std::floor(top / cellHeight)) * columns, 0);
    const int end = std::min((static_cast<int>(std::ceil(bottom / cellHeight)) + 1) * columns, entryCount);
    return Range{first, std::max(end, first)};
}

} // namespace pilvo
