#pragma once

#include "core/geometry.h"

#include <QString>

class QScreen;

namespace pilvo {

/// What the toolkit tells of one screen, in its global coordinates (logical pixels), and how the
/// screen's native pixels map to them: the toolkit keeps a screen's top left and divides
/// distances from it by the device pixel ratio.
struct ToolkitScreen {
    QString name;
    Rect geometry;
    Rect availableGeometry;
    double devicePixelRatio = 1;
    double refreshRate = 0;
    QScreen* screen = nullptr;

    static ToolkitScreen of(QScreen& screen);

    /// The screen's area in native pixels.
    Rect nativeGeometry() const;

    /// A native point or area of this screen in the toolkit's global coordinates.
    Point fromNative(Point native) const;
    Rect fromNative(const Rect& native) const;
};

} // namespace pilvo
