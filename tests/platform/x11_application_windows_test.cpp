/*
 * Runs X11ApplicationWindows against real windows on a private display and checks how it groups
 * them by process. Each test maps windows tagged with process ids, asks for a whole process to be
 * activated or hidden, and then polls the reported state, because X11 requests take effect
 * asynchronously. Change notifications go to a counter in the fixture, which the tests compare
 * before and after an action.
 */
#include "platform/linux/x11_application_windows.h"
#include "platform/linux/x11_window_snapshot.h"
#include "private_display_test.h"
#include "support/event_wait.h"
#include "test_x_window.h"

#include <algorithm>

namespace pilvo {
namespace {

constexpr pid_t editor = 4201;
constexpr pid_t viewer = 4202;

class X11ApplicationWindowsTest : public PrivateDisplayTest {
protected:
    void setUpOnDisplay() override {
        windows = X11ApplicationWindows::create([this] { ++changes; });
        ASSERT_TRUE(windows);
    }

    std::unique_ptr<TestXWindow> window(pid_t pid, int x) {
        auto made = std::make_unique<TestXWindow>(*client, QRect(x, 100, 300, 200));
        // The process id is set before the window is mapped, so the window already names its owner
        // when it first appears.
        xcb_ewmh_set_wm_pid(client->ewmh(), made->id(), static_cast<uint32_t>(pid));
        // A fatal assertion needs a function returning void, so a failure here is recorded and the
        // window is still returned.
        EXPECT_TRUE(made->show());
        return made;
    }

    bool becomes(const std::function<bool(const X11ApplicationWindows::State&)>& test) {
        return waitUntil([&] { return test(windows->state()); });
    }

    // True when every window of `upper` is stacked above every window of `lower`.
    bool isAbove(const std::vector<xcb_window_t>& upper, const std::vector<xcb_window_t>& lower) {
        // The list runs from bottom to top, so a larger index means higher. With {other, first,
        // second}, first and second sit at 1 and 2, above other at 0; with {first, other, second}
        // the check fails because 0 is not above 1.
        const std::vector<xcb_window_t> stacking = X11Root::stackingList(*client);
        const auto position = [&](xcb_window_t window) {
            return std::ranges::find(stacking, window) - stacking.begin();
        };
        return std::ranges::all_of(upper, [&](xcb_window_t a) {
            return std::ranges::all_of(lower, [&](xcb_window_t b) { return position(a) > position(b); });
        });
    }

    std::unique_ptr<X11ApplicationWindows> windows;
    int changes = 0;
};

TEST_F(X11ApplicationWindowsTest, ActivatingBringsAllOfAnApplicationsWindowsAboveTheOthers) {
    const auto first = window(editor, 100);
    const auto second = window(editor, 500);
    const auto other = window(viewer, 900);
    // Waiting for the window mapped last to become active gives a known start, so the later switch
    // to the editor is a real change.
    ASSERT_TRUE(becomes([](const auto& state) { return state.active == viewer; }));

    ASSERT_TRUE(windows->activate(editor));
    EXPECT_TRUE(becomes([](const auto& state) { return state.active == editor; }));
    EXPECT_TRUE(waitUntil([&] { return isAbove({first->id(), second->id()}, {other->id()}); }));
    EXPECT_GT(changes, 0) << "the active window's change was noticed";
    EXPECT_FALSE(windows->activate(4299)) << "a process without windows";
}

TEST_F(X11ApplicationWindowsTest, AnApplicationIsHiddenOnlyWhileAllItsWindowsAreIconified) {
    const auto first = window(editor, 100);
    const auto second = window(editor, 500);
    const auto other = window(viewer, 900);

    ASSERT_TRUE(windows->hide(editor));
    EXPECT_TRUE(becomes([](const auto& state) { return state.hidden == std::set<pid_t>{editor}; }));

    const int before = changes;
    // Only one of the two windows is brought back, which must be enough for the process to stop
    // counting as hidden.
    first->requestState(client->ewmh()->_NET_WM_STATE_HIDDEN, false);
    xcb_ewmh_request_change_active_window(client->ewmh(), 0, first->id(), XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                          XCB_CURRENT_TIME, XCB_WINDOW_NONE);
    // xcb buffers requests, so without a flush they might not be sent before the wait begins.
    xcb_flush(client->raw());
    EXPECT_TRUE(becomes([](const auto& state) { return state.hidden.empty() && state.active == editor; }));
    EXPECT_TRUE(waitUntil([&] { return changes > before; }));

    // Activating restores the windows that are still iconified.
    ASSERT_TRUE(windows->hide(editor));
    ASSERT_TRUE(becomes([](const auto& state) { return state.hidden.contains(editor); }));
    ASSERT_TRUE(windows->activate(editor));
    EXPECT_TRUE(becomes([](const auto& state) { return state.hidden.empty() && state.active == editor; }));
    // An empty hidden set would also result from restoring one window alone, so the second
    // window's own state is read as well.
    EXPECT_FALSE(X11WindowSnapshot::read(*client, second->id(), X11WindowSnapshot::states)
                     .hasState(client->ewmh()->_NET_WM_STATE_HIDDEN));
}

} // namespace
} // namespace pilvo
