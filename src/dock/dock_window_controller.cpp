#include "dock/dock_window_controller.h"

#include "dock/dock_host.h"
#include "dock/dock_panel.h"
#include "dock/dock_view.h"

#include <QWindow>

namespace pilvo {

DockWindowController::DockWindowController(const ScreenInfo& screen, DockHost& host, bool fullScreenOverlay)
    : displayID_(screen.displayID),
      panel_(std::make_unique<DockPanel>(host.panelWindows(), fullScreenOverlay)) {
    const Rect& frame = screen.frame;
    // Global coordinates are y down: the panel's top lies one panel height above the screen's bottom.
    panel_->setGeometry(static_cast<int>(frame.minX()),
                        static_cast<int>(frame.maxY() - DockView::panelHeight),
                        static_cast<int>(frame.width()), static_cast<int>(DockView::panelHeight));
    if (screen.screen != nullptr) {
        panel_->setScreen(screen.screen);
    }
    // The window must exist before it is configured and first shown.
    panel_->winId();
    if (PanelWindows* panels = host.panelWindows()) {
        panels->configureDockPanel(*panel_->windowHandle());
        panels->setAcceptsFocus(*panel_->windowHandle(), false);
    }
    dockView_ =
        new DockView(host, Size{frame.width(), DockView::panelHeight}, fullScreenOverlay, panel_.get());
    dockView_->setScreen(screen);
    panel_->setContent(dockView_);
    if (!fullScreenOverlay) {
        panel_->show();
    }
    dockView_->start();
}

DockWindowController::~DockWindowController() {
    close();
}

void DockWindowController::close() {
    dockView_->stop();
    panel_->close();
}

} // namespace pilvo
