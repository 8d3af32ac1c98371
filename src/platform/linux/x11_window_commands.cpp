/*
 * Sends requests about one client window to the window manager and watches for signs that it
 * acted. The waiting commands share a pattern: `watch` selects the events, the request goes out,
 * and events are read until the goal shows or the deadline passes. Selecting after the request
 * could miss the answer. `iconify` and `activate` take an event only as a cue to read the state
 * again, while `moveResize` judges the configure events themselves. Since `watch` throws away
 * queued events, the connection must not be one whose events other code still needs.
 */
#include "platform/linux/x11_window_commands.h"

#include "platform/linux/x11_window_snapshot.h"

#include <algorithm>
#include <cmath>

namespace pilvo::X11WindowCommands {

namespace {

// Long enough for an application's immediate answer to a move to reach the window manager and
// come back as a configure event of its own.
constexpr std::chrono::milliseconds settleQuietTime{30};
constexpr uint32_t iconicState = 3;

// Replaces this client's event masks on both windows rather than adding to them.
void watch(X11Connection& connection, xcb_window_t window) {
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection.raw(), window, XCB_CW_EVENT_MASK, &mask);
    const uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection.raw(), connection.root(), XCB_CW_EVENT_MASK, &rootMask);
    // Events left from an earlier command could otherwise pass for the answer to the next request.
    connection.discardEvents();
}

bool isConfigureOf(const xcb_generic_event_t& event, xcb_window_t window) {
    return x11EventType(event) == XCB_CONFIGURE_NOTIFY &&
           reinterpret_cast<const xcb_configure_notify_event_t&>(event).window == window;
}

// The step through `int32_t` keeps negative positions defined, as on a monitor left of the origin:
// -100 with an inset of 4 becomes -96, sent as the bit pattern 4294967200.
uint32_t clientCoordinate(double frameValue, double inset) {
    return static_cast<uint32_t>(static_cast<int32_t>(std::lround(frameValue + inset)));
}

// X windows cannot have a zero size, so a frame smaller than its borders still asks for 1: 808
// less 8 gives 800, but 20 less 30 gives 1.
uint32_t clientLength(double frameLength, double insets) {
    return static_cast<uint32_t>(std::max(1L, std::lround(frameLength - insets)));
}

// Waits until `done` holds, re-checking after every event on the window or the root.
AccessibilityError waitUntil(X11Connection& connection, xcb_window_t window, X11Connection::Deadline deadline,
                             const std::function<bool()>& done) {
    // Checked before the first wait, because a window already in the wanted state may cause no
    // event at all.
    while (!done()) {
        const bool event = connection.waitForEvent(
            [&](const xcb_generic_event_t& candidate) {
                const int type = x11EventType(candidate);
                return type == XCB_PROPERTY_NOTIFY || type == XCB_UNMAP_NOTIFY || type == XCB_MAP_NOTIFY ||
                       isConfigureOf(candidate, window);
            },
            deadline);
        if (!event) {
            // A last look at the deadline catches a change that came without a matching event.
            return done() ? AccessibilityError::success : AccessibilityError::cannotComplete;
        }
    }
    return AccessibilityError::success;
}

} // namespace

