#pragma once

#include "platform/panel_surface.h"
#include "platform/panel_windows.h"

#include <QRegion>
#include <QTimer>
#include <functional>
#include <memory>

class QPainter;
class QWidget;

namespace pilvo {

/// Draws a dock view into its panel's own surface, where the window system offers one, in place
/// of the toolkit's painting: the regions asked for are collected and drawn once per turn of the
/// event loop, and only they are shown. Made once the panel is on screen; until then, where there
/// is no surface, and from a frame that gets no picture on, the toolkit paints the view. Main
/// thread only.
class DockSurface {
public:
    /// Draws the view with the painter clipped to what must be drawn, already cleared.
    using Draw = std::function<void(QPainter& painter)>;

    /// `view` fills its panel; `panels` (may be null) makes the surface.
    DockSurface(QWidget& view, PanelWindows* panels, Draw draw);

    /// True when the surface shows the view; the first call after the panel is on screen makes it.
    bool use();

    /// True when the surface shows the view; makes nothing.
    bool isShowing() const { return surface_ != nullptr; }

    /// Draws `region` (view coordinates) in the next turn of the event loop.
    void invalidate(const QRegion& region);

    /// Draws everything in the next turn of the event loop.
    void invalidateAll();

private:
    void drawPending();
    /// The window lost what it showed; the picture still holds it.
    void showAllAgain();
    void giveBackToToolkit();
    static void clear(QImage& picture, const QRegion& pixels);
    QRegion devicePixels(const QRegion& region, double ratio) const;

    QWidget& view_;
    PanelWindows* panels_;
    Draw draw_;
    std::unique_ptr<PanelSurface> surface_;
    bool tried_ = false;
    QRegion pending_;
    bool showAll_ = false;
    QSize drawnSize_;
    QTimer drawSoon_;
};

} // namespace pilvo
