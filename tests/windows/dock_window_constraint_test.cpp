/*
 * Checks DockWindowConstraint::adjustedFrame() as a plain calculation, without a desktop or a
 * clock: a window frame and a list of display regions go in, and the corrected frame comes out, or
 * none when the window should stay as it is. The table covers one display; the separate tests
 * cover odd regions and the choice between several.
 */
#include "windows/dock_window_constraint.h"

#include <gtest/gtest.h>
#include <limits>

namespace pilvo {
namespace {

const DockAvoidanceRegion display{1, {0, 0, 1440, 900}, {0, 25, 1440, 795}};

struct Case {
    const char* name;
    Rect frame;
    std::optional<Rect> expected;
};

class AdjustedFrame : public ::testing::TestWithParam<Case> {};

TEST_P(AdjustedFrame, OnOneDisplayWithAnEightyPointBand) {
    EXPECT_EQ(DockWindowConstraint::adjustedFrame(GetParam().frame, {display}), GetParam().expected);
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// With the band starting at 820, a window ending at 820.4 is within the tolerance and stays, while
// one from 840 to 880 moves up to end at 820. The last argument turns the case names into test
// names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Examples, AdjustedFrame,
    ::testing::Values(
        Case{"windowThatFitsMovesUp", {100, 300, 800, 600}, Rect{100, 220, 800, 600}},
        Case{"windowTallerThanTheUsableAreaKeepsItsTop", {100, 100, 800, 850}, Rect{100, 100, 800, 720}},
        Case{"windowStartingAboveTheUsableAreaFillsIt", {100, 10, 800, 900}, Rect{100, 25, 800, 795}},
        Case{"windowEndingWithinTheToleranceIsLeftAlone", {100, 100, 800, 720.4}, std::nullopt},
        Case{"windowAlreadyClearIsLeftAlone", {100, 220, 800, 600}, std::nullopt},
        Case{"windowInsideTheBandMovesUp", {100, 840, 400, 40}, Rect{100, 780, 400, 40}},
        Case{"windowOffEveryDisplayIsLeftAlone", {3000, 300, 800, 600}, std::nullopt},
        Case{"zeroWidthGivesNone", {100, 300, 0, 600}, std::nullopt},
        Case{"nanCoordinateGivesNone", {nan, 300, 800, 600}, std::nullopt},
        Case{"infiniteHeightGivesNone", {100, 300, 800, infinity}, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(DockWindowConstraint, RegionWithoutABandNeverCorrects) {
    // The usable area equals the display, so even a window that runs 100 points past the bottom
    // edge is not corrected.
    const DockAvoidanceRegion noBand{1, {0, 0, 1440, 900}, {0, 0, 1440, 900}};
    EXPECT_EQ(DockWindowConstraint::adjustedFrame({100, 800, 400, 200}, {noBand}), std::nullopt);
}

TEST(DockWindowConstraint, UsableFrameOutsideItsDisplayGivesNone) {
    // Ends at 25 + 1000 = 1025, below the display's 900, so the region is rejected rather than
    // used as a limit.
    const DockAvoidanceRegion broken{1, {0, 0, 1440, 900}, {0, 25, 1440, 1000}};
    EXPECT_EQ(DockWindowConstraint::adjustedFrame({100, 300, 800, 600}, {broken}), std::nullopt);
}

TEST(DockWindowConstraint, WindowSpanningTwoDisplaysIsJudgedByTheLargerPart) {
    // The bands start at different heights so that the result tells which region was used: the
    // second window ends up at 250 by the left limit of 800, where the right limit of 700 would
    // give 150.
    const DockAvoidanceRegion left{1, {0, 0, 1000, 900}, {0, 0, 1000, 800}};
    const DockAvoidanceRegion right{2, {1000, 0, 1000, 900}, {1000, 0, 1000, 700}};
    // 300 points on the left, 500 on the right: the right band (from 700) decides.
    EXPECT_EQ(DockWindowConstraint::adjustedFrame({700, 300, 800, 500}, {left, right}),
              Rect(700, 200, 800, 500));
    // Equal parts: the earlier region decides.
    EXPECT_EQ(DockWindowConstraint::adjustedFrame({600, 300, 800, 550}, {left, right}),
              Rect(600, 250, 800, 550));
}

TEST(DockWindowConstraint, DisplayWithAnInvalidFrameIsNotChosen) {
    // Listed first and with a limit of 800, which would put the window at y 200; the expected 220
    // comes from the valid display.
    const DockAvoidanceRegion invalid{2, {0, 0, nan, 900}, {0, 0, 1440, 800}};
    EXPECT_EQ(DockWindowConstraint::adjustedFrame({100, 300, 800, 600}, {invalid, display}),
              Rect(100, 220, 800, 600));
    EXPECT_EQ(DockWindowConstraint::adjustedFrame({100, 300, 800, 600}, {}), std::nullopt);
}

} // namespace
} // namespace pilvo
