/*
 * Checks the arithmetic that places dock tiles: the width a row needs, the icon size a width
 * allows, the tile frames with and without magnification, and what can be read back from finished
 * frames. Expected values follow from factors of the icon size: 0.09 for a gap, 0.36 but at least
 * 8 pt for the separator's gap, and 0.3 for each end of the shelf. With y pointing up, icons stand
 * at 0.42 sizes plus 4 pt. Magnification is measured from the resting row, and metrics() leads
 * from frames back to the resting size.
 */
#include "dock/dock_layout.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace pilvo {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double tolerance = 1e-9;
constexpr std::optional<int> noSeparator;
constexpr std::optional<double> noPointer;

// The resting row most examples use: 10 tiles of 56 pt centred in a 1000-pt view.
DockLayout::Frames restingRow(std::optional<int> separator = noSeparator) {
    return DockLayout::frames(10, 1000, 56, 1, noPointer, 150, std::nullopt, separator);
}

DockLayout::Frames singleTile(double magnification, std::optional<double> pointer, double influence) {
    return DockLayout::frames(1, 1000, 56, magnification, pointer, influence, std::nullopt, noSeparator);
}

void expectSameFrames(const DockLayout::Frames& actual, const DockLayout::Frames& expected) {
    // ASSERT leaves only this helper, which has to return void for it; the loop then never reads
    // past the end of expected.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i], expected[i]) << "frame " << i;
    }
}

struct WidthCase {
    const char* name;
    int count;
    double iconSize;
    std::optional<int> separator;
    double expected;
};

TEST(DockLayoutTest, PreferredWidth) {
    const double plain56x3 = 56 * (3 + 0.6 + 0.09 * 2);
    // Ten tiles need 10 + 0.6 + 9 * 0.09 = 11.41 icon sizes, 638.96 pt at 56. A separator replaces
    // one 5.04-pt gap with 20.16 pt, which adds 15.12. It has to stand between two tiles, so valid
    // indexes run from 1 to count - 1.
    const WidthCase cases[] = {
        {"ten tiles of 56 pt", 10, 56, noSeparator, 638.96},
        {"ten tiles of 56 pt with a separator", 10, 56, 5, 654.08},
        {"one tile has no gaps", 1, 56, noSeparator, 89.6},
        {"no tiles", 0, 56, noSeparator, 0},
        {"negative count", -2, 56, noSeparator, 0},
        {"separator 0 is no separator", 10, 56, 0, 638.96},
        {"separator at count is no separator", 10, 56, 10, 638.96},
        {"separator past count is no separator", 10, 56, 11, 638.96},
        {"negative separator is no separator", 10, 56, -1, 638.96},
        {"icon size 0 with a separator is the separator floor", 3, 0, 1, 8},
        {"negative icon size counts as 0", 3, -5, 1, 8},
        {"NaN icon size counts as 56", 3, nan, noSeparator, plain56x3},
        {"infinite icon size counts as 56", 3, inf, noSeparator, plain56x3},
        {"negative infinite icon size counts as 56", 3, -inf, noSeparator, plain56x3},
    };
    for (const WidthCase& c : cases) {
        EXPECT_NEAR(DockLayout::preferredWidth(c.count, c.iconSize, c.separator), c.expected, tolerance)
            << c.name;
    }
}

TEST(DockLayoutTest, IconSize) {
    // One of the two gaps is the separator, whose fixed 8 pt is subtracted from the width
    // beforehand, so a single 0.09 is counted. 52 / 3.69 is about 14.1, small enough for the floor
    // to apply.
    const double units3 = 3 + 0.6 + 0.09;
    const WidthCase cases[] = {
        {"ten tiles in 638.96 pt", 10, 638.96, noSeparator, 56},
        {"ten tiles with a separator in 654.08 pt", 10, 654.08, 5, 56},
        {"near the separator floor the gap is 8", 3, 60, 1, (60 - 8) / units3},
        {"too narrow for the separator floor gives 0, never negative", 3, 5, 1, 0},
        {"no tiles", 0, 500, noSeparator, 0},
        {"zero width", 3, 0, noSeparator, 0},
        {"negative width", 3, -10, noSeparator, 0},
        {"NaN width", 3, nan, noSeparator, 0},
        {"infinite width", 3, inf, noSeparator, 0},
        {"one tile", 1, 89.6, noSeparator, 56},
    };
    for (const WidthCase& c : cases) {
        // `iconSize` here holds the dock width.
        EXPECT_NEAR(DockLayout::iconSize(c.count, c.iconSize, c.separator), c.expected, tolerance) << c.name;
    }
}

