/*
 * Checks how DockFullScreenState decides whether a screen is in full screen, from a set of display
 * UUIDs it gets from the spaces service. The set is kept for a short interval on the injected
 * clock, and invalidate discards it early. Tests set the fake service, move the fake clock and
 * count queries, so no real waiting is involved. Space switches reach callers through an
 * observation they hold.
 */
#include "dock/dock_full_screen_state.h"
#include "support/fake_clock.h"
#include "support/fake_full_screen_spaces.h"
#include "support/fake_screens.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

class FullScreenState : public ::testing::Test {
protected:
    std::shared_ptr<FakeFullScreenSpaces> spaces = std::make_shared<FakeFullScreenSpaces>();
    FakeClock clock;
    // Declared after spaces and clock because it is built from both, and members are initialised
    // in order of declaration.
    DockFullScreenState state{spaces, clock};
    ScreenInfo first = FakeScreens::screen(1, Rect(0, 0, 1280, 800));
    ScreenInfo second = FakeScreens::screen(2, Rect(1280, 0, 1280, 800));
};

TEST_F(FullScreenState, AsksTheWindowSystemAtMostOncePerPollInterval) {
    // Both screens are answered from one query, as the set covers all displays. It is still used
    // at 0.049 and fetched again at 0.05.
    state.contains(first);
    state.contains(second);
    clock.advance(0.049);
    state.contains(first);
    EXPECT_EQ(spaces->queries(), 1);

    clock.advance(0.001);
    state.contains(first);
    EXPECT_EQ(spaces->queries(), 2);

    state.invalidate();
    state.contains(first);
    EXPECT_EQ(spaces->queries(), 3);
}

TEST_F(FullScreenState, AnswersPerDisplayUUIDWithMainStandingForEveryDisplay) {
    ScreenInfo unnumbered = first;
    unnumbered.displayID = 0;
    ScreenInfo withoutUUID = first;
    withoutUUID.displayUUID.clear();
    struct Case {
        const char* name;
        QSet<QString> displays;
        // A reference, so the altered screens above must outlive the table.
        const ScreenInfo& screen;
        bool expected;
    };
    // everyDisplay matches the second screen without naming it, but a screen lacking a display
    // number or UUID is refused even then.
    const std::vector<Case> cases{
        {"the display in full screen", {first.displayUUID}, first, true},
        {"another display", {first.displayUUID}, second, false},
        {"nothing in full screen", {}, first, false},
        {"one shared space set in full screen", {DockFullScreenState::everyDisplay}, second, true},
        {"a screen without a display number", {DockFullScreenState::everyDisplay}, unnumbered, false},
        {"a screen without a UUID", {DockFullScreenState::everyDisplay}, withoutUUID, false},
    };
    for (const Case& row : cases) {
        spaces->setFullScreenDisplays(row.displays);
        // The clock stands still in this loop, so without this the first row's set would answer
        // every row.
        state.invalidate();
        EXPECT_EQ(state.contains(row.screen), row.expected) << row.name;
    }
}

TEST_F(FullScreenState, WithoutTheServiceNoScreenIsEverFullScreen) {
    DockFullScreenState blind(nullptr, clock);
    EXPECT_FALSE(blind.contains(first));
    int calls = 0;
    // Observing without a service still returns an observation that can be held.
    const NotificationCenter::Observation observation = blind.observeActiveSpace([&calls] { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST_F(FullScreenState, ReportsSpaceSwitchesWhileObserved) {
    int calls = 0;
    NotificationCenter::Observation observation = state.observeActiveSpace([&calls] { ++calls; });
    spaces->switchSpace();
    EXPECT_EQ(calls, 1);
    // Resetting the observation ends the reports, so the second switch leaves the count at 1.
    observation.reset();
    spaces->switchSpace();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace pilvo
