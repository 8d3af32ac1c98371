// The application delegate's docks per screen and the window-avoidance bands they leave.
#include "app/app_delegate.h"
#include "app/avoidance_regions.h"
#include "dock/dock_view.h"
#include "model/dock_preferences.h"
#include "model/folder_access_store.h"
#include "platform/platform.h"
#include "windows/window_manager.h"

namespace pilvo {

DockPreferences& AppDelegate::preferences() {
    return DockPreferences::shared();
}

WindowManager& AppDelegate::windowManager() {
    return WindowManager::shared();
}

FolderAccessStore& AppDelegate::folderAccess() {
    return FolderAccessStore::shared();
}

void AppDelegate::rebuildDocks() {
    const UserDefaults& defaults = DockPreferences::shared().defaults();
    showsAllDisplays_ = defaults.boolValue(PreferenceKey::allDisplays);
    for (const auto& dock : docks_) {
        dock->close();
    }
    docks_.clear();

    const auto& screenService = Platform::current().screens;
    std::vector<ScreenInfo> screens = screenService ? screenService->screens() : std::vector<ScreenInfo>{};
    if (!defaults.boolValue(PreferenceKey::allDisplays) && screens.size() > 1) {
        screens.resize(1);
    }
    for (const ScreenInfo& screen : screens) {
        docks_.push_back(std::make_unique<DockWindowController>(screen, *this, false));
        docks_.push_back(std::make_unique<DockWindowController>(screen, *this, true));
    }
    updateWindowAvoidance();
}

void AppDelegate::focusDock() {
    if (docks_.empty()) {
        return;
    }
    const auto& pointer = Platform::current().pointer;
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

void AppDelegate::updateWindowAvoidance() {
    const auto& screenService = Platform::current().screens;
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
    const UserDefaults& defaults = DockPreferences::shared().defaults();
    const bool enabled = defaults.boolValue(PreferenceKey::keepWindowsAboveDock) &&
                         !defaults.boolValue(PreferenceKey::autoHide);
    windowAvoidance_->update(avoidanceRegions(screens, dockOn), enabled);
}

} // namespace pilvo
