/*
 * Feeds pointer positions to DockDividerResize and checks the dock width it asks for. Once a drag
 * has moved far enough it is given an axis and keeps it: horizontal travel changes the width
 * directly, vertical travel changes the icon size, which the layout turns into a width. begin
 * opens the session, requestedWidth answers while it is open, and end discards it along with the
 * axis.
 */
#include "dock/dock_layout.h"
#include "dock/input/dock_divider_resize.h"

#include <gtest/gtest.h>
#include <vector>

namespace pilvo {
namespace {

constexpr int tileCount = 6;
constexpr int separator = 4;
const DockDividerResize::Row row{tileCount, separator};

// Expected widths for an icon size come from the layout itself, with the same tile count and
// separator as row, so they stay right if its spacing changes.
double widthAt(double iconSize) {
    return DockLayout::preferredWidth(tileCount, iconSize, separator);
}

TEST(DockDividerResize, PicksItsAxisOnceAndTurnsPointerMotionIntoAWidth) {
    struct Case {
        const char* name;
        // 1 when the divider is right of the centre, -1 when left. It turns pointer travel into
        // growth: -10 * -1 widens just as 10 * 1 does.
        double horizontalDirection;
        // Offsets from the press point, not from the previous move: {5, 1} then {5, 40} means 5 to
        // the right throughout.
        std::vector<Point> moves;
        std::optional<DockResizeAxis> axis;
        std::optional<double> width;
    };
    const double start = 500;
    // Horizontal travel counts twice, as 10 gives 20. Vertical travel adds 0.6 per point to the
    // icon size of 48: 400 up would make 288 and is held at 96, 400 down would make -192 and is
    // held at 16. The move {-2, 2} picks no axis yet, while {3, 3} does.
    const Case cases[] = {
        {"a move of 2 pt in any direction changes nothing",
         1,
         {{2, 0}, {-2, 2}, {0, -2}},
         std::nullopt,
         std::nullopt},
        {"5 pt right and 1 pt up is horizontal for good",
         1,
         {{5, 1}, {5, 40}},
         DockResizeAxis::horizontal,
         start + 2 * 5},
        {"right of the centre, dragging right by 10 widens by 20",
         1,
         {{10, 0}},
         DockResizeAxis::horizontal,
         start + 20},
        {"left of the centre, dragging left by 10 widens by 20",
         -1,
         {{-10, 0}},
         DockResizeAxis::horizontal,
         start + 20},
        {"left of the centre, dragging right narrows", -1, {{10, 0}}, DockResizeAxis::horizontal, start - 20},
        {"up by 10 raises the icon size by 6", 1, {{0, 10}}, DockResizeAxis::vertical, widthAt(48 + 6)},
        {"a vertical drag stays vertical when it turns sideways",
         1,
         {{0, 10}, {60, 10}},
         DockResizeAxis::vertical,
         widthAt(48 + 6)},
        {"a diagonal tie is vertical", 1, {{3, 3}}, DockResizeAxis::vertical, widthAt(48 + 0.6 * 3)},
        {"far up stops at 96 pt icons", 1, {{0, 400}}, DockResizeAxis::vertical, widthAt(96)},
        {"far down stops at 16 pt icons", 1, {{0, -400}}, DockResizeAxis::vertical, widthAt(16)},
    };
    const Point press{300, 20};
    for (const Case& c : cases) {
        DockDividerResize resize;
        resize.begin({.pointer = press,
                      .width = start,
                      .iconSize = 48,
                      .horizontalDirection = c.horizontalDirection,
                      .magnificationPosition = std::nullopt});
        std::optional<double> width;
        for (const Point& move : c.moves) {
            width = resize.requestedWidth({press.x + move.x, press.y + move.y}, row);
        }
        EXPECT_EQ(resize.axis(), c.axis) << c.name;
        // The presence of a width is asserted first, because the comparison below reads both
        // values.
        ASSERT_EQ(width.has_value(), c.width.has_value()) << c.name;
        if (width) {
            EXPECT_DOUBLE_EQ(*width, *c.width) << c.name;
        }
    }
}

TEST(DockDividerResize, AsksNothingOutsideADragAndForgetsTheAxisAtItsEnd) {
    DockDividerResize resize;
    EXPECT_EQ(resize.requestedWidth({50, 50}, row), std::nullopt);
    resize.begin({.pointer = {0, 0},
                  .width = 400,
                  .iconSize = 40,
                  .horizontalDirection = 1,
                  .magnificationPosition = std::nullopt});
    // An answer here shows that the session was working, so the empty one after end() comes from
    // ending it.
    ASSERT_TRUE(resize.requestedWidth({20, 0}, row));
    resize.end();
    EXPECT_FALSE(resize.session());
    EXPECT_FALSE(resize.axis());
    EXPECT_EQ(resize.requestedWidth({40, 0}, row), std::nullopt);
}

TEST(DockDividerResize, AccessibilityStepsStayWithinTheIconSizes) {
    // One step is 2 pt of icon size, not of width: 48 becomes 50 or 46, and the result is kept
    // between 16 and 96.
    EXPECT_DOUBLE_EQ(DockDividerResize::steppedWidth(48, 1, row), widthAt(50));
    EXPECT_DOUBLE_EQ(DockDividerResize::steppedWidth(48, -1, row), widthAt(46));
    EXPECT_DOUBLE_EQ(DockDividerResize::steppedWidth(96, 1, row), widthAt(96)) << "increment at 96 keeps it";
    EXPECT_DOUBLE_EQ(DockDividerResize::steppedWidth(16, -1, row), widthAt(16)) << "decrement at 16 keeps it";
}

} // namespace
} // namespace pilvo
