/*
 * Exercises WindowManager on the simulated desktop: scanning for minimised windows, listing one
 * application's windows, and focusing or minimising a given one. A scan reads on a queue and
 * answers on the main thread, so it needs step() to finish, while focus() and minimize() have
 * their result as soon as they return. Failures show up twice, in lastError() and as a
 * notification, and the fixture collects the latter in order.
 */
#include "core/integration_error.h"
#include "core/notification_center.h"
#include "simulated_desktop_test.h"
#include "windows/window_manager.h"

namespace pilvo {
namespace {

using Kind = AccessibilityCall::Kind;

class WindowManagerTest : public SimulatedDesktopTest {
protected:
    WindowManagerTest() {
        // The default center is shared by the whole process, so the observation is kept in a
        // member for as long as the test needs it.
        errorObservation = NotificationCenter::defaultCenter().observe(
            integrationErrorNotification, [this](const Notification& notification) {
                posted.append(notification.userInfo.value("message").toString());
            });
    }

    AccessibilityElement minimizedWindow(pid_t pid, std::optional<QString> title = QStringLiteral("Report")) {
        SimulatedWindow window;
        window.frame = {0, 0, 400, 300};
        window.minimized = true;
        window.title = std::move(title);
        return desktop->addWindow(pid, window);
    }

    /// Runs one scan to its end; none when no callback came.
    std::optional<std::vector<DockWindow>> scan(WindowManager& target) {
        // Stays none if the callback does not come, which tells a dropped scan from one that found
        // no windows.
        std::optional<std::vector<DockWindow>> result;
        target.scan([&](std::vector<DockWindow> windows) { result = std::move(windows); });
        step();
        return result;
    }

    // Built by hand rather than by a scan, so a test can let the record's minimised flag disagree
    // with the window, or keep a record of a window that has gone.
    DockWindow record(const AccessibilityElement& element, bool isMinimized) {
        return {DockWindow::identifier(element), "Report", element.pid, element, "Editor", isMinimized};
    }

    WindowManager manager{services()};
    pid_t editor = desktop->addApplication("Editor");
    NotificationCenter::Observation errorObservation;
    QStringList posted;
};

TEST_F(WindowManagerTest, ScanListsTheMinimisedWindowsOfRegularApplicationsInOrder) {
    const pid_t viewer = desktop->addApplication("Viewer");
    const pid_t agent = desktop->addApplication("Agent", ActivationPolicy::accessory);
    const auto first = minimizedWindow(editor);
    // Neither this open window nor the agent's minimised one may appear, which leaves two of the
    // four.
    desktop->addWindow(editor, SimulatedWindow::at({0, 0, 400, 300}));
    const auto second = minimizedWindow(viewer, QStringLiteral("Photo"));
    minimizedWindow(agent);

    const auto windows = scan(manager);

    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->size(), 2u);
    EXPECT_EQ((*windows)[0].id, QString("%1:%2").arg(editor).arg(first.identifier));
    EXPECT_EQ((*windows)[0].appName, "Editor");
    EXPECT_EQ((*windows)[1].id, DockWindow::identifier(second));
    EXPECT_EQ((*windows)[1].title, "Photo");
    EXPECT_TRUE((*windows)[1].isMinimized);
}

TEST_F(WindowManagerTest, TitlesAreTrimmedAndFallBackToTheApplicationName) {
    // The title is trimmed before it is tested for being empty, so blanks alone fall back like a
    // missing title. A value that is not text, such as true, does the same.
    const std::vector<std::pair<std::optional<AccessibilityValue>, QString>> cases{
        {QStringLiteral("  Report\n"), "Report"},
        {QStringLiteral(" \t "), "Editor"},
        {std::nullopt, "Editor"},
        {true, "Editor"},
    };
    for (const auto& [title, expected] : cases) {
        SimulatedWindow window = SimulatedWindow::at({0, 0, 400, 300});
        window.minimized = true;
        // Without an entry the window has no title set at all, which is a different case from an
        // empty one.
        if (title) {
            window.answers[AccessibilityName::title] = *title;
        }
        desktop->addWindow(editor, window);
    }
    const auto windows = scan(manager);
    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->size(), cases.size());
    for (std::size_t index = 0; index < cases.size(); ++index) {
        EXPECT_EQ((*windows)[index].title, cases[index].second) << index;
    }
}

