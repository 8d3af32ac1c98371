/*
 * Checks the calculations behind the stack's windows: where a panel goes, how fan and grid are
 * laid out, and what a key does. They are static functions from plain values to plain values, so
 * most tests are tables of inputs and expected results. In the rectangles y grows downwards, and a
 * panel above its tile has the smaller y.
 */
#include "stacks/stack_fan_layout.h"
#include "stacks/stack_grid_layout.h"
#include "stacks/stack_keys.h"
#include "stacks/stack_placement.h"
#include "support/qt_printing.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

ScreenInfo screen(const Rect& frame, const Rect& visible) {
    ScreenInfo info;
    info.frame = frame;
    info.visibleFrame = visible;
    return info;
}

const Rect wide(0, 0, 1920, 1080);

// An anchor at x 2000 lies on the second screen. One at 5000 lies on neither and gets the first
// screen's visible frame; with no screens there is a fixed 1440 by 900.
TEST(StackPlacement, TheAnchorsScreenGivesTheVisibleFrame) {
    const std::vector<ScreenInfo> screens{screen(Rect(0, 0, 1920, 1080), Rect(0, 30, 1920, 1050)),
                                          screen(Rect(1920, 0, 1280, 1024), Rect(1920, 0, 1280, 1000))};
    EXPECT_EQ(StackPlacement::visibleFrame(Rect(2000, 950, 64, 64), screens), Rect(1920, 0, 1280, 1000));
    EXPECT_EQ(StackPlacement::visibleFrame(Rect(5000, 950, 64, 64), screens), Rect(0, 30, 1920, 1050));
    EXPECT_EQ(StackPlacement::visibleFrame(Rect(10, 10, 64, 64), {}), Rect(0, 0, 1440, 900));
}

// 16 points are kept free: 1000 - 16 is 984. For the tile at 100 that leaves 84, which is raised
// to 170.
TEST(StackPlacement, AvailableHeightIsTheRoomAboveTheTileAndAtLeast170) {
    EXPECT_EQ(StackPlacement::availableHeight(Rect(100, 1000, 64, 64), wide), 984);
    EXPECT_EQ(StackPlacement::availableHeight(Rect(100, 100, 64, 64), wide), 170);
}

// Across, the tile's middle at 932 less half of 300 gives 782; an icon offset takes the place of
// the half, so 932 - 290 is 642. The right limit is applied last: a width of 2000 gives 1920 - 8 -
// 2000 = -88, although that breaks the left margin.
TEST(StackPlacement, PanelsStayInsideTheVisibleFrame) {
    struct Case {
        const char* name;
        Rect anchor;
        Size size;
        std::optional<double> iconOffset;
        Rect expected;
    };
    // Down, 1000 - 5 - 200 gives 795. A height of 600 over a tile at 500 would give -105 and is
    // moved to 6; a height of 1200 would then end below 1080, so the bottom limit wins with -120.
    const Case cases[] = {
        {"a panel is centred over its tile, 5 points above it", Rect(900, 1000, 64, 64), Size{300, 200},
         std::nullopt, Rect(782, 795, 300, 200)},
        {"an icon offset puts that point over the tile", Rect(900, 1000, 64, 64), Size{370, 200}, 290.0,
         Rect(642, 795, 370, 200)},
        {"near the right edge the panel keeps 8 points inside", Rect(1880, 1000, 40, 64), Size{300, 200},
         std::nullopt, Rect(1612, 795, 300, 200)},
        {"near the left edge the panel keeps 8 points inside", Rect(0, 1000, 40, 64), Size{300, 200},
         std::nullopt, Rect(8, 795, 300, 200)},
        {"too wide for the screen, the right edge wins", Rect(500, 1000, 64, 64), Size{2000, 200},
         std::nullopt, Rect(-88, 795, 2000, 200)},
        {"a panel taller than the room is pushed down to 6 below the top", Rect(900, 500, 64, 64),
         Size{300, 600}, std::nullopt, Rect(782, 6, 300, 600)},
        {"a panel taller than the screen never goes below its bottom", Rect(900, 500, 64, 64),
         Size{300, 1200}, std::nullopt, Rect(782, -120, 300, 1200)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StackPlacement::panelFrame(c.anchor, c.size, c.iconOffset, wide), c.expected) << c.name;
    }
}

// The tip keeps 25 points from either side. In a panel 40 wide the two limits cross, and the right
// one wins: 40 - 25 is 15.
TEST(StackPlacement, TheArrowTipKeepsClearOfTheCorners) {
    EXPECT_EQ(StackPlacement::arrowTipX(10, 300), 25);
    EXPECT_EQ(StackPlacement::arrowTipX(290, 300), 275);
    EXPECT_EQ(StackPlacement::arrowTipX(150, 300), 150);
    EXPECT_EQ(StackPlacement::arrowTipX(0, 40), 15);
    EXPECT_EQ(StackPlacement::arrowTipX(100, 40), 15);
}

