#pragma once

#include "core/geometry.h"

#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace pilvo {

/// One on-screen window as the window server lists it. Coordinates are global, origin at the top
/// left of the main display, y downward.
struct WindowServerRow {
    pid_t ownerPID = 0;
    /// 0 for ordinary application windows; higher for windows kept above them (docks, panels).
    int layer = 0;
    /// The window's opacity from 0 to 1, when it has one.
    std::optional<double> alpha;
    std::uint32_t number = 0;
    Rect bounds;
};

/// The window server's view of the screen: the on-screen windows and the mouse buttons.
class WindowServer {
public:
    virtual ~WindowServer() = default;

    /// The on-screen windows without desktop elements, front to back; none when the server
    /// cannot answer.
    virtual std::optional<std::vector<WindowServerRow>> onScreenWindows() = 0;

    /// True while the left mouse button is held down.
    virtual bool isLeftMouseButtonDown() = 0;
};

} // namespace pilvo
