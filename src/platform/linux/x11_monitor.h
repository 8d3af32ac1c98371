#pragma once

#include "core/geometry.h"
#include "platform/linux/x11_connection.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace pilvo {

/// One RandR monitor: a named area of the X screen, in native pixels of root coordinates.
struct X11Monitor {
    QString name;
    Rect geometry;
    bool primary = false;
    /// The RandR outputs that show it, in the server's order; none for a monitor set by hand.
    std::vector<std::uint32_t> outputs;
    /// Filled in by `identify`.
    std::uint32_t displayID = 0;
    QString displayUUID;

    /// The active monitors of the connection's screen in the server's order, identified; empty
    /// when the server lacks RandR 1.5.
    static std::vector<X11Monitor> readAll(X11Connection& connection);

    /// Gives each monitor its display number and UUID text: the id of its first output, unless an
    /// earlier monitor took that one or it has none, else a number made from its name.
    static void identify(std::vector<X11Monitor>& monitors);

    /// The monitor whose area holds `point` (native pixels); null when none does.
    static const X11Monitor* at(const std::vector<X11Monitor>& monitors, Point point);
};

} // namespace pilvo
