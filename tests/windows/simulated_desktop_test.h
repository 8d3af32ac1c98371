/*
 * Gives window tests a common simulated desktop and a clock that moves when step() tells it to.
 * Objects under test are built from services(), which hands them the fixture's own desktop,
 * workspace and time, so a test can change the desktop directly and then watch the effect through
 * count().
 */
#pragma once

#include "support/fake_full_screen_spaces.h"
#include "support/simulated_accessibility.h"
#include "support/simulated_accessibility_time.h"
#include "support/simulated_accessibility_workspace.h"
#include "windows/window_control_services.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace pilvo {

/// A simulated desktop on virtual time, and the services window control takes from it.
class SimulatedDesktopTest : public ::testing::Test {
protected:
    static constexpr pid_t ownPID = 1;

    WindowControlServices services() {
        WindowControlServices result;
        // One object answers for both accessibility and the window server, so the two views
        // describe the same windows.
        result.accessibility = desktop;
        result.windowServer = desktop;
        result.workspace = workspace;
        result.spaces = spaces;
        result.processIdentifier = ownPID;
        result.logSubsystem = QStringLiteral("com.quorvalen.Pilvo");
        // The clock is a plain pointer and the functions below capture the fixture, so nothing
        // built from these services may use them after the fixture is gone.
        result.clock = &time;
        result.makeQueue = [this](const QString& label) { return time.makeQueue(label); };
        result.openURL = [this](const QString& url) { openedURLs.append(url); };
        return result;
    }

    /// Delivers pending notifications, moves time on and runs what hopped to the main thread.
    void step(double seconds = 0) {
        // Delivery comes first so that the work it queues can run in this same step; the event
        // loop comes last because that work posts its results to it.
        desktop->deliver();
        time.advance(seconds);
        QCoreApplication::processEvents();
    }

    std::size_t count(AccessibilityCall::Kind kind, const QString& name = {},
                      std::optional<pid_t> pid = {}) const {
        return desktop->count(kind, name, pid);
    }

    std::shared_ptr<SimulatedAccessibility> desktop = std::make_shared<SimulatedAccessibility>();
    std::shared_ptr<SimulatedAccessibilityWorkspace> workspace =
        std::make_shared<SimulatedAccessibilityWorkspace>(*desktop);
    std::shared_ptr<FakeFullScreenSpaces> spaces = std::make_shared<FakeFullScreenSpaces>();
    SimulatedAccessibilityTime time;
    QStringList openedURLs;
};

} // namespace pilvo
