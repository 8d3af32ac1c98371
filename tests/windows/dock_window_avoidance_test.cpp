/*
 * Drives a DockWindowAvoidance through update(), poll(), stop() and workspace events, and tells
 * from the reads of an application's window list whether a pass ran. Calls on the object take
 * effect on the permit at once, while the scanning is queued and needs passes() to run. The counts
 * are running totals, so the same number twice means that nothing was scanned in between.
 */
#include "simulated_desktop_test.h"
#include "windows/dock_window_avoidance.h"

#include <functional>

namespace pilvo {
namespace {

using Kind = AccessibilityCall::Kind;

const DockAvoidanceRegion display{1, {0, 0, 1440, 900}, {0, 25, 1440, 795}};

class DockWindowAvoidanceTest : public SimulatedDesktopTest {
protected:
    DockWindowAvoidanceTest() {
        // Ends at 220 + 600 = 820, exactly where the band begins, so a pass reads this window but
        // has nothing to correct.
        desktop->addWindow(editor, SimulatedWindow::at({100, 220, 800, 600}));
        avoidance.onPermissionChange = [this] { ++permissionChanges; };
    }

    /// Runs the queued work and the pass it schedules; answers the passes over the editor.
    std::size_t passes() {
        step();
        step(0.1);
        return count(Kind::read, AccessibilityName::windows, editor);
    }

