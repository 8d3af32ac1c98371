/*
 * Checks how DockSizing turns a dragged dock width into an allowed width, a fraction of the view
 * and a percentage. Expected values come from DockLayout's own width for a given icon size, so the
 * two classes are held to the same geometry.
 */
#include "dock/dock_layout.h"
#include "dock/dock_sizing.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace pilvo {
namespace {

double widthAt(double iconSize, const DockSizing::Row& row) {
    return DockLayout::preferredWidth(row.count, iconSize, row.separatorIndex);
}

TEST(DockSizing, WidthsStayWithinWhatIconSizes16And96GiveAndNeverPass98PercentOfTheView) {
    // The values are the tile count, the separator index and the width of the view.
    const DockSizing::Row wide{8, 5, 2000};
    const DockSizing::Row narrow{8, 5, 100};
    const DockSizing::Row full{60, 50, 1280};
    struct Case {
        const char* name;
        DockSizing::Row row;
        double width;
        double expected;
    };
    // The 98 % cap beats the lower bound as well: in the 100 pt view even 16-pt icons need more
    // than 98 pt, so both extremes of the requested width end at 98.
    const Case cases[] = {
        {"no width gives the width of 16-pt icons", wide, 0, widthAt(16, wide)},
        {"a huge width gives the width of 96-pt icons", wide, 1e9, widthAt(96, wide)},
        {"a width in between is kept", wide, 700, 700},
        {"a view narrower than 16-pt icons need gives 98 % of it for no width", narrow, 0, 98},
        {"a view narrower than 16-pt icons need gives 98 % of it for a huge width", narrow, 1e9, 98},
        {"a dock too full for 96-pt icons is capped at 98 % of the view", full, 1e9, 0.98 * 1280},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(DockSizing::clampWidth(c.width, c.row), c.expected) << c.name;
    }
}

TEST(DockSizing, ActualFractionIsTheDockWidthWithinTheIconSizeFractions) {
    const DockSizing::Row row{8, 5, 2000};
    // 700 / 2000 = 0.35. The next two widths, 1 and 5000, fall outside the icon size bounds and
    // are clamped before the division.
    EXPECT_DOUBLE_EQ(DockSizing::actualWidthFraction(700, row), 0.35);
    EXPECT_DOUBLE_EQ(DockSizing::actualWidthFraction(1, row), widthAt(16, row) / 2000);
    EXPECT_DOUBLE_EQ(DockSizing::actualWidthFraction(5000, row), widthAt(96, row) / 2000);
    const DockSizing::Row narrow{8, 5, 100};
    EXPECT_DOUBLE_EQ(DockSizing::actualWidthFraction(10, narrow), 0.98)
        << "both bounds are 0.98 where even 16-pt icons do not fit";
}

TEST(DockSizing, StoredFractionGivesTheReferenceViewTheIconSizeOfTheDraggedView) {
    const DockSizing::Row second{10, 7, 1440};
    const double dragged = widthAt(58, second);
    EXPECT_NEAR(DockSizing::storedFraction(dragged, second, 1440), dragged / 1440, 1e-12)
        << "on the reference view itself the fraction is the plain one";
    const double stored = DockSizing::storedFraction(dragged, second, 2560);
    // Applying the plain fraction to a 2560 pt view would enlarge the icons by 2560 / 1440, from
    // 58 to about 103 pt. The stored fraction must allow for the reference view's width, so that
    // multiplying by it leads back to 58.
    EXPECT_NEAR(DockLayout::iconSize(second.count, stored * 2560, second.separatorIndex), 58, 1e-9)
        << "a 2560-pt first screen derives 58 pt, not about 103";
}

TEST(DockSizing, PercentagesRoundHalvesAwayFromZeroAndRefuseWhatIsNotANumber) {
    EXPECT_EQ(DockSizing::percentage(0.449), 45);
    EXPECT_EQ(DockSizing::percentage(0.455), 46);
    EXPECT_EQ(DockSizing::percentage(0.456), 46);
    // 0.125 is exact in binary and gives exactly 12.5, so this case really tests a half; rounding
    // to even would give 12.
    EXPECT_EQ(DockSizing::percentage(0.125), 13);
    EXPECT_EQ(DockSizing::percentage(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(DockSizing::percentage(std::numeric_limits<double>::infinity()), std::nullopt);
}

} // namespace
} // namespace pilvo
