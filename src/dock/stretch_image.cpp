/*
 * Draws one cached picture at any width as two fixed ends and a gradient-filled middle. make
 * samples the centre column once into gradient stops; draw maps the target to device pixels, sizes
 * the ends and fills what remains between them. If the device scale equals the picture's own, the
 * ends are copied on whole pixels, otherwise they are scaled.
 */
#include "dock/stretch_image.h"

#include "dock/dock_canvas.h"

#include <QPainter>
#include <cmath>

namespace pilvo {

namespace {

constexpr double sameScale = 1e-9;

} // namespace

StretchImage StretchImage::make(QImage image, double pixelsPerUnit, double margin, double capWidth) {
    StretchImage result{.image = std::move(image),
                        .pixelsPerUnit = pixelsPerUnit,
                        .margin = margin,
                        .capWidth = capWidth,
                        .middle = QLinearGradient(0, 0, 0, 1)};
    const QImage& picture = result.image;
    const double rows = picture.height();
    for (int row = 0; row < picture.height(); ++row) {
        const QRgb pixel = picture.pixel(picture.width() / 2, row);
        // Stops sit at row centres: 4 rows give 0.125, 0.375, 0.625 and 0.875. Gradient stops take
        // colours that are not premultiplied, hence the conversion.
        result.middle.setColorAt((row + 0.5) / rows, QColor::fromRgba(qUnpremultiply(pixel)));
    }
    return result;
}

void StretchImage::draw(QPainter& painter, const Rect& target, double unit, double opacity) const {
    if (image.isNull()) {
        return;
    }
    const double oldOpacity = painter.opacity();
    painter.setOpacity(oldOpacity * opacity);
    const DockCanvas::DevicePixels pixels(painter);
    const QTransform& toDevice = pixels.toDevice();
    const double deviceScale = std::abs(toDevice.m11()) * unit;
    // Both axes must match; the absolute values allow for a transform that flips y.
    const bool unscaled = std::abs(deviceScale - pixelsPerUnit) < sameScale &&
                          std::abs(std::abs(toDevice.m22()) * unit - pixelsPerUnit) < sameScale;
    const double outerMargin = margin * unit;
    QRectF outer = toDevice.mapRect(DockCanvas::qtRect(target.insetBy(-outerMargin, -outerMargin)));
    // Each end takes at most half the shape, so the ends meet instead of overlapping: width 20 at
    // unit 2 leaves 5 units per end even when capWidth is 8.
    const double endUnits = margin + std::min(capWidth, target.width() / unit / 2);
    double endSource = endUnits * pixelsPerUnit;
    double endDevice = endUnits * deviceScale;
    const int height = image.height();
    if (unscaled) {
        // Anchored at the bottom: any part pixel of the picture's height lies in its top margin.
        const double bottom = std::round(outer.bottom());
        outer = QRectF(std::round(outer.left()), bottom - height, std::round(outer.width()), height);
        // Source and device ends share one whole pixel count, so the copies need no resampling and
        // the fill starts exactly where they stop.
        endSource = endDevice = std::round(endSource);
        const int end = static_cast<int>(endSource);
        pixels.copy(image, outer.topLeft().toPoint(), QRect(0, 0, end, height));
        pixels.copy(image, QPoint(static_cast<int>(outer.right() - end), static_cast<int>(outer.top())),
                    QRect(image.width() - end, 0, end, height));
    } else {
        painter.drawImage(QRectF(outer.topLeft(), QSizeF(endDevice, outer.height())), image,
                          QRectF(0, 0, endSource, height));
        painter.drawImage(QRectF(outer.right() - endDevice, outer.top(), endDevice, outer.height()), image,
                          QRectF(image.width() - endSource, 0, endSource, height));
    }
    // Nothing is left to fill when the two ends already meet.
    if (outer.width() > 2 * endDevice) {
        pixels.fill(
            QRectF(outer.left() + endDevice, outer.top(), outer.width() - 2 * endDevice, outer.height()),
            middle);
    }
    painter.setOpacity(oldOpacity);
}

} // namespace pilvo
