/*
 * Records requests per window and hands out surfaces that draw into memory. A window's record
 * comes into being with the first request about it.
 */
#include "support/fake_panel_windows.h"

#include <QWindow>

namespace pilvo {

void FakePanelWindows::configureDockPanel(QWindow& window) {
    Panel& panel = panels_[&window];
    panel.configured = true;
    // Captured at the time of the call, so showing the window later does not alter it.
    panel.shownWhenConfigured = window.isVisible();
}

void FakePanelWindows::setInputRegion(QWindow& window, const QRegion& region) {
    Panel& panel = panels_[&window];
    panel.inputRegion = region;
    ++panel.inputRegionWrites;
}

void FakePanelWindows::setAcceptsFocus(QWindow& window, bool accepts) {
    panels_[&window].acceptsFocus = accepts;
}

void FakePanelWindows::focusWindow(std::optional<std::uint64_t> window) {
    focusRequests.push_back(window);
    active = window;
}

std::unique_ptr<PanelSurface> FakePanelWindows::createSurface(QWindow&, std::function<void()> lost) {
    if (!offersSurfaces) {
        return nullptr;
    }
    auto surface = std::make_unique<FakePanelSurface>();
    surface->lost = std::move(lost);
    // The caller owns the surface; this pointer is valid only as long as the caller keeps it.
    surfaces.push_back(surface.get());
    return surface;
}

QImage* FakePanelSurface::beginFrame(QSize devicePixels) {
    if (failing) {
        return nullptr;
    }
    // A frame of the same size keeps the earlier pixels; a new size starts out transparent.
    if (picture.size() != devicePixels) {
        picture = QImage(devicePixels, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
    }
    return &picture;
}

void FakePanelSurface::show(const QRegion& region) {
    shown.push_back(region);
}

} // namespace pilvo