TEST_F(WindowManagerTest, ElementsThatAreNotWindowsAndWindowsPastTheFirst128AreLeftOut) {
    minimizedWindow(editor);
    SimulatedWindow sheet = SimulatedWindow::at({0, 0, 400, 300});
    // Added second, so it falls within the first 128 elements and uses up one of those places.
    sheet.role = "AXSheet";
    sheet.minimized = true;
    desktop->addWindow(editor, sheet);
    for (int index = 0; index < 200; ++index) {
        minimizedWindow(editor);
    }
    const auto windows = scan(manager);
    ASSERT_TRUE(windows);
    EXPECT_EQ(windows->size(), 127u);
    // Of 202 elements the first 128 are asked for their role; the sheet is one of them, which
    // leaves 127 windows.
    EXPECT_EQ(count(Kind::read, AccessibilityName::role), 128u);
}

TEST_F(WindowManagerTest, ScanRequestedWhileOneRunsGetsNoCallback) {
    minimizedWindow(editor);
    int callbacks = 0;
    manager.scan([&](std::vector<DockWindow>) { ++callbacks; });
    // Adds 100 so that a wrong callback would be plain to see in the total: 101 instead of 1.
    manager.scan([&](std::vector<DockWindow>) { callbacks += 100; });
    step();
    EXPECT_EQ(callbacks, 1);
    // A further scan gets its answer, so the mark of a running scan is cleared once the first has
    // finished.
    EXPECT_TRUE(scan(manager));
}

TEST_F(WindowManagerTest, ScanWithNothingToReadAnswersEmptyAtOnceAndLeavesNoScanRunning) {
    const struct {
        const char* name;
        bool trusted;
        ActivationPolicy policy;
    } cases[] = {
        {"without trust", false, ActivationPolicy::regular},
        {"with only an accessory application running", true, ActivationPolicy::accessory},
    };
    for (const auto& c : cases) {
        // The application is replaced in each round because its activation policy is given when it
        // is added.
        desktop->quit(editor);
        editor = desktop->addApplication("Editor", c.policy);
        minimizedWindow(editor);
        desktop->setTrusted(c.trusted);
        const std::size_t readsBefore = count(Kind::read);
        int empties = 0;
        // Two requests without a step between them: both must be answered inside the call, and the
        // second would go unanswered if the first had left a scan marked as running.
        for (int attempt = 0; attempt < 2; ++attempt) {
            manager.scan([&](std::vector<DockWindow> windows) { empties += windows.empty() ? 1 : 0; });
        }
        EXPECT_EQ(empties, 2) << c.name;
        EXPECT_EQ(count(Kind::read), readsBefore) << c.name;
    }
}

TEST_F(WindowManagerTest, ScanOfAManagerThatIsGoneStillCallsBack) {
    minimizedWindow(editor);
    std::optional<std::size_t> found;
    {
        WindowManager shortLived{services()};
        shortLived.scan([&](std::vector<DockWindow> windows) { found = windows.size(); });
        // Runs the reading while the manager still exists but leaves its answer waiting on the
        // main thread. step() would not do here, as it also processes the events that deliver the
        // answer.
        time.advance(0);
    }
    // The manager is destroyed by now, so the callback must not depend on it; the result it fills
    // lives outside the block.
    QCoreApplication::processEvents();
    EXPECT_EQ(found, 1u);
}

TEST_F(WindowManagerTest, WindowsOfOneApplicationIncludeTheOpenOnesAndNoneOnceItTerminated) {
    minimizedWindow(editor);
    desktop->addWindow(editor, SimulatedWindow::at({0, 0, 400, 300}));
    RunningApplication application = workspace->application(editor);
    EXPECT_EQ(manager.windows(application).size(), 2u);
    // Set on the test's copy while the simulated application keeps running, so the flag alone
    // empties the list.
    application.isTerminated = true;
    EXPECT_TRUE(manager.windows(application).empty());
}

TEST_F(WindowManagerTest, FocusRestoresWhenTheAttributeOrElseTheRecordSaysMinimised) {
    struct Case {
        std::optional<AccessibilityValue> answer;
        std::optional<AccessibilityError> readError;
        bool recordMinimized;
        bool restores;
    };
    // A readable boolean wins over the record, as in the second row, where a window recorded as
    // minimised but answering false is not restored. When the read fails or returns something
    // else, such as the text "yes", the record decides.
    const std::vector<Case> cases{
        {true, std::nullopt, false, true},
        {false, std::nullopt, true, false},
        {std::nullopt, AccessibilityError::cannotComplete, true, true},
        {std::nullopt, AccessibilityError::cannotComplete, false, false},
        {QStringLiteral("yes"), std::nullopt, true, true},
    };
    for (const Case& testCase : cases) {
        SimulatedWindow window = SimulatedWindow::at({0, 0, 400, 300});
        if (testCase.answer) {
            window.answers[AccessibilityName::minimized] = *testCase.answer;
        }
        if (testCase.readError) {
            window.readErrors[AccessibilityName::minimized] = *testCase.readError;
        }
        const auto element = desktop->addWindow(editor, window);
        // The editor keeps the windows of earlier cases and the journal their calls, so the counts
        // below would add up without this.
        desktop->clearJournal();
        manager.focus(record(element, testCase.recordMinimized));
        EXPECT_EQ(count(Kind::write, AccessibilityName::minimized), testCase.restores ? 1u : 0u);
        EXPECT_EQ(count(Kind::action, AccessibilityName::raise), 1u);
        EXPECT_EQ(manager.lastError(), std::nullopt);
    }
}

