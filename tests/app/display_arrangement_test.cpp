/*
 * Checks which differences between two lists of screens make them a different display arrangement.
 * Each row compares a changed copy of a two-display baseline with the baseline itself, and only a
 * smaller visible frame may pass as the same.
 */
#include "app/display_arrangement.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

// The UUID is derived from the id, "display-3" for 3, so a replaced display differs in both. The
// visible frame starts out equal to the full frame, with nothing reserved.
ScreenInfo display(std::uint32_t id, Rect frame) {
    ScreenInfo info;
    info.displayID = id;
    info.displayUUID = QStringLiteral("display-%1").arg(id);
    info.frame = frame;
    info.visibleFrame = frame;
    return info;
}

TEST(DisplayArrangementTest, OnlyWhatPanelsReserveMayChange) {
    const std::vector<ScreenInfo> built = {display(1, Rect(0, 0, 1920, 1080)),
                                           display(2, Rect(1920, 0, 1920, 1080))};
    // Works on a copy, so each row differs from the baseline by its own change alone and the rows
    // do not affect one another.
    const auto changed = [&](auto change) {
        std::vector<ScreenInfo> now = built;
        change(now);
        return now;
    };
    struct Case {
        const char* name;
        std::vector<ScreenInfo> now;
        bool same;
    };
    const Case cases[] = {
        {"nothing changed", built, true},
        {"a reserved band shrinks a visible frame",
         changed([](auto& now) { now[0].visibleFrame = Rect(0, 0, 1920, 980); }), true},
        {"a display moved", changed([](auto& now) { now[1].frame = Rect(1920, 100, 1920, 1080); }), false},
        {"a display's scale changed", changed([](auto& now) { now[0].backingScale = 2; }), false},
        {"a display's rate changed", changed([](auto& now) { now[1].refreshRate = 144; }), false},
        {"another display took a place", changed([](auto& now) { now[1] = display(3, now[1].frame); }),
         false},
        {"the displays swapped order", changed([](auto& now) { std::swap(now[0], now[1]); }), false},
        {"a display left", changed([](auto& now) { now.pop_back(); }), false},
        {"a display joined", changed([](auto& now) { now.push_back(display(3, Rect(3840, 0, 800, 600))); }),
         false},
    };
    // The baseline is the second argument in each row, so the joined display shows as a longer
    // first list and the one that left as a shorter one.
    for (const Case& row : cases) {
        EXPECT_EQ(sameDisplayArrangement(row.now, built), row.same) << row.name;
    }
}

} // namespace
} // namespace pilvo
