#include "dock/dock_surface.h"

#include <QBackingStore>
#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace pilvo {

DockSurface::DockSurface(QWidget& view, PanelWindows* panels, Draw draw)
    : view_(view), panels_(panels), draw_(std::move(draw)) {
    drawSoon_.setSingleShot(true);
    drawSoon_.setInterval(0);
    QObject::connect(&drawSoon_, &QTimer::timeout, [this] { drawPending(); });
}

bool DockSurface::use() {
    if (surface_ || tried_ || panels_ == nullptr) {
        return surface_ != nullptr;
    }
    QWidget* panel = view_.window();
    QWindow* window = panel != &view_ ? panel->windowHandle() : nullptr;
    if (window == nullptr || !window->isExposed()) {
        return false;
    }
    tried_ = true;
    surface_ = panels_->createSurface(*window, [this] { invalidateAll(); });
    if (surface_) {
        // The toolkit would paint and show its own picture of the panel over the surface's; the
        // picture it keeps for that is no longer needed.
        panel->setUpdatesEnabled(false);
        if (QBackingStore* store = panel->backingStore()) {
            store->resize(QSize(1, 1));
        }
        invalidateAll();
    }
    return surface_ != nullptr;
}

void DockSurface::invalidate(const QRegion& region) {
    pending_ += region;
    drawSoon_.start();
}

void DockSurface::invalidateAll() {
    invalidate(view_.rect());
}

void DockSurface::drawPending() {
    QWindow* window = view_.window()->windowHandle();
    if (!surface_ || window == nullptr) {
        return;
    }
    const double ratio = window->devicePixelRatio();
    QImage* picture = surface_->beginFrame((QSizeF(view_.size()) * ratio).toSize());
    if (picture != nullptr && picture->size() != drawnSize_) {
        // A picture of a new size starts out empty.
        drawnSize_ = picture->size();
        pending_ = view_.rect();
    }
    const QRegion region = pending_ & view_.rect();
    pending_ = QRegion();
    if (picture == nullptr || region.isEmpty()) {
        return;
    }
    picture->setDevicePixelRatio(ratio);
    {
        QPainter painter(picture);
        painter.setClipRegion(region);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& rect : region) {
            painter.fillRect(rect, Qt::transparent);
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        draw_(painter);
    }
    surface_->show(devicePixels(region, ratio));
}

// Grown to whole device pixels, so that every pixel drawn into is shown.
QRegion DockSurface::devicePixels(const QRegion& region, double ratio) const {
    if (ratio == 1) {
        return region;
    }
    QRegion pixels;
    for (const QRect& rect : region) {
        pixels += QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio)
                      .toAlignedRect();
    }
    return pixels;
}

} // namespace pilvo
