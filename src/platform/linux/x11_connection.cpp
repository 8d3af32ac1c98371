/*
 * Opens and owns one xcb connection, finds its root window and interns the atoms that other code
 * reads from it. Events are taken from xcb's queue in two ways: waitForEvent() consumes them until
 * one matches, and discardEvents() empties the queue.
 */
#include "platform/linux/x11_connection.h"

#include <cstring>
#include <poll.h>

namespace pilvo {

std::unique_ptr<X11Connection> X11Connection::open() {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        // xcb_connect returns an object even when it fails, and that object must be released too.
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The display name picks the screen: ":0.1" gives screenNumber 1, so the iterator advances
    // once.
    for (int index = 0; index < screenNumber && screens.rem > 0; ++index) {
        xcb_screen_next(&screens);
    }
    return std::unique_ptr<X11Connection>(new X11Connection(connection, screens.data->root));
}

X11Connection::X11Connection(xcb_connection_t* connection, xcb_window_t root)
    : connection_(connection), root_(root) {
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection_, &ewmh_);
    xcb_ewmh_init_atoms_replies(&ewmh_, cookies, nullptr);
    wmChangeState_ = intern("WM_CHANGE_STATE");
    windowOpacity_ = intern("_NET_WM_WINDOW_OPACITY");
}

X11Connection::~X11Connection() {
    xcb_ewmh_connection_wipe(&ewmh_);
    xcb_disconnect(connection_);
}

xcb_atom_t X11Connection::intern(const char* name) {
    // The 0 lets the server create a missing atom, so a name nobody has used yet still gets a
    // valid one.
    const X11Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool X11Connection::waitForEvent(const EventTest& test, Deadline deadline) {
    // Requests still in the buffer would never reach the server, and the awaited event would not
    // come.
    xcb_flush(connection_);
    while (true) {
        while (const X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
            if (test(*event)) {
                return true;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(connection_) != 0) {
            return false;
        }
        pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
        // The cast to milliseconds rounds down, so one is added: with 2.7 ms left, poll waits up
        // to 3 ms instead of waking early. Whatever ends the wait, the loop checks events and
        // deadline again.
        poll(&descriptor, 1, static_cast<int>(left.count()) + 1);
    }
}

void X11Connection::discardEvents() {
    while (const X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
    }
}

} // namespace pilvo
