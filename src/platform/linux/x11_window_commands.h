#pragma once

#include "core/geometry.h"
#include "platform/accessibility_element.h"
#include "platform/linux/x11_connection.h"

#include <optional>

namespace pilvo {

/// Requests to the window manager about one client window, each waiting until the window
/// manager has acted or the deadline passed.
namespace X11WindowCommands {

/// Moves and resizes the window's outer frame by _NET_MOVERESIZE_WINDOW. Waits for the
/// configure event and then until the window's configure events fall quiet, so that an
/// application that puts its window back at once is seen in the frame read afterwards.
AccessibilityError moveResize(X11Connection& connection, xcb_window_t window, std::optional<Point> origin,
                              std::optional<Size> size, X11Connection::Deadline deadline);

/// Iconifies the window (ICCCM WM_CHANGE_STATE) and waits until it is hidden.
AccessibilityError iconify(X11Connection& connection, xcb_window_t window, X11Connection::Deadline deadline);

/// Asks the window manager to iconify the window, without waiting.
void requestIconify(X11Connection& connection, xcb_window_t window);

/// Asks the window manager to activate (restore and raise) the window, without waiting.
void requestActivate(X11Connection& connection, xcb_window_t window);

/// Activates the window by _NET_ACTIVE_WINDOW, which also restores and raises it, and waits until
/// it is the active window.
AccessibilityError activate(X11Connection& connection, xcb_window_t window, X11Connection::Deadline deadline);

} // namespace X11WindowCommands

} // namespace pilvo
