/*
 * Checks how trust follows the window manager's check window on a private X display. The test
 * plays a window manager by writing _NET_SUPPORTING_WM_CHECK through its own client, then waits
 * until the answer turns.
 */
#include "platform/linux/accessibility_x11.h"
#include "platform/linux/x11_window_snapshot.h"
#include "private_display_test.h"
#include "support/event_wait.h"

namespace pilvo {
namespace {

class AccessibilityX11Test : public PrivateDisplayTest {
protected:
    // Names `target` in the check property of `window` and flushes.
    void setCheck(xcb_window_t window, xcb_window_t target) {
        xcb_change_property(client->raw(), XCB_PROP_MODE_REPLACE, window,
                            client->ewmh()->_NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 32, 1, &target);
        // Requests are buffered by xcb; without the flush the server would not see the change
        // while the test waits.
        xcb_flush(client->raw());
    }

    xcb_window_t createWindow() {
        const xcb_window_t window = xcb_generate_id(client->raw());
        // An input-only window that is never mapped is enough, since it only carries a property.
        xcb_create_window(client->raw(), XCB_COPY_FROM_PARENT, window, client->root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    }
};

TEST_F(AccessibilityX11Test, TrustFollowsTheWindowManagersCheckWindowWithoutAsking) {
    const auto accessibility = AccessibilityX11::create();
    ASSERT_TRUE(accessibility);
    ASSERT_TRUE(accessibility->isProcessTrusted());
    // Kept so that the real window manager can be named again at the end.
    const xcb_window_t manager = X11Root::supportingWindow(*client);
    ASSERT_NE(manager, xcb_window_t{XCB_WINDOW_NONE});
    const auto trusted = [&] { return accessibility->isProcessTrusted(); };
    int changes = 0;
    const NotificationCenter::Observation observation = accessibility->trustNotifications()->observe(
        Accessibility::trustDidChange, [&](const Notification&) { ++changes; });

    const xcb_window_t check = createWindow();
    setCheck(client->root(), check);
    ASSERT_TRUE(waitUntil([&] { return !trusted(); })) << "a check window that does not name itself";
    // The window names itself first. Writing the root's property again, though unchanged, raises a
    // new property event there.
    setCheck(check, check);
    setCheck(client->root(), check);
    ASSERT_TRUE(waitUntil(trusted)) << "a window manager that announced itself";
    xcb_destroy_window(client->raw(), check);
    xcb_flush(client->raw());
    ASSERT_TRUE(waitUntil([&] { return !trusted(); })) << "a window manager whose check window went away";
    setCheck(client->root(), manager);
    EXPECT_TRUE(waitUntil(trusted)) << "the first window manager named again";
    // Lost, gained, lost, gained: one change for each of the four waits.
    EXPECT_EQ(changes, 4) << "every change reported, once";
}

} // namespace
} // namespace pilvo
