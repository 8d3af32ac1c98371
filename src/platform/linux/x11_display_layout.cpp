/*
 * Matches the toolkit's screens to the X server's monitors and fills in each screen's identity and
 * visible frame. read() takes monitors and work area together; identify() then works on that copy
 * without asking the server again.
 */
#include "platform/linux/x11_display_layout.h"

#include "platform/linux/display_identity.h"
#include "platform/linux/x11_desktops.h"

#include <algorithm>
#include <cmath>

namespace pilvo {

namespace {

// The toolkit rounds a scaled screen's size to whole logical pixels.
constexpr double sizeTolerance = 1;

// The origin must match exactly, the size to less than one pixel: 1919.5 matches a width of 1920,
// 1919 does not.
bool covers(const X11Monitor& monitor, const Rect& native) {
    return monitor.geometry.origin == native.origin &&
           std::abs(monitor.geometry.width() - native.width()) < sizeTolerance &&
           std::abs(monitor.geometry.height() - native.height()) < sizeTolerance;
}

} // namespace

X11DisplayLayout X11DisplayLayout::read(X11Connection& connection) {
    return {X11Monitor::readAll(connection), X11Desktops::workArea(connection)};
}

const X11Monitor* X11DisplayLayout::monitorFor(const ToolkitScreen& screen) const {
    const Rect native = screen.nativeGeometry();
    // Geometry is tried on all monitors before any name is compared. The returned pointer leads
    // into `monitors` and is valid only while that vector is unchanged.
    auto found = std::find_if(monitors.begin(), monitors.end(),
                              [&native](const X11Monitor& monitor) { return covers(monitor, native); });
    if (found == monitors.end()) {
        found = std::find_if(monitors.begin(), monitors.end(),
                             [&screen](const X11Monitor& monitor) { return monitor.name == screen.name; });
    }
    return found == monitors.end() ? nullptr : &*found;
}

void X11DisplayLayout::identify(const ToolkitScreen& screen, ScreenInfo& info) const {
    const X11Monitor* monitor = monitorFor(screen);
    if (monitor == nullptr) {
        info.displayID = DisplayIdentity::fromName(screen.name);
        info.displayUUID = DisplayIdentity::uuid(info.displayID, screen.name);
        return;
    }
    info.displayID = monitor->displayID;
    info.displayUUID = monitor->displayUUID;
    // A monitor found only by its name has moved meanwhile; its work area would land elsewhere.
    if (workArea && covers(*monitor, screen.nativeGeometry())) {
        // The work area can span several monitors. An area of 3840x1050 at (0, 0) cut to a
        // 1920x1080 monitor at (1920, 0) leaves 1920x1050 at (1920, 0). With no overlap, the
        // caller's visibleFrame stays.
        const Rect visible = workArea->intersection(monitor->geometry);
        if (!visible.isEmpty()) {
            info.visibleFrame = screen.fromNative(visible);
        }
    }
}

} // namespace pilvo
