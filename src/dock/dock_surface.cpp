#include "dock/dock_surface.h"

#include <QBackingStore>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <cstring>
#include <utility>

namespace pilvo {

namespace {

constexpr int bytesPerPixel = 4;

} // namespace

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
    surface_ = panels_->createSurface(*window, [this] { showAllAgain(); });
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

// Without a picture (no memory for one) the view would show nothing at all.
void DockSurface::giveBackToToolkit() {
    surface_.reset();
    pending_ = QRegion();
    drawnSize_ = QSize();
    view_.window()->setUpdatesEnabled(true);
    view_.update();
}

void DockSurface::invalidate(const QRegion& region) {
    pending_ += region;
    drawSoon_.start();
}

void DockSurface::invalidateAll() {
    invalidate(view_.rect());
}

// Sent again, not drawn again: clearing the whole picture would also touch the memory of what
// stays transparent.
void DockSurface::showAllAgain() {
    showAll_ = true;
    drawSoon_.start();
}

void DockSurface::drawPending() {
    QWindow* window = view_.window()->windowHandle();
    if (!surface_ || window == nullptr) {
        return;
    }
    const double ratio = window->devicePixelRatio();
    QImage* picture = surface_->beginFrame((QSizeF(view_.size()) * ratio).toSize());
    // A picture of a new size starts out transparent: all of it is drawn, but none of it cleared,
    // so that the memory of what stays transparent is never used.
    const bool fresh = picture != nullptr && picture->size() != drawnSize_;
    if (fresh) {
        drawnSize_ = picture->size();
        pending_ = view_.rect();
    }
    if (picture == nullptr && !view_.size().isEmpty()) {
        giveBackToToolkit();
        return;
    }
    const QRegion region = pending_ & view_.rect();
    pending_ = QRegion();
    const bool showAll = std::exchange(showAll_, false);
    if (picture == nullptr || (region.isEmpty() && !showAll)) {
        return;
    }
    picture->setDevicePixelRatio(ratio);
    const QRegion pixels = devicePixels(region, ratio) & picture->rect();
    if (!region.isEmpty()) {
        if (!fresh) {
            clear(*picture, pixels);
        }
        QPainter painter(picture);
        painter.setClipRegion(region);
        draw_(painter);
    }
    surface_->show(showAll ? QRegion(picture->rect()) : pixels);
}

// Rows of zeros are far cheaper than a painter's fill through a clip of many rectangles.
void DockSurface::clear(QImage& picture, const QRegion& pixels) {
    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    for (const QRect& rect : pixels) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            std::memset(bits + y * stride + rect.x() * bytesPerPixel, 0,
                        static_cast<std::size_t>(rect.width()) * bytesPerPixel);
        }
    }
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
