#pragma once

#include "platform/linux/x11_connection.h"

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sys/types.h>
#include <vector>

namespace pilvo {

/// The managed windows of applications, grouped by _NET_WM_PID: which application owns the active
/// window, which have all their windows iconified, and the requests that bring an application's
/// windows forward or iconify them. Requests do not wait; the window manager's answer arrives as
/// a change. Main thread only.
class X11ApplicationWindows {
public:
    struct State {
        std::optional<pid_t> active;
        /// Processes with windows, every one of them iconified.
        std::set<pid_t> hidden;
    };

    /// `changed` runs whenever the active window or a window's state may have changed. Null when
    /// there is no display.
    static std::unique_ptr<X11ApplicationWindows> create(std::function<void()> changed);
    ~X11ApplicationWindows();
    X11ApplicationWindows(const X11ApplicationWindows&) = delete;
    X11ApplicationWindows& operator=(const X11ApplicationWindows&) = delete;

    /// Read from the window manager now.
    State state();

    /// Brings every window of `pid` forward, restoring iconified ones; the topmost ends active.
    /// False when the process has no window.
    bool activate(pid_t pid);

    /// Iconifies every window of `pid`; false when it has none.
    bool hide(pid_t pid);

private:
    X11ApplicationWindows(std::unique_ptr<X11Connection> connection, std::function<void()> changed);

    /// Sends `request` for each window of `pid`, bottom to top; false when it has none.
    bool requestForEach(pid_t pid, void (*request)(X11Connection&, xcb_window_t));
    /// The windows of `pid` from the bottom of the stack to the top.
    std::vector<xcb_window_t> windowsOf(pid_t pid);
    void watchClients();
    void readEvents();
    /// True for an event after which the state may differ.
    bool isChange(const xcb_generic_event_t& event);
    void readQueuedEventsLater();

    std::unique_ptr<X11Connection> connection_;
    std::function<void()> changed_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::set<xcb_window_t> watched_;
    xcb_atom_t wmState_ = XCB_ATOM_NONE;
};

} // namespace pilvo