TEST(DockLayoutTest, IconSizeInvertsPreferredWidthOnBothSidesOfTheSeparatorFloor) {
    for (const int count : {1, 2, 10, 40}) {
        for (const std::optional<int> separator : {noSeparator, std::optional<int>(1)}) {
            // The separator stops scaling below 8 / 0.36, about 22.2 pt, so 22.0 and 22.3 lie on
            // either side of the point where the inverse has to change its formula. With one tile,
            // separator 1 is out of range and both runs are alike.
            for (const double size : {16.0, 20.0, 22.0, 22.3, 56.0, 96.0}) {
                const double width = DockLayout::preferredWidth(count, size, separator);
                EXPECT_NEAR(DockLayout::iconSize(count, width, separator), size, tolerance)
                    << count << " tiles, size " << size << ", separator " << separator.has_value();
            }
        }
    }
}

TEST(DockLayoutTest, RestingRowIsCentredWithEvenGaps) {
    const DockLayout::Frames frames = restingRow();
    ASSERT_EQ(frames.size(), 10u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The 638.96-pt shelf leaves 180.52 pt on either side. The first tile stands 16.8 pt
        // further in, at 197.32, and each next one 56 + 5.04 pt after it.
        EXPECT_NEAR(frames[i].minX(), 197.32 + 61.04 * static_cast<double>(i), tolerance) << i;
        EXPECT_NEAR(frames[i].minY(), 27.52, tolerance) << i;
        EXPECT_NEAR(frames[i].width(), 56, tolerance) << i;
        EXPECT_EQ(frames[i].width(), frames[i].height()) << i;
    }
}

TEST(DockLayoutTest, SeparatorWidensOnlyItsGap) {
    const DockLayout::Frames frames = restingRow(5);
    ASSERT_EQ(frames.size(), 10u);
    // The wider gap makes the row 15.12 pt longer than nine plain gaps would; as it stays centred,
    // it starts 7.56 pt further left.
    EXPECT_NEAR(frames.front().minX(), (1000 - (560 + 9 * 5.04 + 20.16 - 5.04)) / 2, tolerance);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const double gap = frames[i].minX() - frames[i - 1].maxX();
        EXPECT_NEAR(gap, i == 5 ? 20.16 : 5.04, tolerance) << "gap before tile " << i;
    }
}

TEST(DockLayoutTest, InvalidSeparatorsLayOutAsNoSeparator) {
    const DockLayout::Frames plain = restingRow();
    for (const int separator : {0, 10, 11, -1}) {
        expectSameFrames(restingRow(separator), plain);
    }
}

TEST(DockLayoutTest, FramesForNothingToLayOut) {
    EXPECT_TRUE(DockLayout::frames(0, 1000, 56, 1, noPointer, 150, std::nullopt, noSeparator).empty());
    // Margins of 8 pt on both sides use up 16 pt, so a width of 16 leaves nothing to lay out in.
    for (const double available : {16.0, 10.0, -100.0, nan, inf}) {
        EXPECT_TRUE(
            DockLayout::frames(3, available, 56, 1, noPointer, 150, std::nullopt, noSeparator).empty())
            << available;
    }
}

TEST(DockLayoutTest, ViewTooNarrowFor16PointIconsShrinksTheRowCentred) {
    const DockLayout::Frames frames =
        DockLayout::frames(3, 17, 56, 1, noPointer, 150, std::nullopt, noSeparator);
    ASSERT_EQ(frames.size(), 3u);
    // Of the 17 pt only 1 is usable, while three 16-pt icons prefer 16 * 3.78 = 60.48. The row is
    // scaled by 1 / 60.48, which takes the icons below the usual least size of 16, to about 0.26
    // pt.
    const double resting = 16 / DockLayout::preferredWidth(3, 16, noSeparator);
    EXPECT_NEAR(frames[0].width(), resting, tolerance);
    EXPECT_NEAR((frames.front().minX() + frames.back().maxX()) / 2, 8.5, tolerance);
    EXPECT_NEAR(frames[0].minY(), 0.42 * resting + 4, tolerance) << "the bottom follows the shrunk size";
}

struct RestingSizeCase {
    const char* name;
    double availableWidth;
    double baseSize;
    std::optional<double> dockWidth;
    double expectedSize;
};