// Each card adds 67 points to a base of 61, so four cards are 329 high. The button counts the
// entries left over, 12 - 4 = 8, and drops the number when there are none.
TEST(StackFanLayout, CardsFitTheRoomUpToNine) {
    struct Case {
        const char* name;
        int entries;
        double available;
        int cards;
        QString button;
    };
    const Case cases[] = {
        {"12 entries in 400 points give 4 cards", 12, 400, 4, "↗  8 More in Finder"},
        {"one entry gives one card", 1, 900, 1, "↗  Open in Finder"},
        {"the minimum room still gives one card", 5, 170, 1, "↗  4 More in Finder"},
        {"never more than nine", 30, 5000, 9, "↗  21 More in Finder"},
        {"never more than the entries", 3, 5000, 3, "↗  Open in Finder"},
    };
    for (const Case& c : cases) {
        const StackFanLayout layout = StackFanLayout::make(c.entries, c.available, 1500, 960);
        EXPECT_EQ(static_cast<int>(layout.cards.size()), c.cards) << c.name;
        EXPECT_EQ(layout.buttonText, c.button) << c.name;
        EXPECT_EQ(layout.size, (Size{370, 67.0 * c.cards + 61})) << c.name;
    }
}

// Three cards give a height of 3 * 67 + 61 = 262, so card 0 starts at 188 and card 2 at 54. On the
// left side the bend and rotation change sign, and the icon offset is mirrored: 370 - 290 is 80.
TEST(StackFanLayout, TheTilesSideDecidesLabelsCurveAndOffset) {
    const StackFanLayout right = StackFanLayout::make(3, 1000, 1500, 960);
    EXPECT_TRUE(right.labelOnLeft);
    EXPECT_EQ(right.iconOffset, 290);
    const double height = right.size.height;
    // Card 0 is lowest: 4 points above the bottom; each further card 67 higher and bent further.
    EXPECT_EQ(right.cards[0].frame, Rect(0, height - 74, 322, 70));
    EXPECT_EQ(right.cards[2].frame, Rect(2.8, height - 208, 322, 70));
    EXPECT_DOUBLE_EQ(right.cards[2].rotation, 0.02);
    EXPECT_EQ(right.button, Rect(75, height - 201 - 13 - 28, 220, 28));

    const StackFanLayout left = StackFanLayout::make(3, 1000, 100, 960);
    EXPECT_FALSE(left.labelOnLeft);
    EXPECT_EQ(left.iconOffset, 80);
    EXPECT_EQ(left.cards[2].frame.minX(), 42 - 2.8);
    EXPECT_DOUBLE_EQ(left.cards[2].rotation, -0.02);
    EXPECT_EQ(left.button.minX(), 80);
    // 80 points left of the screen's centre is still the left-hand side.
    EXPECT_TRUE(StackFanLayout::make(3, 1000, 881, 960).labelOnLeft);
    // The limit itself, 960 - 80 = 880, belongs to the left side.
    EXPECT_FALSE(StackFanLayout::make(3, 1000, 880, 960).labelOnLeft);
}

// The expected counts follow the square root rounded up, within 3 and 7: 10 gives 4 and 17 gives
// 5. The width can lower that, even below 3: seven columns of 112 plus 64 need 848, and 300 points
// hold two.
TEST(StackGridLayout, ColumnsFollowTheCountAndTheScreen) {
    struct Case {
        const char* name;
        int entries;
        double width;
        int columns;
    };
    const Case cases[] = {
        {"one entry is three columns wide", 1, 1920, 3},    {"nine entries are three columns", 9, 1920, 3},
        {"ten entries are four columns", 10, 1920, 4},      {"seventeen entries are five", 17, 1920, 5},
        {"thirty-six entries are six", 36, 1920, 6},        {"a hundred entries are seven", 100, 1920, 7},
        {"a narrow screen holds two at most", 100, 300, 2}, {"an empty grid has three", 0, 1920, 3},
        {"848 points hold seven columns", 100, 848, 7},     {"847 points hold six", 100, 847, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StackGridLayout::make(c.entries, c.width, 1000).columns, c.columns) << c.name;
    }
}

// One entry still takes three columns, 336 + 38 = 374 wide, and one row, 124 + 102 = 226 high. A
// hundred entries in seven columns need 15 rows, far more than 700 points, so the height stops
// there.
TEST(StackGridLayout, TheBubbleGrowsToTheRoomAndScrollsBeyond) {
    const StackGridLayout one = StackGridLayout::make(1, 1920, 1000);
    EXPECT_EQ(one.size, (Size{374, 226}));
    EXPECT_EQ(one.scrollFrame, Rect(18, 49, 338, 125));
    const StackGridLayout hundred = StackGridLayout::make(100, 1920, 700);
    EXPECT_EQ(hundred.rows, 15);
    EXPECT_EQ(hundred.size, (Size{822, 700}));
}

