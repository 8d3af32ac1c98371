// The application delegate's docks per screen and the window-avoidance bands they leave.
#include "app/app_delegate.h"
#include "app/avoidance_regions.h"
#include "app/display_arrangement.h"
#include "dock/dock_panel.h"
#include "dock/dock_view.h"
#include "platform/panel_windows.h"

#include <QWindow>
#include <algorithm>

namespace pilvo {

void AppDelegate::rebuildDocks() {
    showsAllDisplays_ = defaults_.boolValue(PreferenceKey::allDisplays);
    for (const auto& dock : docks_) {
        dock->close();
    }
    docks_.clear();

    const auto& screenService = platform_.screens;
    std::vector<ScreenInfo> screens = screenService ? screenService->screens() : std::vector<ScreenInfo>{};
    dockScreens_ = screens;
    if (!defaults_.boolValue(PreferenceKey::allDisplays) && screens.size() > 1) {
        screens.resize(1);
    }
    for (const ScreenInfo& screen : screens) {
        docks_.push_back(std::make_unique<DockWindowController>(screen, *this, false));
        docks_.push_back(std::make_unique<DockWindowController>(screen, *this, true));
    }
    updateWindowAvoidance();
}

// Reserving the docks' own bands changes the screens' visible frames, as other panels do; no dock
// moves for that, so only the avoidance bands follow. Rebuilding there would replace the panels,
// which would give their bands back and reserve them again.
void AppDelegate::screenParametersChanged() {
    const auto& screenService = platform_.screens;
    if (sameDisplayArrangement(screenService ? screenService->screens() : std::vector<ScreenInfo>{},
                               dockScreens_)) {
        updateWindowAvoidance();
    } else {
        rebuildDocks();
    }
}

void AppDelegate::focusDock() {
    if (docks_.empty()) {
        return;
    }
    const auto& pointer = platform_.pointer;
    const std::optional<Point> position = pointer ? pointer->position() : std::nullopt;
    for (const auto& dock : docks_) {
        DockView& view = dock->dockView();
        const std::optional<ScreenInfo>& screen = view.screenInfo();
        if (!screen || !position || !screen->frame.contains(*position)) {
            continue;
        }
        if (view.isFullScreenOverlay() == fullScreenState_.contains(*screen)) {
            view.beginKeyboardNavigation();
            return;
        }
    }
    docks_.front()->dockView().beginKeyboardNavigation();
}

void AppDelegate::reloadDockViews() {
    for (const auto& dock : docks_) {
        dock->dockView().reload();
    }
}

void AppDelegate::relayOutDocks() {
    for (const auto& dock : docks_) {
        dock->dockView().refreshLayout();
    }
}

std::optional<double> AppDelegate::referenceDockWidth() {
    if (docks_.empty()) {
        return std::nullopt;
    }
    return docks_.front()->dockView().width();
}

void AppDelegate::updateWindowAvoidance() {
    const auto& screenService = platform_.screens;
    const std::vector<ScreenInfo> screens =
        screenService ? screenService->screens() : std::vector<ScreenInfo>{};
    const auto dockOn = [this](std::uint32_t displayID) -> std::optional<DisplayDock> {
        for (const auto& dock : docks_) {
            if (dock->displayID() == displayID) {
                DockView& view = dock->dockView();
                return DisplayDock{view.restingContentHeight(), view.isInFullScreenSpace()};
            }
        }
        return std::nullopt;
    };
    const bool enabled = defaults_.boolValue(PreferenceKey::keepWindowsAboveDock) &&
                         !defaults_.boolValue(PreferenceKey::autoHide);
    windowAvoidance_->update(avoidanceRegions(screens, dockOn), enabled);
    reserveDockBands(screens, enabled);
}

// Windows that the window manager maximises stay clear of the resting docks, as the avoidance
// keeps other windows clear; a full-screen window still covers them.
void AppDelegate::reserveDockBands(const std::vector<ScreenInfo>& screens, bool enabled) {
    PanelWindows* panels = platform_.panelWindows.get();
    // A new strut while the divider is dragged makes the window manager end the drag; the band
    // follows when the drag ends.
    const bool resizing = std::ranges::any_of(
        docks_, [](const auto& dock) { return dock->dockView().dividerResize().session().has_value(); });
    if (panels == nullptr || resizing) {
        return;
    }
    for (const auto& dock : docks_) {
        DockView& view = dock->dockView();
        QWindow* window = dock->panel().windowHandle();
        if (view.isFullScreenOverlay() || window == nullptr) {
            continue;
        }
        const auto screen = std::find_if(screens.begin(), screens.end(), [&](const ScreenInfo& info) {
            return info.displayID == dock->displayID();
        });
        std::optional<QRect> band;
        if (enabled && screen != screens.end()) {
            const Rect pixels = restingDockBand(*screen, DisplayDock{view.restingContentHeight(), false});
            band = QRect(static_cast<int>(pixels.minX()), static_cast<int>(pixels.minY()),
                         static_cast<int>(pixels.width()), static_cast<int>(pixels.height()));
        }
        panels->reserveBottomBand(*window, band);
    }
}

} // namespace pilvo