TEST(DockLayoutTest, RestingSizeComesFromDockWidthOrClampedBaseSize) {
    // At 11.41 icon sizes for ten tiles, a dock width is held between 182.56 pt for 16-pt icons
    // and 1095.36 pt for 96-pt ones, and also within the view less 16 pt: 1050 in a view of 1000
    // becomes 984, which gives icons of about 86.2 pt.
    const RestingSizeCase cases[] = {
        {"dock width wins over base size", 1500, 20, 400, 400 / 11.41},
        {"NaN dock width falls back to base size", 1500, 40, nan, 40},
        {"infinite dock width falls back to base size", 1500, 40, inf, 40},
        {"absent dock width uses base size", 1500, 40, std::nullopt, 40},
        {"base size above 96 is clamped", 1500, 200, std::nullopt, 96},
        {"base size below 16 is clamped", 1500, 5, std::nullopt, 16},
        {"NaN base size counts as 56", 1500, nan, std::nullopt, 56},
        {"dock width below the 16-pt width is raised to it", 1500, 56, 10, 16},
        {"dock width above the 96-pt width is lowered to it", 1500, 56, 2000, 96},
        {"dock width beyond the usable width is lowered to it", 1000, 56, 1050, 984 / 11.41},
    };
    for (const RestingSizeCase& c : cases) {
        const DockLayout::Frames frames =
            DockLayout::frames(10, c.availableWidth, c.baseSize, 1, noPointer, 150, c.dockWidth, noSeparator);
        ASSERT_EQ(frames.size(), 10u) << c.name;
        EXPECT_NEAR(frames[0].width(), c.expectedSize, tolerance) << c.name;
    }
}

struct GrowthCase {
    const char* name;
    double magnification;
    std::optional<double> pointerX;
    double influence;
    double expectedSize;
};

TEST(DockLayoutTest, MagnificationFollowsTheCosineWithinTheInfluence) {
    // One 56-pt tile whose resting centre is x = 500.
    const GrowthCase cases[] = {
        {"tile under the pointer grows by the full factor", 2, 500, 150, 112},
        {"halfway to the influence grows by half", 2, 575, 150, 84},
        {"exactly at the influence does not grow", 2, 650, 150, 56},
        {"beyond the influence does not grow", 2, 900, 150, 56},
        {"magnification below 1 gives no growth", 0.5, 500, 150, 56},
        {"NaN magnification gives no growth", nan, 500, 150, 56},
        {"infinite magnification gives no growth", inf, 500, 150, 56},
        {"no pointer gives no growth", 2, noPointer, 150, 56},
        {"NaN pointer gives no growth", 2, nan, 150, 56},
        {"NaN influence counts as 150", 2, 575, nan, 84},
        {"influence below 1 counts as 1", 2, 500.5, -5, 84},
    };
    for (const GrowthCase& c : cases) {
        const DockLayout::Frames frames = singleTile(c.magnification, c.pointerX, c.influence);
        ASSERT_EQ(frames.size(), 1u) << c.name;
        EXPECT_NEAR(frames[0].width(), c.expectedSize, tolerance) << c.name;
        EXPECT_NEAR(frames[0].midX(), 500, tolerance) << c.name;
        EXPECT_NEAR(frames[0].minY(), 27.52, tolerance) << c.name << ": tiles grow upward only";
    }
}

TEST(DockLayoutTest, DistancesAreMeasuredToRestingCentres) {
    const DockLayout::Frames resting = restingRow();
    const DockLayout::Frames grown =
        DockLayout::frames(10, 1000, 56, 2, resting[3].midX(), 150, std::nullopt, noSeparator);
    ASSERT_EQ(grown.size(), 10u);
    for (std::size_t i = 0; i < grown.size(); ++i) {
        // Uses the resting row: growing pushes the tiles aside, and distances to their new centres
        // would give other sizes.
        const double distance = std::abs(resting[3].midX() - resting[i].midX());
        // Past 150 pt the cosine climbs again, so without the cut-off tile 8, about 305 pt away,
        // would grow almost to full size.
        const double expected =
            distance < 150 ? 56 * (1 + (std::cos(std::numbers::pi * distance / 150) + 1) / 2) : 56;
        EXPECT_NEAR(grown[i].width(), expected, 1e-6) << i;
        EXPECT_NEAR(grown[i].minY(), 27.52, tolerance) << i;
    }
    EXPECT_NEAR((grown.front().minX() + grown.back().maxX()) / 2, 500, tolerance) << "grown row is centred";
}

TEST(DockLayoutTest, LongMagnifiedRowIsShrunkToFitWithItsOverhang) {
    const double available = 1000;
    // Asking for all 1000 pt gives a resting row that already fills the usable 984, so the
    // magnified row cannot fit without shrinking.
    const DockLayout::Frames resting =
        DockLayout::frames(30, available, 56, 1, noPointer, 150, available, noSeparator);
    const DockLayout::Frames grown =
        DockLayout::frames(30, available, 56, 2, available / 2, 150, available, noSeparator);
    ASSERT_EQ(grown.size(), 30u);
    const double restingSize = resting[0].width();
    // Taken from the resting size, not the shrunk one. The row with this overhang on both sides
    // ends 8 pt from the view's edges.
    const double overhang = DockLayout::edgeFactor * restingSize;
    EXPECT_NEAR(grown.front().minX() - overhang, 8, 1e-6);
    EXPECT_NEAR(grown.back().maxX() + overhang, available - 8, 1e-6);
    // Tile 0 is well over 150 pt from the pointer and does not grow, so its smaller size can only
    // come from the fitting.
    EXPECT_LT(grown[0].width(), restingSize) << "the whole row shrinks by the fit factor";
    EXPECT_NEAR(grown[0].minY(), resting[0].minY(), tolerance) << "bottom stays at the resting icon bottom";
}

