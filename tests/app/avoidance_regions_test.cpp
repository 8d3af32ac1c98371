/*
 * Checks how avoidanceRegions turns screens and a dock lookup into the part of each display that
 * windows may use. A table covers one screen per row, with an absent expectation meaning that no
 * region comes back. Two further tests cover the conversion to pixels on a scaled screen, and the
 * order of the regions with a lookup that depends on the display's id.
 */
#include "app/avoidance_regions.h"

#include <gtest/gtest.h>
#include <limits>

namespace pilvo {
namespace {

// Leaves the backing scale at its default; the scaled test sets it afterwards.
ScreenInfo screen(std::uint32_t id, Rect frame, Rect visible) {
    ScreenInfo info;
    info.displayID = id;
    info.frame = frame;
    info.visibleFrame = visible;
    return info;
}

TEST(AvoidanceRegionsTest, BandsFollowTheDocksAndTheSystemsReserves) {
    const Rect left(0, 0, 1920, 1080);
    const Rect right(1920, 0, 1920, 1080);
    struct Case {
        const char* name;
        ScreenInfo screen;
        std::optional<DisplayDock> dock;
        std::optional<Rect> usable;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the first row the dock's top edge is at 1080 - 80 = 1000 and the menu bar ends at 25,
    // which leaves a height of 975. In the second the system's reserve already ends at 900, above
    // 1000, so it decides. In the row without a dock the visible frame is only 1000 high, yet the
    // whole screen is expected: the system's reserve counts only beside a dock.
    const Case cases[] = {
        {"a dock's height is kept clear below the menu bar", screen(1, left, Rect(0, 25, 1920, 1055)),
         DisplayDock{80, false}, Rect(0, 25, 1920, 975)},
        {"a larger system reserve wins", screen(1, left, Rect(0, 0, 1920, 900)), DisplayDock{80, false},
         Rect(0, 0, 1920, 900)},
        {"a dock taller than the display leaves nothing", screen(1, left, left), DisplayDock{5000, false},
         Rect(0, 0, 1920, 0)},
        {"a height that is not a number counts as none", screen(1, left, left), DisplayDock{nan, false},
         left},
        {"a screen without a dock keeps all of it", screen(2, right, Rect(1920, 25, 1920, 1000)),
         std::nullopt, right},
        {"a display in full screen has no band", screen(1, left, left), DisplayDock{80, true}, std::nullopt},
        {"a display without a number has no band", screen(0, left, left), DisplayDock{80, false},
         std::nullopt},
        {"an empty display has no band", screen(3, Rect(0, 0, 0, 1080), left), DisplayDock{80, false},
         std::nullopt},
    };
    for (const Case& c : cases) {
        // The lookup ignores the id it is asked for, since each row has a single screen.
        const auto regions = avoidanceRegions({c.screen}, [&](std::uint32_t) { return c.dock; });
        // Has to stop the test on a mismatch, because the checks below index the first region.
        ASSERT_EQ(regions.size(), c.usable ? 1u : 0u) << c.name;
        if (c.usable) {
            EXPECT_EQ(regions[0].usableFrame, *c.usable) << c.name;
            EXPECT_EQ(regions[0].screenFrame, c.screen.frame) << c.name;
            EXPECT_EQ(regions[0].displayID, c.screen.displayID) << c.name;
        }
    }
}

TEST(AvoidanceRegionsTest, BandsOfAScaledScreenAreInTheWindowServersPixels) {
    // A 1920 × 1080 monitor right of another, at scale 2: the toolkit keeps its top left and halves
    // its size.
    ScreenInfo scaled = screen(4, Rect(1920, 0, 960, 540), Rect(1920, 0, 960, 540));
    // Only the size is multiplied: 960 × 540 becomes 1920 × 1080 while the origin stays at 1920.
    scaled.backingScale = 2;
    const auto regions = avoidanceRegions({scaled}, [](std::uint32_t) {
        return std::optional(DisplayDock{80, false});
    });
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].screenFrame, Rect(1920, 0, 1920, 1080));
    // The dock's height is scaled as well: 80 × 2 = 160, and 1080 - 160 = 920.
    EXPECT_EQ(regions[0].usableFrame, Rect(1920, 0, 1920, 920));
}

TEST(AvoidanceRegionsTest, RegionsComeInScreenOrder) {
    const auto regions =
        avoidanceRegions({screen(7, Rect(0, 0, 100, 100), Rect(0, 0, 100, 100)),
                          screen(3, Rect(100, 0, 100, 100), Rect(100, 0, 100, 100))},
                         [](std::uint32_t id) {
                             // Only display 3 has a dock. Display 7 still gets a region, and comes
                             // first because it was passed first, not because of its number.
                             return id == 3 ? std::optional(DisplayDock{10, false}) : std::nullopt;
                         });
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].displayID, 7u);
    // A dock of 10 leaves 100 - 10 = 90.
    EXPECT_EQ(regions[1].usableFrame, Rect(100, 0, 100, 90));
}

} // namespace
} // namespace pilvo
