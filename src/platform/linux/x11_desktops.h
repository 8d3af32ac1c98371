#pragma once

#include "core/geometry.h"
#include "platform/linux/x11_connection.h"

#include <cstdint>
#include <optional>

namespace pilvo {

/// The window manager's desktops on the connection's screen (EWMH).
namespace X11Desktops {

/// The desktop number that stands for every desktop.
inline constexpr std::uint32_t all = 0xFFFFFFFF;

/// The connection's screen among the EWMH screens.
int screenNumber(X11Connection& connection);

/// The desktop shown now; none when the window manager does not publish it.
std::optional<std::uint32_t> current(X11Connection& connection);

/// The current desktop's work area (native pixels, root coordinates); none when the window
/// manager does not publish one.
std::optional<Rect> workArea(X11Connection& connection);

} // namespace X11Desktops

} // namespace pilvo