TEST(DockLayoutTest, MetricsOfEmptyFramesAreZero) {
    EXPECT_EQ(DockLayout::metrics({}), DockLayout::Metrics{});
    EXPECT_EQ(DockLayout::restingContentHeight({}, 2), 0);
    EXPECT_EQ(DockLayout::shelfFrame({}), Rect());
}

TEST(DockLayoutTest, MetricsRecoverTheRestingSizeFromMagnifiedFrames) {
    for (const double magnification : {1.0, 2.0}) {
        const DockLayout::Frames frames =
            DockLayout::frames(10, 1000, 56, magnification, 400, 150, std::nullopt, 5);
        const DockLayout::Metrics m = DockLayout::metrics(frames);
        // Found from the bottom, which magnification leaves alone: (27.52 - 4) / 0.42 = 56. The
        // tiny tile below shows the same, as its bottom of 4 gives size 0 in spite of its width of
        // 1.
        EXPECT_NEAR(m.iconSize, 56, tolerance) << magnification;
        EXPECT_NEAR(m.iconBottom, 27.52, tolerance);
        EXPECT_EQ(m.shelfBottom, 5);
        EXPECT_NEAR(m.shelfTop, 54.4, tolerance);
        EXPECT_NEAR(m.edgeInset, 16.8, tolerance);
        EXPECT_NEAR(m.spacing, 5.04, tolerance);
        EXPECT_NEAR(m.separatorWidth, 20.16, tolerance);
    }
    const DockLayout::Metrics tiny = DockLayout::metrics({Rect(0, 4, 1, 1)});
    EXPECT_EQ(tiny.iconSize, 0);
    EXPECT_EQ(tiny.separatorWidth, 8) << "the separator keeps its floor";
}

TEST(DockLayoutTest, RestingContentHeightRoundsUpToDevicePixels) {
    const DockLayout::Frames frames = restingRow();
    // The content is 27.52 + 56 = 83.52 pt high. At scale 3 that is 250.56 device pixels, rounded
    // up to 251 and divided by 3 again. Scales that are zero, negative or not finite still give
    // 84, as scale 1 does.
    const struct {
        double scale;
        double expected;
    } cases[] = {{2, 84}, {1, 84}, {3, 251.0 / 3}, {0, 84}, {-1, 84}, {nan, 84}, {inf, 84}};
    for (const auto& c : cases) {
        EXPECT_NEAR(DockLayout::restingContentHeight(frames, c.scale), c.expected, tolerance) << c.scale;
    }
    EXPECT_EQ(DockLayout::restingContentHeight({Rect(0, nan, 56, 56)}, 2), 0);
    EXPECT_EQ(DockLayout::restingContentHeight({Rect(0, inf, 56, 56)}, 2), 0);
}

TEST(DockLayoutTest, ShelfFollowsTheOuterTiles) {
    const Rect resting = DockLayout::shelfFrame(restingRow());
    EXPECT_NEAR(resting.minX(), 197.32 - 16.8, tolerance);
    EXPECT_EQ(resting.minY(), 5);
    EXPECT_NEAR(resting.width(), 638.96, tolerance) << "the resting shelf is the preferred width";
    EXPECT_NEAR(resting.height(), 49.4, tolerance);

    const DockLayout::Frames grown = DockLayout::frames(10, 1000, 56, 2, 200, 150, std::nullopt, noSeparator);
    const Rect shelf = DockLayout::shelfFrame(grown);
    // The shelf's ends follow the grown tiles, but the inset stays at 16.8 pt, which is 0.3 of the
    // resting 56 and not of a magnified size.
    EXPECT_NEAR(shelf.minX(), grown.front().minX() - 16.8, tolerance);
    EXPECT_NEAR(shelf.maxX(), grown.back().maxX() + 16.8, tolerance);
    EXPECT_LT(shelf.minX(), resting.minX());
}

TEST(DockLayoutTest, HideDistance) {
    EXPECT_NEAR(DockLayout::hideDistance({}, 2), 24, tolerance);
    // Adds up the icon bottom, a fully magnified tile of 2 * 56 and 20 pt more. A NaN
    // magnification counts as 1, and a dock without tiles still gets 24.
    EXPECT_NEAR(DockLayout::hideDistance(restingRow(), 2), 27.52 + 112 + 20, tolerance);
    EXPECT_NEAR(DockLayout::hideDistance(restingRow(), nan), 27.52 + 56 + 20, tolerance);
}

} // namespace
} // namespace pilvo
