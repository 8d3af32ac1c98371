#pragma once

#include "platform/screens.h"

#include <cstdint>
#include <memory>

namespace pilvo {

class DockHost;
class DockPanel;
class DockView;

/// One dock panel with its dock view on one screen: the normal panel, shown at once, or the
/// full-screen overlay, which the view's frame loop brings in while its screen shows a
/// full-screen space. Main thread only.
class DockWindowController {
public:
    /// Builds the panel along the bottom edge of `screen`, configures it as a dock panel, shows the
    /// normal one and starts the view.
    DockWindowController(const ScreenInfo& screen, DockHost& host, bool fullScreenOverlay);
    ~DockWindowController();
    DockWindowController(const DockWindowController&) = delete;
    DockWindowController& operator=(const DockWindowController&) = delete;

    /// The screen's display number; 0 when it has none. Docks are matched to displays by it.
    std::uint32_t displayID() const { return displayID_; }

    DockView& dockView() const { return *dockView_; }
    DockPanel& panel() const { return *panel_; }

    /// Stops the view's frame loop and space observer and closes the panel. Safe to call again.
    void close();

private:
    std::uint32_t displayID_;
    std::unique_ptr<DockPanel> panel_;
    DockView* dockView_;
};

} // namespace pilvo
