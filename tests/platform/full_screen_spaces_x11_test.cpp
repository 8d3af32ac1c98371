/*
 * Checks on a private two-monitor display which monitors FullScreenSpacesX11 reports as showing a
 * full-screen window. The tests ask the window manager for changes of window state or desktop and
 * then wait, since such requests take effect later. They cover the answer itself and the
 * notification posted when the desktop changes.
 */
#include "platform/linux/full_screen_spaces_x11.h"
#include "platform/linux/x11_desktops.h"
#include "platform/linux/x11_monitor.h"
#include "private_display_test.h"
#include "support/event_wait.h"
#include "test_x_window.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

// A window in the middle of the right monitor.
const QRect onTheRight(2600, 300, 400, 300);

class FullScreenSpacesX11Test : public PrivateDisplayTest {
protected:
    void setUpOnDisplay() override {
        spaces = FullScreenSpacesX11::connect();
        const std::vector<X11Monitor> monitors = X11Monitor::readAll(*client);
        ASSERT_EQ(monitors.size(), 2u);
        // Taking the second entry as the right monitor relies on the order in which readAll lists
        // them.
        rightUUID = monitors[1].displayUUID;
    }

    /// Waits until the spaces answer `expected`.
    bool showsFullScreen(const QSet<QString>& expected) {
        return waitUntil([&] { return spaces->fullScreenDisplays() == expected; });
    }

    void switchDesktop(std::uint32_t desktop) {
        // This only sends a request to the window manager, which does the switching. The flush is
        // needed because xcb keeps requests in a buffer until then.
        xcb_ewmh_request_change_current_desktop(client->ewmh(), X11Desktops::screenNumber(*client), desktop,
                                                XCB_CURRENT_TIME);
        xcb_flush(client->raw());
    }

    xcb_atom_t fullScreen() { return client->ewmh()->_NET_WM_STATE_FULLSCREEN; }

    std::unique_ptr<FullScreenSpacesX11> spaces;
    QString rightUUID;
};

TEST_F(FullScreenSpacesX11Test, aFullScreenWindowCountsOnlyForTheMonitorOfItsCentreWhileShown) {
    TestXWindow window(*client, onTheRight);
    ASSERT_TRUE(window.show());
    // An ordinary window on the same monitor must not count, so the later answer is due to the
    // full-screen state alone.
    EXPECT_TRUE(spaces->fullScreenDisplays().isEmpty());

    window.requestState(fullScreen(), true);
    EXPECT_TRUE(showsFullScreen({rightUUID}));

    window.requestMinimise();
    EXPECT_TRUE(showsFullScreen({}));
}

TEST_F(FullScreenSpacesX11Test, switchingDesktopPostsAndLeavesTheFullScreenWindowBehind) {
    TestXWindow window(*client, onTheRight);
    ASSERT_TRUE(window.show());
    window.requestState(fullScreen(), true);
    ASSERT_TRUE(showsFullScreen({rightUUID}));
    int posts = 0;
    const auto observation = spaces->notificationCenter().observe(FullScreenSpaces::activeSpaceChanged,
                                                                  [&posts](const Notification&) { ++posts; });

    switchDesktop(1);
    ASSERT_TRUE(waitUntil([&posts] { return posts > 0; }));
    // Asked without waiting: when the notification arrives, the answer must already be up to date.
    EXPECT_TRUE(spaces->fullScreenDisplays().isEmpty());

    switchDesktop(0);
    EXPECT_TRUE(waitUntil([&posts] { return posts > 1; }));
    // Coming back, the window may reappear slightly after the desktop changes, so this check
    // waits.
    EXPECT_TRUE(showsFullScreen({rightUUID}));
}

} // namespace
} // namespace pilvo