TEST_F(WindowManagerTest, FailuresAreReportedWithTheirTexts) {
    const pid_t gone = desktop->addApplication("Notes");
    const auto gonesWindow = minimizedWindow(gone);
    // The record made from this window outlives its application, which is the state focus() has to
    // recognise.
    desktop->quit(gone);
    const auto restoreFails = minimizedWindow(editor);
    desktop->window(restoreFails).writeErrors[AccessibilityName::minimized] =
        AccessibilityError::cannotComplete;
    const auto raiseFails = desktop->addWindow(editor, SimulatedWindow::at({0, 0, 1, 1}));
    desktop->window(raiseFails).actionErrors[AccessibilityName::raise] = AccessibilityError::cannotComplete;
    const auto minimizeFails = desktop->addWindow(editor, SimulatedWindow::at({0, 0, 1, 1}));
    desktop->window(minimizeFails).writeErrors[AccessibilityName::minimized] =
        AccessibilityError::invalidElement;
    const auto unknownError = desktop->addWindow(editor, SimulatedWindow::at({0, 0, 1, 1}));
    // A code without a text of its own, so its number must turn up in the message.
    desktop->window(unknownError).writeErrors[AccessibilityName::minimized] = AccessibilityError(-25300);
    const auto unsupported = desktop->addWindow(editor, SimulatedWindow::at({0, 0, 1, 1}));
    desktop->window(unsupported).actionErrors[AccessibilityName::raise] =
        AccessibilityError::actionUnsupported;

    DockWindow closed = record(gonesWindow, true);
    // This message names the application instead of the window, so the record needs the matching
    // name.
    closed.appName = "Notes";
    // The order of these calls is the order of the expected texts. Each meets its error at a
    // different point: application gone, restore refused, raise refused, and so on.
    manager.focus(closed);
    manager.focus(record(restoreFails, true));
    manager.focus(record(raiseFails, false));
    manager.minimize(record(minimizeFails, false));
    manager.minimize(record(unknownError, false));
    manager.focus(record(unsupported, false));

    const QStringList expected{
        "“Notes” has closed. Its window is no longer available.",
        "Could not restore “Report”: the application did not respond.",
        "Could not bring “Report” forward: the application did not respond.",
        "Could not minimize “Report”: the window has closed.",
        "Could not minimize “Report”: macOS reported Accessibility error -25300.",
        "Could not bring “Report” forward: the application does not support this window action.",
    };
    EXPECT_EQ(posted, expected);
    // The last error is replaced by each new failure, while the posted ones pile up.
    EXPECT_EQ(manager.lastError(), expected.back());
}

TEST_F(WindowManagerTest, SuccessClearsTheLastErrorAndAFailedMainWriteIsNotReported) {
    const auto window = desktop->addWindow(editor, SimulatedWindow::at({0, 0, 1, 1}));
    desktop->setTrusted(false);
    // Without trust the window is not blamed; the error tells the user which setting to change.
    manager.minimize(record(window, false));
    EXPECT_EQ(manager.lastError(),
              "Allow Pilvo in System Settings → Privacy & Security → Accessibility to control windows.");
    desktop->setTrusted(true);
    // The window still comes forward when this write fails, so the call counts as a success: it
    // clears the earlier error and adds nothing to the one message already posted.
    desktop->window(window).writeErrors[AccessibilityName::main] = AccessibilityError::cannotComplete;
    manager.focus(record(window, false));
    EXPECT_EQ(manager.lastError(), std::nullopt);
    EXPECT_EQ(posted.size(), 1);
}

TEST_F(WindowManagerTest, RequestAccessAsksOnlyWhenUntrusted) {
    // While access is granted, neither the system prompt nor the settings page may appear.
    manager.requestAccess();
    EXPECT_EQ(desktop->prompts(), 0);
    EXPECT_TRUE(openedURLs.isEmpty());
    desktop->setTrusted(false);
    manager.requestAccess();
    // Without trust one request does both: it asks the system to prompt and opens the settings
    // page.
    EXPECT_EQ(desktop->prompts(), 1);
    EXPECT_EQ(openedURLs,
              QStringList{"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"});
}

} // namespace
} // namespace pilvo
