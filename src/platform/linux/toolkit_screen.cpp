/*
 * Copies a screen's figures out of the toolkit and converts between native and logical pixels,
 * scaling about the screen's top left corner, which is the same point in both.
 */
#include "platform/linux/toolkit_screen.h"

#include <QScreen>

namespace pilvo {

namespace {

Rect toRect(const QRect& rect) {
    return Rect(rect.x(), rect.y(), rect.width(), rect.height());
}

} // namespace

ToolkitScreen ToolkitScreen::of(QScreen& screen) {
    ToolkitScreen toolkit;
    toolkit.name = screen.name();
    toolkit.geometry = toRect(screen.geometry());
    toolkit.availableGeometry = toRect(screen.availableGeometry());
    toolkit.devicePixelRatio = screen.devicePixelRatio();
    toolkit.refreshRate = screen.refreshRate();
    // Not owned; the figures above are a snapshot and do not follow later changes of the screen.
    toolkit.screen = &screen;
    return toolkit;
}

Rect ToolkitScreen::nativeGeometry() const {
    return Rect(geometry.origin,
                Size{geometry.width() * devicePixelRatio, geometry.height() * devicePixelRatio});
}

// With the origin at x 1920 and a ratio of 2, native x 2120 lies 200 pixels in and maps to 1920 +
// 100 = 2020.
Point ToolkitScreen::fromNative(Point native) const {
    const Point& origin = geometry.origin;
    return {origin.x + (native.x - origin.x) / devicePixelRatio,
            origin.y + (native.y - origin.y) / devicePixelRatio};
}

Rect ToolkitScreen::fromNative(const Rect& native) const {
    return Rect(fromNative(native.origin),
                Size{native.width() / devicePixelRatio, native.height() / devicePixelRatio});
}

} // namespace pilvo
