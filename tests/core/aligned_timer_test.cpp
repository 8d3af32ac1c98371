/*
 * Runs real timers against the steady clock and checks that they share wakes on whole seconds,
 * stop cleanly and keep a fixed order within one tick. Each test starts its timers, lets waitUntil
 * run the event loop until enough ticks are recorded, and then compares times or order.
 */
#include "core/aligned_timer.h"
#include "support/event_wait.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace pilvo {
namespace {

using namespace std::chrono_literals;

// Uses the steady clock because its whole seconds are the ones the ticks are compared with; these
// need not match the seconds of the wall clock.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TEST(AlignedTimerTest, TimersStartedApartTickTogetherOnWholeSeconds) {
    std::vector<double> first;
    std::vector<double> second;
    AlignedTimer early([&] { first.push_back(steadySeconds()); });
    AlignedTimer late([&] { second.push_back(steadySeconds()); });
    early.start(1s);
    const double started = steadySeconds();
    // The condition never holds, so this just lets 300 ms pass and puts the two starts out of
    // step.
    ASSERT_FALSE(waitUntil([] { return false; }, 300ms));
    late.start(1s);

    // The toolkit may take a few ticks to round a late start onto the whole second.
    constexpr std::size_t ticks = 3;
    ASSERT_TRUE(waitUntil([&] { return first.size() >= ticks && second.size() >= ticks; }));
    const double lateTick = second[ticks - 1];
    // The early timer may have ticked more often, so the ticks are paired by nearest time and not
    // by index.
    const double earlyTick =
        *std::ranges::min_element(first, {}, [&](double tick) { return std::abs(tick - lateTick); });
    EXPECT_NEAR(earlyTick, lateTick, 0.03) << "one wake for both";
    EXPECT_NEAR(lateTick - std::floor(lateTick), 0, 0.25) << "on a whole second";
    // A start at 10.4 may not tick at 11, only 0.6 seconds later; the first whole second at least
    // one period away is 12.
    EXPECT_GE(first.front() - started, 1.0) << "a whole period before the first tick";
}

TEST(AlignedTimerTest, ATimerOfTwoSecondsTicksOnEvenSecondsWithOneOfOneSecond) {
    std::vector<double> often;
    std::vector<double> seldom;
    AlignedTimer everySecond([&] { often.push_back(steadySeconds()); });
    AlignedTimer everyOther([&] { seldom.push_back(steadySeconds()); });
    everySecond.start(1s);
    everyOther.start(2s);
    ASSERT_TRUE(waitUntil([&] { return seldom.size() >= 2; }, 8s));
    const double tick = seldom.back();
    // The remainder is the signed distance to the nearest even second: 7.9 gives -0.1, while an
    // odd second such as 7 gives a distance of 1 and fails.
    EXPECT_NEAR(std::remainder(tick, 2.0), 0, 0.25) << "on an even second";
    EXPECT_NEAR(seldom[1] - seldom[0], 2.0, 0.25);
    const double sameWake =
        *std::ranges::min_element(often, {}, [&](double other) { return std::abs(other - tick); });
    EXPECT_NEAR(sameWake, tick, 0.03) << "one wake for both";
}

TEST(AlignedTimerTest, AStopWhileWaitingForTheWholeSecondEndsTheTicks) {
    int ticks = 0;
    AlignedTimer timer([&] { ++ticks; });
    timer.start(1s);
    EXPECT_TRUE(timer.isActive());
    timer.stop();
    EXPECT_FALSE(timer.isActive());
    // Long enough to pass at least two whole seconds, so a tick left pending by the stop would
    // show.
    EXPECT_FALSE(waitUntil([&] { return ticks > 0; }, 2500ms));
}

TEST(AlignedTimerTest, APreludeRunsBeforeTheOtherActionsOfItsTickAndItsActionAfterThem) {
    std::vector<QString> steps;
    AlignedTimer twoStep([&] { steps.push_back(QStringLiteral("action")); },
                         [&] { steps.push_back(QStringLiteral("prelude")); });
    AlignedTimer plain([&] { steps.push_back(QStringLiteral("plain")); });
    // Started first, yet its action must come last, so the order cannot come from the order of the
    // starts.
    twoStep.start(1s);
    plain.start(1s);
    ASSERT_TRUE(waitUntil([&] { return steps.size() >= 3; }));
    EXPECT_EQ(std::vector(steps.begin(), steps.begin() + 3),
              (std::vector{QStringLiteral("prelude"), QStringLiteral("plain"), QStringLiteral("action")}));
}

TEST(AlignedTimerTest, ATimerThatAnEarlierActionOfItsTickDestroysDoesNotTick) {
    int ticks = 0;
    auto doomed = std::make_unique<AlignedTimer>([&] { ++ticks; });
    bool destroyed = false;
    AlignedTimer destroyer([&] {
        doomed.reset();
        destroyed = true;
    });
    // Started before its victim so that its action runs first in the tick they share. Later ticks
    // reset an already empty pointer, which does nothing.
    destroyer.start(1s);
    doomed->start(1s);
    ASSERT_TRUE(waitUntil([&] { return destroyed; }));
    EXPECT_FALSE(waitUntil([&] { return ticks > 0; }, 1500ms));
}

} // namespace
} // namespace pilvo
