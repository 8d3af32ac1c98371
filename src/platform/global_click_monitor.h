#pragma once

#include <functional>
#include <memory>

namespace pilvo {

/// Keeps presses reported while it lives; destroying it stops them.
class GlobalClickObservation {
public:
    virtual ~GlobalClickObservation() = default;
};

/// Tells when a mouse button is pressed anywhere outside this program's windows: in another
/// program's window or on the desktop. Pop-ups such as a folder stack close on such a click.
class GlobalClickMonitor {
public:
    virtual ~GlobalClickMonitor() = default;

    /// Calls `pressed` on the main thread for every left or right button press outside this
    /// program's windows while the returned observation lives (presses on this program's own
    /// windows reach it as ordinary events). Null when the window system cannot tell; the default
    /// logs that and cannot.
    [[nodiscard]] virtual std::unique_ptr<GlobalClickObservation>
    observePresses(std::function<void()> pressed);
};

} // namespace pilvo
