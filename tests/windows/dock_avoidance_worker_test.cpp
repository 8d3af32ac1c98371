/*
 * Runs a DockAvoidanceWorker against simulated windows on virtual time and checks the frames it
 * leaves and the accessibility calls the desktop journals. A test first adds its windows and
 * scripts how they misbehave; start() then turns the permit on, configures the worker and lets a
 * pass run. Later changes come in through notifyAndPass() or direct edits of the simulated
 * windows. Journal counts add up from the start of a test unless clearJournal() is called, so an
 * expected count includes the first pass.
 */
#include "simulated_desktop_test.h"
#include "windows/dock_avoidance_worker.h"

#include <functional>

namespace pilvo {
namespace {

using Kind = AccessibilityCall::Kind;

// The usable area ends at 25 + 795 = 820, so the band to keep clear runs from 820 to 900.
const DockAvoidanceRegion display{1, {0, 0, 1440, 900}, {0, 25, 1440, 795}};
// Ends at 300 + 600 = 900, 80 points into the band; moving it up by those 80 points gives
// clearOfBand at y 220.
const Rect inBand{100, 300, 800, 600};
const Rect clearOfBand{100, 220, 800, 600};

class DockAvoidanceWorkerTest : public SimulatedDesktopTest {
protected:
    // The script edits the window before it joins the desktop, so the worker's first read already
    // meets the changed attributes.
    AccessibilityElement addWindow(const Rect& frame,
                                   const std::function<void(SimulatedWindow&)>& script = {}) {
        SimulatedWindow window = SimulatedWindow::at(frame);
        if (script) {
            script(window);
        }
        return desktop->addWindow(editor, window);
    }

    // The permit has to be on before the queued work runs, because the worker does not write while
    // it is off. Calling this again reactivates a worker that was configured inactive.
    void start() {
        permit->setActive(true);
        worker->configure({display}, {editor}, true, true);
        pass();
    }

    /// Lets the queued work run and the debounced pass that follows.
    void pass() {
        // The first step leaves the clock where it is and runs what is already due; the second
        // moves it 0.1 s on, far enough for the delayed pass.
        step();
        step(0.1);
    }

    void notifyAndPass(const AccessibilityElement& element,
                       const QString& notification = AccessibilityName::moved) {
        desktop->notify(element, notification);
        pass();
    }

    Rect frameOf(const AccessibilityElement& element) { return desktop->window(element).frame; }

