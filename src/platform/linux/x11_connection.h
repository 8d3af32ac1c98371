#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace pilvo {

/// Frees an xcb reply or event.
struct X11Free {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <class T> using X11Reply = std::unique_ptr<T, X11Free>;

/// One connection to the X server with the EWMH atoms interned. Move-only; used by one thread.
class X11Connection {
public:
    using Deadline = std::chrono::steady_clock::time_point;
    using EventTest = std::function<bool(const xcb_generic_event_t& event)>;

    /// Connects to $DISPLAY; null when there is no display.
    static std::unique_ptr<X11Connection> open();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* raw() const { return connection_; }
    xcb_ewmh_connection_t* ewmh() { return &ewmh_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t wmChangeState() const { return wmChangeState_; }
    xcb_atom_t windowOpacity() const { return windowOpacity_; }

    /// Reads events until one passes `test` (true) or `deadline` passes (false). Other events
    /// are dropped: a request connection only asks for the events it waits for.
    bool waitForEvent(const EventTest& test, Deadline deadline);

    /// Drops every event received so far.
    void discardEvents();

private:
    X11Connection(xcb_connection_t* connection, xcb_window_t root);
    xcb_atom_t intern(const char* name);

    xcb_connection_t* connection_;
    xcb_ewmh_connection_t ewmh_{};
    xcb_window_t root_;
    xcb_atom_t wmChangeState_ = XCB_ATOM_NONE;
    xcb_atom_t windowOpacity_ = XCB_ATOM_NONE;
};

/// The type of an event without the "sent by a client" bit.
inline int x11EventType(const xcb_generic_event_t& event) {
    return event.response_type & 0x7f;
}

} // namespace pilvo