AccessibilityError moveResize(X11Connection& connection, xcb_window_t window, std::optional<Point> origin,
                              std::optional<Size> size, X11Connection::Deadline deadline) {
    watch(connection, window);
    const X11WindowSnapshot snapshot = X11WindowSnapshot::read(connection, window, X11WindowSnapshot::frame);
    if (!snapshot.exists || !snapshot.outerFrame) {
        return AccessibilityError::invalidElement;
    }
    const auto& e = snapshot.extents;
    // A part that was not asked for is filled from the current frame, so that all four numbers can
    // be computed; `flags` tells the window manager which of them to apply.
    const Point at = origin.value_or(snapshot.outerFrame->origin);
    const Size extent = size.value_or(snapshot.outerFrame->size);
    unsigned flags = 0;
    if (origin) {
        flags |= XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y;
    }
    if (size) {
        flags |= XCB_EWMH_MOVERESIZE_WINDOW_WIDTH | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT;
    }
    // With insets of 4 left, right and bottom and 24 on top, a frame at (100, 50) of 808 by 628
    // becomes a client area at (104, 74) of 800 by 600.
    const uint32_t x = clientCoordinate(at.x, e.left);
    const uint32_t y = clientCoordinate(at.y, e.top);
    const uint32_t width = clientLength(extent.width, e.left + e.right);
    const uint32_t height = clientLength(extent.height, e.top + e.bottom);
    // Static gravity: the coordinates are the client area's, so the frame lands where asked.
    xcb_ewmh_request_moveresize_window(
        connection.ewmh(), 0, window, XCB_GRAVITY_STATIC, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
        static_cast<xcb_ewmh_moveresize_window_opt_flags_t>(flags), x, y, width, height);
    // The window manager reports a move to the client in root coordinates (a synthetic event)
    // and a resize as a real one; other configure events may come first.
    const auto reached = [&](const xcb_generic_event_t& event) {
        if (!isConfigureOf(event, window)) {
            return false;
        }
        const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        // The high bit marks an event sent by a client instead of the server. Real configure
        // events of a window inside a frame give the position relative to that frame, so only
        // synthetic ones are compared with root coordinates.
        const bool synthetic = (event.response_type & 0x80) != 0;
        const bool sized = !size || (configure.width == width && configure.height == height);
        // `configure.x` is a signed 16-bit value; widening it with its sign makes -96 equal to the
        // pattern that `clientCoordinate` produced.
        const bool placed = !origin || (synthetic && uint32_t(int32_t(configure.x)) == x &&
                                        uint32_t(int32_t(configure.y)) == y);
        // One event has to satisfy both. When place and size are asked for together, that is a
        // synthetic event carrying the new values of both.
        return sized && placed;
    };
    const auto configured = [&](const xcb_generic_event_t& event) { return isConfigureOf(event, window); };
    if (connection.waitForEvent(reached, deadline)) {
        // Each further configure event starts a new quiet period of 30 ms, cut short by the
        // deadline.
        while (connection.waitForEvent(
            configured, std::min(deadline, std::chrono::steady_clock::now() + settleQuietTime))) {
        }
    }
    // Also reached when the deadline passed without a match, as a window manager may adjust or
    // ignore the request. The caller learns the outcome from the frame it reads afterwards.
    return AccessibilityError::success;
}

void requestIconify(X11Connection& connection, xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = connection.wmChangeState();
    message.data.data32[0] = iconicState;
    // The message goes to the root window with the substructure masks, because that is where a
    // window manager listens; `message.window` names the window meant.
    xcb_send_event(connection.raw(), 0, connection.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

void requestActivate(X11Connection& connection, xcb_window_t window) {
    // The source type presents this as the request of a pager or similar tool acting for the user,
    // which window managers tend to grant more readily than an application's own.
    xcb_ewmh_request_change_active_window(connection.ewmh(), 0, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                          XCB_CURRENT_TIME, X11Root::activeWindow(connection));
}

AccessibilityError iconify(X11Connection& connection, xcb_window_t window, X11Connection::Deadline deadline) {
    watch(connection, window);
    requestIconify(connection, window);
    const xcb_atom_t hidden = connection.ewmh()->_NET_WM_STATE_HIDDEN;
    return waitUntil(connection, window, deadline, [&] {
        const auto snapshot = X11WindowSnapshot::read(connection, window, X11WindowSnapshot::states);
        // A window that has gone away ends the wait as a success, since it can no longer become
        // hidden.
        return !snapshot.exists || snapshot.hasState(hidden);
    });
}

AccessibilityError activate(X11Connection& connection, xcb_window_t window,
                            X11Connection::Deadline deadline) {
    watch(connection, window);
    requestActivate(connection, window);
    // The active window is a property of the root, so it is the root mask set in `watch` that
    // wakes this wait.
    return waitUntil(connection, window, deadline,
                     [&] { return X11Root::activeWindow(connection) == window; });
}

} // namespace pilvo::X11WindowCommands
