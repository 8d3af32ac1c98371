#pragma once

#include "core/geometry.h"
#include "dock/dock_scene.h"
#include "platform/image.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <cmath>

namespace pilvo::testing {

/// A 512-pixel icon: transparent with an opaque square of `color`, `margin` pixels in from each side.
inline ImageRef squareIcon(const QColor& color, int margin = 0) {
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(margin, margin, 512 - 2 * margin, 512 - 2 * margin, color);
    return makeImageRef(image);
}

/// A transparent target of `size` points at `scale` pixels per point.
inline QImage transparentCanvas(Size size, double scale) {
    QImage image(static_cast<int>(size.width * scale), static_cast<int>(size.height * scale),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

/// The pixel under the dock point `p` (y up) of a view `viewHeight` points high.
inline QColor pixelAt(const QImage& image, double viewHeight, Point p) {
    const double scale = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(std::floor(p.x * scale)),
                            static_cast<int>(std::floor((viewHeight - p.y) * scale)));
}

/// The largest difference of one channel (alpha included) between two colours.
inline int colourDistance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
}

/// Whether any pixel of `image` is not fully transparent.
inline bool anythingDrawn(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                return true;
            }
        }
    }
    return false;
}

} // namespace pilvo::testing