// A started row counts in full: 7 cells in 3 columns take 3 rows of 124. Index 7 is column 1 of
// row 2, hence x 112 and y 248.
TEST(StackGridLayout, GridSizeHasAtLeastOneRow) {
    EXPECT_EQ(StackGridLayout::gridSize(0, 3), (Size{336, 124}));
    EXPECT_EQ(StackGridLayout::gridSize(7, 3), (Size{336, 372}));
    EXPECT_EQ(StackGridLayout::gridSize(6, 3), (Size{336, 248}));
    EXPECT_EQ(StackGridLayout::cell(7, 3), Rect(112, 248, 112, 124));
}

// One row above the visible part and two below are added, and end is exclusive. From 1240 to 1540
// rows 10 to 12 are visible, so rows 9 to 14 are kept, which is 36 up to 60. The end never passes
// the count, as with 62.
TEST(StackGridLayout, OnlyRowsNearTheVisiblePartAreRealised) {
    const StackGridLayout::Range top = StackGridLayout::realized(0, 300, 4, 100);
    EXPECT_EQ(top.first, 0);
    EXPECT_EQ(top.end, 20);
    const StackGridLayout::Range scrolled = StackGridLayout::realized(1240, 1540, 4, 100);
    EXPECT_EQ(scrolled.first, 36);
    EXPECT_EQ(scrolled.end, 60);
    const StackGridLayout::Range last = StackGridLayout::realized(1600, 1900, 4, 62);
    EXPECT_EQ(last.first, 44);
    EXPECT_EQ(last.end, 62);
    const StackGridLayout::Range none = StackGridLayout::realized(0, 300, 4, 0);
    EXPECT_FALSE(none.contains(0));
}

// While a message shows, Space is left alone and Escape still works. Keypad Enter carries a
// modifier of its own, so a modifier alone must not rule a key out.
TEST(StackKeys, KeysMeanWhatTheStackShows) {
    using Action = StackKeys::Action;
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool showingEntries;
        Action action;
        bool consumed;
    };
    const Case cases[] = {
        {"Escape closes while a message shows", Qt::Key_Escape, {}, false, Action::close, true},
        {"other keys pass a message by", Qt::Key_Space, {}, false, Action::none, false},
        {"Space previews", Qt::Key_Space, {}, true, Action::preview, true},
        {"Return opens", Qt::Key_Return, {}, true, Action::open, true},
        {"keypad Enter opens", Qt::Key_Enter, Qt::KeypadModifier, true, Action::open, true},
        {"Backspace goes back", Qt::Key_Backspace, {}, true, Action::back, true},
        {"Control-[ goes back", Qt::Key_BracketLeft, Qt::ControlModifier, true, Action::back, true},
        {"a plain [ is not taken", Qt::Key_BracketLeft, {}, true, Action::none, false},
        {"arrows move", Qt::Key_Down, {}, true, Action::move, true},
        {"letters are not taken", Qt::Key_A, {}, true, Action::none, false},
    };
    for (const Case& c : cases) {
        const StackKeys::Press press = StackKeys::interpret(c.key, c.modifiers, c.showingEntries, true);
        EXPECT_EQ(press.action, c.action) << c.name;
        EXPECT_EQ(press.consumed, c.consumed) << c.name;
    }
    EXPECT_FALSE(StackKeys::interpret(Qt::Key_Up, {}, true, false).consumed);
}

// Up and down move by a whole row in a grid, and the result is clamped to 0 and count - 1: 17 + 4
// is 21 and becomes 19. In a fan up adds one, since card 0 is the lowest.
TEST(StackKeys, ArrowsMoveInTheGridAndAlongTheFan) {
    using Direction = StackKeys::Direction;
    struct Case {
        const char* name;
        std::optional<int> selected;
        Direction direction;
        int columns;
        bool fan;
        int count;
        int expected;
    };
    const Case cases[] = {
        {"no selection selects the first", std::nullopt, Direction::down, 4, false, 20, 0},
        {"up in a grid goes one row up", 6, Direction::up, 4, false, 20, 2},
        {"up from the top row clamps to the first", 2, Direction::up, 4, false, 20, 0},
        {"down past the last clamps to the last", 17, Direction::down, 4, false, 20, 19},
        {"right past the last stays on it", 19, Direction::right, 4, false, 20, 19},
        {"left from the first stays on it", 0, Direction::left, 4, false, 20, 0},
        {"up in a fan moves away from the dock", 1, Direction::up, 1, true, 4, 2},
        {"down in a fan moves toward the dock", 1, Direction::down, 1, true, 4, 0},
        {"a fan never goes beyond its cards", 3, Direction::up, 1, true, 4, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StackKeys::moved(c.selected, c.direction, c.columns, c.fan, c.count), c.expected) << c.name;
    }
}

} // namespace
} // namespace pilvo
