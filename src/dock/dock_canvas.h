#pragma once

#include "core/geometry.h"

#include <QLinearGradient>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <functional>

class QImage;
class QPainter;

namespace pilvo {

/// Turns a painter in Qt's widget coordinates (y down) into one in the dock's coordinates (points,
/// origin at the bottom left, y up) for as long as it lives, then restores the painter. The flip
/// happens here only; everything drawn through it is laid out y up.
class DockCanvas {
public:
    /// `height` is the height in points of the view being painted.
    DockCanvas(QPainter& painter, double height);
    ~DockCanvas();
    DockCanvas(const DockCanvas&) = delete;
    DockCanvas& operator=(const DockCanvas&) = delete;

    /// Draws `image` upright on screen into `target` (y up), smoothly scaled. The painter's transform
    /// must keep axes aligned (translations, scales, the flip); the dock never rotates.
    static void drawImage(QPainter& painter, const QImage& image, const Rect& target);
    /// Draws the part `source` (image pixels, top row first) upright on screen into `target`.
    static void drawImage(QPainter& painter, const QImage& image, const Rect& target, const QRectF& source);

    /// Copies `image`, which is `target`'s size in device pixels, unscaled onto the device pixel grid at
    /// `target`'s place (rounded to whole pixels), showing only its part inside `visible`. This is the
    /// cheapest way to put a picture on screen: no filtering, no transform.
    static void blit(QPainter& painter, const QImage& image, const Rect& target, const Rect& visible);

    /// While it lives, the painter draws in device pixels (y down, no transform); `toDevice()` maps
    /// the painter units in use before into them.
    class DevicePixels {
    public:
        explicit DevicePixels(QPainter& painter);
        ~DevicePixels();
        DevicePixels(const DevicePixels&) = delete;
        DevicePixels& operator=(const DevicePixels&) = delete;

        const QTransform& toDevice() const { return toDevice_; }

        /// Copies the part `source` of `image` unscaled to `place`.
        void copy(const QImage& image, QPoint place, const QRect& source) const;
        /// Fills `rect` with `gradient`, whose coordinates are relative to `rect` (0 to 1).
        void fill(const QRectF& rect, const QLinearGradient& gradient) const;

    private:
        QPainter& painter_;
        QTransform world_;
        QTransform toDevice_;
    };

    /// Qt hands every fill of 96 rows or more to a thread pool; for pictures as small as the dock's
    /// the hand-off costs more than it saves, so tall copies and fills go in bands of fewer rows.
    static constexpr int bandRows = 64;

    /// Runs `draw` once per band of at most `bandRows` device rows across `bounds` (painter units),
    /// clipped to that band, so strokes and lines stay off Qt's thread pool; bounds that fit in one
    /// band are drawn once, unclipped. `draw` sets its own pen and stays inside `bounds`.
    static void inBands(QPainter& painter, const QRectF& bounds, const std::function<void()>& draw);

    /// The number of device pixels `size` points cover at `backingScale`, rounded.
    static QSize devicePixels(Size size, double backingScale);

    /// The same rectangle as Qt's type, for handing to QPainter.
    static QRectF qtRect(const Rect& rect) { return {rect.minX(), rect.minY(), rect.width(), rect.height()}; }

private:
    QPainter& painter_;
};

} // namespace pilvo
