#pragma once

#include "platform/panel_windows.h"

#include <QHash>
#include <QRegion>
#include <functional>
#include <optional>
#include <vector>

namespace pilvo {

/// A surface whose picture is an image in memory; every show is recorded.
class FakePanelSurface final : public PanelSurface {
public:
    QImage* beginFrame(QSize devicePixels) override;
    void show(const QRegion& region) override;

    QImage picture;
    /// Every region shown, in order.
    std::vector<QRegion> shown;
    /// From the next frame on, no picture can be made.
    bool failing = false;
    /// What the window system calls when the window lost what it showed.
    std::function<void()> lost;
};

/// Records what the program asks of its panels' windows.
class FakePanelWindows final : public PanelWindows {
public:
    struct Panel {
        bool configured = false;
        /// Whether the window was already shown when it was configured.
        bool shownWhenConfigured = false;
        std::optional<QRegion> inputRegion;
        int inputRegionWrites = 0;
        bool acceptsFocus = false;
    };

    /// What was asked of `window`; a default record when nothing was.
    Panel panel(const QWindow& window) const { return panels_.value(&window); }

    void configureDockPanel(QWindow& window) override;
    void setInputRegion(QWindow& window, const QRegion& region) override;
    void setAcceptsFocus(QWindow& window, bool accepts) override;
    std::optional<std::uint64_t> activeWindow() override { return active; }
    /// Records the request and makes `window` the active one (none: no window).
    void focusWindow(std::optional<std::uint64_t> window) override;
    /// A `FakePanelSurface` while `offersSurfaces`, else none.
    std::unique_ptr<PanelSurface> createSurface(QWindow& window, std::function<void()> lost) override;

    /// Whether panels get surfaces; off, the toolkit paints them, as where the system has none.
    bool offersSurfaces = false;
    /// The surfaces handed out, while they live.
    std::vector<FakePanelSurface*> surfaces;

    /// The window with the keyboard, as `activeWindow` answers it.
    std::optional<std::uint64_t> active;
    /// Every `focusWindow` request, in order.
    std::vector<std::optional<std::uint64_t>> focusRequests;

private:
    QHash<const QWindow*, Panel> panels_;
};

} // namespace pilvo
