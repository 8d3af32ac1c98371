#pragma once

#include "platform/linux/x11_connection.h"
#include "platform/panel_windows.h"

#include <memory>

namespace pilvo {

/// Dock panels as X windows, set through a connection of the service's own: EWMH dock type,
/// above the others, sticky on every desktop, skipped by task bars and pagers; pointer input only
/// inside the window's input shape. When the toolkit does not run on X11 every call does nothing.
///
/// Panels should carry Qt::WindowStaysOnTopHint from their creation: without it the toolkit takes
/// the "above" state away whenever the window's flags change, and when that flag changes later
/// the toolkit replaces the X window at its next show, dropping what was set on the old one.
class PanelWindowsX11 final : public PanelWindows {
public:
    /// Made on the main thread.
    static std::unique_ptr<PanelWindowsX11> create();

    /// Sets the windows' properties through `connection`; without one, does nothing.
    explicit PanelWindowsX11(std::shared_ptr<X11Connection> connection);

    /// Also keeps the toolkit from replacing the dock type when the window's flags change, and
    /// puts the states and desktop back each time the window is shown (a window manager drops
    /// them when a window is hidden).
    void configureDockPanel(QWindow& window) override;
    void setInputRegion(QWindow& window, const QRegion& region) override;
    /// Switches the toolkit's "does not accept focus" flag, which also sets the window's input hint.
    void setAcceptsFocus(QWindow& window, bool accepts) override;
    /// _NET_ACTIVE_WINDOW of the root window.
    std::optional<std::uint64_t> activeWindow() override;
    /// Asks the window manager to activate a window that is still mapped; otherwise the keyboard
    /// goes to the window under the pointer's root (no window).
    void focusWindow(std::optional<std::uint64_t> window) override;
    void giveKeyboard(QWindow& window) override;
    /// _NET_WM_STRUT_PARTIAL (and the older _NET_WM_STRUT) for the band, removed for none; written
    /// only when the band changes.
    void reserveBottomBand(QWindow& window, const std::optional<QRect>& band) override;
    /// A child window in shared memory (`PanelSurfaceX11`).
    std::unique_ptr<PanelSurface> createSurface(QWindow& window, std::function<void()> lost) override;

    /// The X side of `reserveBottomBand`.
    void writeBottomStrut(xcb_window_t window, const std::optional<QRect>& band);

    /// The X side of `configureDockPanel` for a window that is not mapped: type, states, desktop.
    void configureDockWindow(xcb_window_t window);

    /// The X side of `setInputRegion`, with `region` in native pixels.
    void setInputShape(xcb_window_t window, const QRegion& region);

    /// `region` in window coordinates as native pixels at `ratio`, rounded outwards.
    static QRegion toNative(const QRegion& region, double ratio);

private:
    std::shared_ptr<X11Connection> connection_;
};

} // namespace pilvo
