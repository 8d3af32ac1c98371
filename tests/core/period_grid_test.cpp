/*
 * Checks that PeriodGrid puts the next due time on a whole multiple of the period, however early
 * or late the call comes, so delays never add up.
 */
#include "core/period_grid.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

TEST(PeriodGridTest, DueTimesStayOnMultiplesOfThePeriod) {
    struct Case {
        const char* what;
        Ms due;
        Ms now;
        Ms expected;
    };
    // With a 2000 ms period, a call at 3998 still moves past the due time 4000 to 6000, while one
    // at 11001 skips 6000, 8000 and 10000.
    const Case cases[] = {
        {"on time", 4000ms, 4000ms, 6000ms},
        {"a little early", 4000ms, 3998ms, 6000ms},
        {"late within the period", 4000ms, 5500ms, 6000ms},
        {"late past the next one", 4000ms, 6000ms, 8000ms},
        {"late by several periods", 4000ms, 11001ms, 12000ms},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PeriodGrid::next(c.due, Ms(2000ms), c.now), c.expected) << c.what;
    }
    EXPECT_EQ(PeriodGrid::firstAfter(Ms(5999ms), Ms(3000ms)), 6000ms);
    EXPECT_EQ(PeriodGrid::firstAfter(Ms(6000ms), Ms(3000ms)), 9000ms) << "strictly after";
}

} // namespace
} // namespace pilvo
