/*
 * Runs window avoidance and the window manager against a real X11 display, with client processes
 * that report what happens to their windows. Time is real here, so tests wait for a client's line
 * or poll a frame up to a limit. Clients have to be launched before the object under test starts
 * its work, because launch() is what adds them to the workspace it looks at.
 */
#include "client_workspace.h"
#include "platform/linux/accessibility_x11.h"
#include "support/event_wait.h"
#include "support/required_services.h"
#include "support/test_window_client.h"
#include "windows/dock_window_avoidance.h"
#include "windows/window_manager.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

using namespace std::chrono_literals;

constexpr auto eventTimeout = 5s;

// The virtual display's two monitors, each with an 80-point band at the bottom.
const std::vector<DockAvoidanceRegion> regions{
    {1, {0, 0, 1920, 1080}, {0, 0, 1920, 1000}},
    {2, {1920, 0, 1920, 1080}, {1920, 0, 1920, 1000}},
};

class WindowControlX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        // Assertions rather than expectations: a fatal failure in SetUp keeps the test body from
        // running without a connection.
        ASSERT_TRUE(displayAvailable());
        accessibility = AccessibilityX11::create();
        ASSERT_TRUE(accessibility);
        ASSERT_TRUE(accessibility->isProcessTrusted());
    }

    WindowControlServices services() { return clientServices(accessibility, workspace); }

    std::unique_ptr<TestWindowClient> launch(const Rect& geometry) {
        auto client = std::make_unique<TestWindowClient>(geometry);
        workspace->clients.push_back(client->pid());
        // Waits until the client reports "home", so tests go on from a window that has reached its
        // starting place.
        EXPECT_TRUE(client->waitFor("home", eventTimeout));
        return client;
    }

    std::optional<Rect> frameOf(const TestWindowClient& client) {
        const auto element = AccessibilityElement::window(client.pid(), client.window());
        const auto origin =
            accessibility->copyAttributeValue(element, AccessibilityName::position).as<Point>();
        const auto size = accessibility->copyAttributeValue(element, AccessibilityName::size).as<Size>();
        // Position and size are two separate reads; if either fails there is no frame, and callers
        // must allow for that.
        return origin && size ? std::optional(Rect(*origin, *size)) : std::nullopt;
    }

    bool isClearOfTheBand(const TestWindowClient& client) {
        return waitUntil(
            [&] {
                const auto frame = frameOf(client);
                // Allows half a point beyond the band's start at 1000. A frame that cannot be read
                // counts as not yet clear and is tried again.
                return frame && frame->maxY() <= 1000.5;
            },
            eventTimeout);
    }

    std::shared_ptr<AccessibilityX11> accessibility;
    std::shared_ptr<ClientWorkspace> workspace = std::make_shared<ClientWorkspace>();
};

TEST_F(WindowControlX11Test, WindowInTheBandOfEitherMonitorIsMovedOut) {
    for (const double x : {200.0, 2200.0}) {
        // Reaches from 880 to 1030, 30 points into the band. The second x lies beyond 1920, on the
        // right monitor.
        const auto client = launch({x, 880, 500, 150});
        // Read back instead of taken from the requested geometry, so the later comparison holds
        // even if the window was placed elsewhere.
        const auto before = frameOf(*client);
        ASSERT_TRUE(before);
        DockWindowAvoidance avoidance(services());
        avoidance.update(regions, true);
        EXPECT_TRUE(client->waitFor("external", eventTimeout)) << x;
        EXPECT_TRUE(isClearOfTheBand(*client)) << x;
        EXPECT_EQ(frameOf(*client)->minX(), before->minX()) << x;
    }
}

TEST_F(WindowControlX11Test, WindowThatMovesItselfBackIsLeftAloneDuringItsCooldown) {
    const auto client = launch({200, 880, 500, 150});
    // Sent before avoidance starts, so that the very first correction already meets a window that
    // moves back.
    client->send("stubborn");
    workspace->active = client->pid();
    DockWindowAvoidance avoidance(services());
    avoidance.update(regions, true);
    ASSERT_TRUE(client->waitFor("external", eventTimeout));
    // The once-a-second safety net examines the frontmost client all along; the rejected
    // window rests four seconds before the next attempt.
    EXPECT_FALSE(client->waitFor("external", 3s));
    // The quiet three seconds and these five make eight, enough for the rest of four seconds plus
    // up to one more until the next poll.
    EXPECT_TRUE(client->waitFor("external", eventTimeout));
}

TEST_F(WindowControlX11Test, MinimisedWindowAppearsInTheScanAndFocusRestoresIt) {
    const auto client = launch({300, 200, 400, 300});
    const auto other = launch({800, 200, 400, 300});
    WindowManager manager(services());
    client->send("minimize");
    // The client minimises in its own process and its own time; a scan started earlier could still
    // find the window open.
    ASSERT_TRUE(client->waitFor("unmapped", eventTimeout));

    std::optional<std::vector<DockWindow>> minimized;
    manager.scan([&](std::vector<DockWindow> windows) { minimized = std::move(windows); });
    // The scan answers through the event loop, so the test has to keep it running until the
    // callback has filled the result.
    ASSERT_TRUE(waitUntil([&] { return minimized.has_value(); }, eventTimeout));
    ASSERT_EQ(minimized->size(), 1u);
    const DockWindow window = minimized->front();
    EXPECT_EQ(window.id, QString("%1:%2").arg(client->pid()).arg(client->window()));
    EXPECT_EQ(window.title, "Pilvo test window");

    // The process number is filled in by hand; the lookup must return the window of that client
    // and not the minimised one.
    RunningApplication application;
    application.processIdentifier = other->pid();
    const auto otherWindows = manager.windows(application);
    ASSERT_EQ(otherWindows.size(), 1u);
    EXPECT_NE(otherWindows.front().id, window.id);

    manager.focus(window);
    EXPECT_EQ(manager.lastError(), std::nullopt);
    EXPECT_TRUE(client->waitFor("mapped", eventTimeout));
}

/// Presses the left button on the virtual display for its lifetime.
class HeldLeftButton {
public:
    // Moves the pointer to the corner first, so the press lands away from the test's window, which
    // is requested at 200, 880.
    HeldLeftButton() { QProcess::execute("xdotool", {"mousemove", "5", "5", "mousedown", "1"}); }
    // Releases the button when an assertion leaves the test early as well; otherwise the display
    // would keep it pressed for later tests.
    ~HeldLeftButton() { release(); }
    void release() { QProcess::execute("xdotool", {"mouseup", "1"}); }
};

TEST_F(WindowControlX11Test, HeldLeftButtonPostponesTheCorrectionUntilRelease) {
    HeldLeftButton button;
    ASSERT_TRUE(accessibility->windowServer()->isLeftMouseButtonDown());
    const auto client = launch({200, 880, 500, 150});
    workspace->active = client->pid();
    DockWindowAvoidance avoidance(services());
    avoidance.update(regions, true);
    // Longer than the one-second poll, so the button has to hold back the polled pass too and not
    // just the first one.
    EXPECT_FALSE(client->waitFor("external", 1500ms));
    button.release();
    EXPECT_TRUE(client->waitFor("external", eventTimeout));
    EXPECT_TRUE(isClearOfTheBand(*client));
}

} // namespace
} // namespace pilvo
