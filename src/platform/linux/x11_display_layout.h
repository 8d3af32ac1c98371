#pragma once

#include "platform/linux/toolkit_screen.h"
#include "platform/linux/x11_monitor.h"
#include "platform/screens.h"

#include <optional>
#include <vector>

namespace pilvo {

/// The X server's side of the screens: its RandR monitors and the current desktop's work area.
struct X11DisplayLayout {
    std::vector<X11Monitor> monitors;
    /// Native pixels, root coordinates.
    std::optional<Rect> workArea;

    static X11DisplayLayout read(X11Connection& connection);

    /// The monitor that shows `screen`: the one covering the screen's native area, else the one of
    /// the same name; null when none does.
    const X11Monitor* monitorFor(const ToolkitScreen& screen) const;

    /// Sets the display number and UUID text of `screen` in `info`, and its visible frame when the
    /// work area covers part of the monitor it covers. A screen without a monitor is numbered by its name.
    void identify(const ToolkitScreen& screen, ScreenInfo& info) const;
};

} // namespace pilvo
