#pragma once

#include "core/geometry.h"
#include "platform/linux/x11_connection.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace pilvo {

/// What one read of a client window tells. Only the fields asked for are filled in.
struct X11WindowSnapshot {
    enum Field : unsigned {
        owner = 1u << 0,   ///< `pid`
        mapping = 1u << 1, ///< `viewable`
        frame = 1u << 2,   ///< `outerFrame` and `extents`
        types = 1u << 3,   ///< `windowTypes` and `transientFor`
        states = 1u << 4,  ///< `netStates`
        actions = 1u << 5, ///< `allowedActions`
        name = 1u << 6,    ///< `title`
        opacity = 1u << 7, ///< `opacityValue`
    };

    struct Extents {
        double left = 0, right = 0, top = 0, bottom = 0;
    };

    xcb_window_t window = 0;
    /// False when the window no longer exists.
    bool exists = true;
    std::optional<pid_t> pid;
    bool viewable = false;
    /// The window with its decorations, in root coordinates.
    std::optional<Rect> outerFrame;
    Extents extents;
    std::vector<xcb_atom_t> windowTypes;
    xcb_window_t transientFor = XCB_WINDOW_NONE;
    std::vector<xcb_atom_t> netStates;
    std::vector<xcb_atom_t> allowedActions;
    std::optional<QString> title;
    std::optional<std::uint32_t> opacityValue;

    bool hasState(xcb_atom_t state) const;
    bool allows(xcb_atom_t action) const;
    bool hasType(xcb_atom_t type) const;

    /// Reads `fields` of every window with pipelined requests.
    static std::vector<X11WindowSnapshot> read(X11Connection& connection,
                                               const std::vector<xcb_window_t>& windows, unsigned fields);
    static X11WindowSnapshot read(X11Connection& connection, xcb_window_t window, unsigned fields);
};

/// Root-window facts of the window manager.
namespace X11Root {
/// The managed client windows in mapping order.
std::vector<xcb_window_t> clientList(X11Connection& connection);
/// The managed client windows from bottom to top.
std::vector<xcb_window_t> stackingList(X11Connection& connection);
xcb_window_t activeWindow(X11Connection& connection);
/// True when a window manager that follows EWMH runs.
bool hasWindowManager(X11Connection& connection);
/// The window the root's _NET_SUPPORTING_WM_CHECK names; XCB_WINDOW_NONE when it names none. A
/// window manager that ended may have left it behind.
xcb_window_t supportingWindow(X11Connection& connection);
/// True when `window` names itself in its own _NET_SUPPORTING_WM_CHECK, as the check window of a
/// running window manager does.
bool isCheckWindow(X11Connection& connection, xcb_window_t window);
} // namespace X11Root

} // namespace pilvo