    pid_t editor = desktop->addApplication("Editor");
    DockWindowAvoidance avoidance{services()};
    int permissionChanges = 0;
};

TEST_F(DockWindowAvoidanceTest, ReconcilesOnlyWhenRegionsOrTheFlagChange) {
    avoidance.update({display}, true);
    EXPECT_TRUE(avoidance.permit().isActive());
    EXPECT_EQ(passes(), 1u);
    avoidance.update({display}, true);
    EXPECT_EQ(passes(), 1u);
    avoidance.update({display}, false);
    EXPECT_FALSE(avoidance.permit().isActive());
    // Off and on again without a step in between still counts as a change and brings one new pass,
    // although the regions are the same as before.
    avoidance.update({display}, true);
    EXPECT_EQ(passes(), 2u);
    // The frames are equal and just the display's number differs, which is enough to make the
    // region a new one.
    avoidance.update({DockAvoidanceRegion{2, display.screenFrame, display.usableFrame}}, true);
    EXPECT_EQ(passes(), 3u);
}

TEST_F(DockWindowAvoidanceTest, WithoutRegionsThePermitStaysOff) {
    // The flag alone does not turn the permit on; there must be a region to keep clear.
    avoidance.update({}, true);
    EXPECT_FALSE(avoidance.permit().isActive());
    EXPECT_EQ(passes(), 0u);
}

TEST_F(DockWindowAvoidanceTest, OnlyRegularApplicationsOtherThanThisOneAreTracked) {
    const pid_t agent = desktop->addApplication("Agent", ActivationPolicy::accessory);
    desktop->addWindow(agent, SimulatedWindow::at({0, 0, 10, 10}));
    avoidance.update({display}, true);
    passes();
    EXPECT_EQ(count(Kind::observer, {}, editor), 1u);
    // An accessory application is not even asked for an observer, although it has a window.
    EXPECT_EQ(count(Kind::observer, {}, agent), 0u);
}

TEST_F(DockWindowAvoidanceTest, RevokedPermissionIsNoticedByThePollAndTurnsAvoidanceOff) {
    avoidance.update({display}, true);
    passes();
    desktop->setTrusted(false);
    avoidance.poll();
    EXPECT_EQ(permissionChanges, 1);
    EXPECT_FALSE(avoidance.permit().isActive());
    // Lets the worker take in the inactive state first, so that the notification below meets a
    // worker that has stopped listening.
    step();
    desktop->notify(AccessibilityElement::application(editor), AccessibilityName::windowCreated);
    EXPECT_EQ(passes(), 1u);

    desktop->setTrusted(true);
    // No update() is needed after trust returns: the regions and the flag given earlier are still
    // in force, and the poll itself starts the new pass.
    avoidance.poll();
    EXPECT_EQ(permissionChanges, 2);
    EXPECT_EQ(passes(), 2u);
}

TEST_F(DockWindowAvoidanceTest, WhereTrustChangesAreReportedThePollRunsOnlyWhileApplicationsAreTracked) {
    EXPECT_TRUE(avoidance.isPolling()) << "without reports, always";
    desktop->reportTrustChanges();
    // Built after the desktop began to report trust changes, unlike the fixture's object, which
    // was built before and polls even while inactive.
    DockWindowAvoidance reported{services()};
    int changes = 0;
    reported.onPermissionChange = [&] { ++changes; };
    EXPECT_FALSE(reported.isPolling()) << "inactive";
    reported.update({display}, true);
    EXPECT_TRUE(reported.isPolling()) << "active, with the editor to track";
    desktop->quit(editor);
    // The tracked applications are looked up again on this event, so quitting has to come before
    // the post.
    workspace->notificationCenter().post(Workspace::didTerminateApplication);
    EXPECT_FALSE(reported.isPolling()) << "active, with nothing to track";

    desktop->setTrusted(false);
    // Neither poll() nor step() was called since the flip, so the report itself must have
    // triggered the callback.
    EXPECT_EQ(changes, 1) << "a reported flip is noticed at once";
    EXPECT_FALSE(reported.permit().isActive());
}

TEST_F(DockWindowAvoidanceTest, PollHandsTheFrontmostApplicationToTheWorker) {
    avoidance.update({display}, true);
    passes();
    // The editor's notifications work and nothing else changed, so the second pass can come just
    // from its being frontmost when the poll runs.
    desktop->application(editor).active = true;
    avoidance.poll();
    EXPECT_EQ(passes(), 2u);
}

TEST_F(DockWindowAvoidanceTest, WorkspaceEventsRunAFullReconcile) {
    const std::pair<const char*, std::function<void()>> events[] = {
        {"an application launched",
         [this] { workspace->notificationCenter().post(Workspace::didLaunchApplication); }},
        {"an application ended",
         [this] { workspace->notificationCenter().post(Workspace::didTerminateApplication); }},
        {"an application came forward",
         [this] { workspace->notificationCenter().post(Workspace::didActivateApplication); }},
        {"the user switched spaces", [this] { spaces->switchSpace(); }},
        {"the machine woke", [this] { workspace->notificationCenter().post(Workspace::didWake); }},
    };
    avoidance.update({display}, true);
    passes();
    for (const auto& [name, post] : events) {
        SCOPED_TRACE(name);
        // A new application in each round, so its own count starts at zero and one read proves
        // that this event looked up the running applications afresh.
        const pid_t viewer = desktop->addApplication(name);
        desktop->addWindow(viewer, SimulatedWindow::at({0, 0, 10, 10}));
        post();
        passes();
        EXPECT_EQ(count(Kind::read, AccessibilityName::windows, viewer), 1u)
            << "the new application is scanned";
    }
}

TEST_F(DockWindowAvoidanceTest, AfterStopNothingChangesAnything) {
    avoidance.update({display}, true);
    passes();
    // What follows repeats triggers that caused a pass or a permission callback in the tests
    // above; the totals must stay at those from before the stop.
    avoidance.stop();
    EXPECT_FALSE(avoidance.permit().isActive());
    avoidance.update({display}, false);
    avoidance.update({}, true);
    workspace->notificationCenter().post(Workspace::didWake);
    desktop->application(editor).active = true;
    desktop->setTrusted(false);
    avoidance.poll();
    desktop->notify(AccessibilityElement::application(editor), AccessibilityName::windowCreated);
    EXPECT_EQ(passes(), 1u);
    EXPECT_EQ(permissionChanges, 0);
    EXPECT_FALSE(avoidance.permit().isActive());
}

} // namespace
} // namespace pilvo
