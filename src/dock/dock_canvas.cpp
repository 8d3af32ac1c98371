#include "dock/dock_canvas.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pilvo {

DockCanvas::DockCanvas(QPainter& painter, double height) : painter_(painter) {
    painter_.save();
    painter_.translate(0, height);
    painter_.scale(1, -1);
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
}

DockCanvas::~DockCanvas() {
    painter_.restore();
}

void DockCanvas::drawImage(QPainter& painter, const QImage& image, const Rect& target) {
    drawImage(painter, image, target, QRectF(0, 0, image.width(), image.height()));
}

void DockCanvas::drawImage(QPainter& painter, const QImage& image, const Rect& target, const QRectF& source) {
    // Drawn at the target's place on screen without any transform, so the image lands upright and Qt
    // blits it on its fast scaling path; a flipped transform would send every pixel down the generic
    // transformed path.
    const QTransform world = painter.worldTransform();
    const QRectF placed = world.mapRect(qtRect(target));
    painter.setWorldTransform(QTransform());
    painter.drawImage(placed, image, source);
    painter.setWorldTransform(world);
}

void DockCanvas::blit(QPainter& painter, const QImage& image, const Rect& target, const Rect& visible) {
    const DevicePixels pixels(painter);
    const QRectF placed = pixels.toDevice().mapRect(qtRect(target));
    const QPoint origin(static_cast<int>(std::lround(placed.left())),
                        static_cast<int>(std::lround(placed.top())));
    const QRect shown =
        pixels.toDevice().mapRect(qtRect(visible)).toAlignedRect() & QRect(origin, image.size());
    if (!shown.isEmpty()) {
        pixels.copy(image, shown.topLeft(), shown.translated(-origin));
    }
}

DockCanvas::DevicePixels::DevicePixels(QPainter& painter)
    : painter_(painter), world_(painter.worldTransform()) {
    const double ratio = painter.device()->devicePixelRatioF();
    toDevice_ = world_ * QTransform::fromScale(ratio, ratio);
    painter_.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
}

DockCanvas::DevicePixels::~DevicePixels() {
    painter_.setWorldTransform(world_);
}

void DockCanvas::DevicePixels::copy(const QImage& image, QPoint place, const QRect& source) const {
    // Nothing to filter in a copy, and the smoothing hint alone sends Qt down a slower path.
    const bool smooth = painter_.testRenderHint(QPainter::SmoothPixmapTransform);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int top = 0; top < source.height(); top += bandRows) {
        const int rows = std::min(bandRows, source.height() - top);
        painter_.drawImage(place + QPoint(0, top), image,
                           QRect(source.left(), source.top() + top, source.width(), rows));
    }
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void DockCanvas::DevicePixels::fill(const QRectF& rect, const QLinearGradient& gradient) const {
    QLinearGradient placed = gradient;
    placed.setCoordinateMode(QGradient::LogicalMode);
    placed.setStart(rect.left(), rect.top());
    placed.setFinalStop(rect.left(), rect.bottom());
    for (double top = rect.top(); top < rect.bottom(); top += bandRows) {
        painter_.fillRect(
            QRectF(rect.left(), top, rect.width(), std::min<double>(bandRows, rect.bottom() - top)), placed);
    }
}

void DockCanvas::inBands(QPainter& painter, const QRectF& bounds, const std::function<void()>& draw) {
    const QTransform world = painter.worldTransform();
    const QTransform back = world.inverted();
    const QRect placed = world.mapRect(bounds).toAlignedRect();
    // Clip bands are whole widget rows, so every pixel gets the coverage an unclipped stroke gives it.
    const int rows = std::max(1, static_cast<int>(bandRows / painter.device()->devicePixelRatioF()));
    // One band needs no clip, which is dear to combine with a painter's clip of many rectangles.
    if (placed.height() <= rows) {
        draw();
        return;
    }
    for (int top = placed.top(); top <= placed.bottom(); top += rows) {
        painter.save();
        painter.setClipRect(back.mapRect(QRectF(placed.left(), top, placed.width(), rows)),
                            Qt::IntersectClip);
        draw();
        painter.restore();
    }
}

QSize DockCanvas::devicePixels(Size size, double backingScale) {
    return {static_cast<int>(std::lround(size.width * backingScale)),
            static_cast<int>(std::lround(size.height * backingScale))};
}

} // namespace pilvo
