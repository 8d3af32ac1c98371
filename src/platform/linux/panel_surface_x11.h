#pragma once

#include "platform/linux/x11_connection.h"
#include "platform/panel_surface.h"

#include <QAbstractNativeEventFilter>
#include <functional>
#include <memory>

class QWindow;

namespace pilvo {

/// A panel surface on X11: a child window that covers the panel's window, takes no input (the
/// panel's window below it gets every event) and shows a picture in shared memory. Shown parts are
/// copied by the server from the shared picture; the next frame waits only for the server's note
/// that it finished reading, which has come long before at any frame rate, so no frame waits for
/// a round trip, and nothing wakes the program between frames. Main thread only.
class PanelSurfaceX11 final : public QAbstractNativeEventFilter, public PanelSurface {
public:
    /// Covers `window`, whose native window must exist and be shown. `lost` is called when the
    /// window is shown anew and everything in it must be drawn again. Null without a display, the
    /// shared-memory extension, or when the server refuses the window or the memory.
    static std::unique_ptr<PanelSurfaceX11> create(QWindow& window, std::function<void()> lost);
    ~PanelSurfaceX11() override;
    PanelSurfaceX11(const PanelSurfaceX11&) = delete;
    PanelSurfaceX11& operator=(const PanelSurfaceX11&) = delete;

    QImage* beginFrame(QSize devicePixels) override;
    void show(const QRegion& region) override;

    /// Watches the toolkit's connection for the child window's exposures.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Segment;

    PanelSurfaceX11(QWindow& window, std::unique_ptr<X11Connection> connection, std::function<void()> lost);
    bool createWindow();
    void watchExposures();
    bool resize(QSize devicePixels);
    void releaseSegment();
    void awaitReading();

    QWindow& window_;
    std::unique_ptr<X11Connection> connection_;
    std::function<void()> lost_;
    xcb_window_t child_ = XCB_WINDOW_NONE;
    xcb_gcontext_t context_ = 0;
    std::uint8_t completionEvent_ = 0;
    std::unique_ptr<Segment> segment_;
    QImage picture_;
    bool reading_ = false;
};

} // namespace pilvo