    pid_t editor = desktop->addApplication("Editor");
    std::shared_ptr<DockAvoidancePermit> permit = std::make_shared<DockAvoidancePermit>();
    std::unique_ptr<WorkQueue> queue = time.makeQueue("com.quorvalen.Pilvo.window-avoidance");
    // Initialised from the permit and the queue, so it must be declared after both.
    std::shared_ptr<DockAvoidanceWorker> worker = DockAvoidanceWorker::create(permit, services(), *queue);
};

TEST_F(DockAvoidanceWorkerTest, OnlyStandardVisibleWindowsAreCorrected) {
    struct Case {
        const char* name;
        Rect frame;
        std::function<void(SimulatedWindow&)> script;
        Rect expected;
    };
    // The taller window is 850 points high and cannot fit the 795 usable points by moving, so it
    // keeps its top at 100 and is cut to 820 - 100 = 720. The last window also reaches below 820,
    // but it matches the display to within half a point and is left alone.
    const std::vector<Case> cases{
        {"standard window in the band moves up", inBand, {}, clearOfBand},
        {"taller window shrinks from below", {100, 100, 800, 850}, {}, {100, 100, 800, 720}},
        {"dialog", inBand, [](SimulatedWindow& w) { w.subrole = AccessibilityName::subroleDialog; }, inBand},
        {"sheet", inBand, [](SimulatedWindow& w) { w.role = "AXSheet"; }, inBand},
        {"modal", inBand, [](SimulatedWindow& w) { w.modal = true; }, inBand},
        {"full screen", inBand, [](SimulatedWindow& w) { w.fullScreen = true; }, inBand},
        {"minimised", inBand, [](SimulatedWindow& w) { w.minimized = true; }, inBand},
        {"off screen", inBand, [](SimulatedWindow& w) { w.onScreen = false; }, inBand},
        {"unreadable subrole", inBand,
         [](SimulatedWindow& w) {
             // A subrole that cannot be read is not taken for a standard one, so the window stays
             // where it is.
             w.readErrors[AccessibilityName::subrole] = AccessibilityError::cannotComplete;
         },
         inBand},
        {"display-filling window", {0.5, 0, 1440, 900.5}, {}, {0.5, 0, 1440, 900.5}},
    };
    std::vector<AccessibilityElement> windows;
    for (const Case& testCase : cases) {
        windows.push_back(addWindow(testCase.frame, testCase.script));
    }
    start();
    for (std::size_t index = 0; index < cases.size(); ++index) {
        EXPECT_EQ(frameOf(windows[index]), cases[index].expected) << cases[index].name;
    }
}

TEST_F(DockAvoidanceWorkerTest, SizeIsWrittenBeforePosition) {
    // The height of 900 exceeds the usable 795 and the top at 10 lies above 25, so this correction
    // needs both writes and their order shows in the journal.
    addWindow({100, 10, 800, 900});
    start();
    std::vector<QString> writes;
    for (const AccessibilityCall& call : desktop->journal()) {
        if (call.kind == Kind::write) {
            writes.push_back(call.name);
        }
    }
    EXPECT_EQ(writes, (std::vector<QString>{AccessibilityName::size, AccessibilityName::position}));
}

TEST_F(DockAvoidanceWorkerTest, TenNotificationsMakeOnePass) {
    const auto window = addWindow(clearOfBand);
    start();
    desktop->clearJournal();
    // Five moves of the window and five new-window notices of the application are posted before
    // the next step delivers them.
    for (int index = 0; index < 10; ++index) {
        desktop->notify(index % 2 == 0 ? window : AccessibilityElement::application(editor),
                        index % 2 == 0 ? AccessibilityName::moved : AccessibilityName::windowCreated);
    }
    pass();
    // A second pass left waiting by the burst would run within this extra second and raise the
    // count.
    step(1);
    EXPECT_EQ(count(Kind::read, AccessibilityName::windows), 1u);
}

TEST_F(DockAvoidanceWorkerTest, RejectedWindowRestsForFourSecondsOfUptime) {
    const auto stubborn =
        addWindow(inBand, [](SimulatedWindow& w) { w.writes = SimulatedWindow::Writes::revert; });
    start();
    ASSERT_EQ(count(Kind::write, AccessibilityName::position), 1u);

    // The cool-down follows the monotonic clock, so setting the date back changes nothing.
    time.setWallClockOffset(-3600);
    // The first write happens by 0.1 s. The pass after this step runs by 3.7 s, less than four
    // seconds later, and is refused; the one after the next half second starts no sooner than 4.2
    // s and may write again.
    step(3.5);
    notifyAndPass(stubborn);
    EXPECT_EQ(count(Kind::write, AccessibilityName::position), 1u);

    step(0.5);
    notifyAndPass(stubborn);
    EXPECT_EQ(count(Kind::write, AccessibilityName::position), 2u);
}

TEST_F(DockAvoidanceWorkerTest, WindowThatMovedSinceItsCooldownIsTriedAgain) {
    const auto stubborn =
        addWindow(inBand, [](SimulatedWindow& w) { w.writes = SimulatedWindow::Writes::ignore; });
    start();
    // Two points are enough for the frame to differ from the one the cool-down was recorded for.
    // Barely 0.2 s pass in this test, so the second write cannot come from the cool-down running
    // out.
    desktop->window(stubborn).frame = inBand.offsetBy(0, 2);
    notifyAndPass(stubborn);
    EXPECT_EQ(count(Kind::write, AccessibilityName::position), 2u);
}

TEST_F(DockAvoidanceWorkerTest, ClampedWriteCountsAsRejected) {
    const auto clamped = addWindow({100, 10, 800, 900}, [](SimulatedWindow& w) {
        // The worker asks for a height of 795 but the window stops at 850. It still gets its new
        // top at 25 and ends at 875, inside the band, and the passes of the next 1.2 s do not
        // write its size again.
        w.minimumSize = Size{800, 850};
    });
    start();
    EXPECT_EQ(frameOf(clamped), Rect(100, 25, 800, 850));
    notifyAndPass(clamped);
    step(1);
    notifyAndPass(clamped);
    EXPECT_EQ(count(Kind::write, AccessibilityName::size), 1u);
}

TEST_F(DockAvoidanceWorkerTest, OnlyTheFirst64WindowsOfAnApplicationAreExamined) {
    for (int index = 0; index < 70; ++index) {
        addWindow(inBand);
    }
    start();
    // These windows fit without resizing, so one position write stands for one corrected window
    // and six of the 70 are left over.
    EXPECT_EQ(count(Kind::write, AccessibilityName::position), 64u);
}

TEST_F(DockAvoidanceWorkerTest, WindowWhosePositionCannotBeSetIsSkippedWithoutCooldown) {
    const auto fixed =
        addWindow(inBand, [](SimulatedWindow& w) { w.unsettable.insert(AccessibilityName::position); });
    start();
    notifyAndPass(fixed);
    // One query per pass: a window resting in a cool-down would have been passed over in the
    // second pass before this question was asked.
    EXPECT_EQ(count(Kind::settable, AccessibilityName::position), 2u);
    EXPECT_EQ(count(Kind::write), 0u);
}

TEST_F(DockAvoidanceWorkerTest, HeldLeftButtonPostponesThePassUntilRelease) {
    const auto window = addWindow(inBand);
    desktop->setLeftButtonDown(true);
    start();
    step(0.1);
    step(0.1);
    EXPECT_EQ(count(Kind::read, AccessibilityName::windows), 0u);
    // The postponed pass asks for the button state again by itself, without reading the window
    // list meanwhile.
    EXPECT_GE(count(Kind::mouse), 3u);
    desktop->setLeftButtonDown(false);
    // No notification is sent after the release; the waiting pass picks the window up by its own
    // retry.
    step(0.1);
    EXPECT_EQ(frameOf(window), clearOfBand);
}

TEST_F(DockAvoidanceWorkerTest, PermitTurningOffBetweenWritesStopsThePositionWrite) {
    const auto window = addWindow({100, 10, 800, 900}, [this](SimulatedWindow& w) {
        // Runs between the size write and the position write, so the worker has to consult the
        // permit again before the second one. The new size stays, the old origin too.
        w.afterWrite = [this](const QString&) { permit->setActive(false); };
    });
    start();
    EXPECT_EQ(count(Kind::write, AccessibilityName::size), 1u);
    EXPECT_EQ(count(Kind::write, AccessibilityName::position), 0u);
    EXPECT_EQ(frameOf(window).origin, Point(100, 10));
}

TEST_F(DockAvoidanceWorkerTest, WindowNumbersDecideVisibilityWhenTheHostHasThem) {
    for (const bool numbers : {true, false}) {
        SimulatedDesktopTest::desktop->setWindowNumbers(numbers);
        // Created after the switch so that it meets the host's setting from its first moment; the
        // fixture's own worker stays unconfigured in this test.
        auto desktopWorker = DockAvoidanceWorker::create(permit, services(), *queue);
        const auto shown = addWindow(inBand);
        const auto hidden = addWindow(inBand, [](SimulatedWindow& w) { w.onScreen = false; });
        permit->setActive(true);
        desktopWorker->configure({display}, {editor}, true, true);
        pass();
        EXPECT_EQ(frameOf(shown), clearOfBand) << numbers;
        // Without numbers the hidden window matches the shown one's row by its frame.
        EXPECT_EQ(frameOf(hidden), numbers ? inBand : clearOfBand) << numbers;
        // The next round compares windows by frame, so this round's pair, which has the same
        // frames, must be gone by then.
        desktop->closeWindow(shown);
        desktop->closeWindow(hidden);
    }
}

TEST_F(DockAvoidanceWorkerTest, FallbackExaminesApplicationsWithoutWorkingNotificationsEverySecond) {
    const pid_t partial = desktop->addApplication("Partial");
    desktop->application(partial).unsupportedNotifications.insert(AccessibilityName::windowCreated);
    const pid_t silent = desktop->addApplication("Silent");
    desktop->application(silent).refusesObservers = true;
    addWindow(clearOfBand);
    desktop->addWindow(partial, SimulatedWindow::at(clearOfBand));
    desktop->addWindow(silent, SimulatedWindow::at(clearOfBand));
    permit->setActive(true);
    // With false as the last argument the worker sets up its observers but runs no first pass,
    // which is why the editor's count can stay at zero below.
    worker->configure({display}, {editor, partial, silent}, true, false);
    step();
    for (int second = 0; second < 2; ++second) {
        worker->fallback(std::nullopt);
        pass();
    }
    EXPECT_EQ(count(Kind::read, AccessibilityName::windows, editor), 0u);
    EXPECT_EQ(count(Kind::read, AccessibilityName::windows, partial), 2u);
    EXPECT_EQ(count(Kind::read, AccessibilityName::windows, silent), 2u);
    // One attempt when configured and one more in each of the two fallback rounds: a refused
    // observer is requested again.
    EXPECT_EQ(count(Kind::observer, {}, silent), 3u);
    // An application named in the call is examined even though its notifications work.
    worker->fallback(editor);
    pass();
    EXPECT_EQ(count(Kind::read, AccessibilityName::windows, editor), 1u);
}

TEST_F(DockAvoidanceWorkerTest, GoingInactiveDropsObserversAndCooldowns) {
    const auto stubborn =
        addWindow(inBand, [](SimulatedWindow& w) { w.writes = SimulatedWindow::Writes::ignore; });
    start();
    // The permit stays on, so it is the inactive configuration alone that silences the
    // notification below.
    worker->configure({display}, {editor}, false, false);
    step();
    notifyAndPass(stubborn);
    EXPECT_EQ(count(Kind::read, AccessibilityName::windows), 1u);

    // About 0.3 s after the first write, well inside four seconds, so a second write shows that
    // the cool-down was forgotten.
    start();
    EXPECT_EQ(count(Kind::write, AccessibilityName::position), 2u);
}

} // namespace
} // namespace pilvo
