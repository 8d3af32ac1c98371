// The application delegate's settings window and what the window reaches through it.
#include "app/app_delegate.h"
#include "app/settings_controller.h"
#include "dock/dock_view.h"

namespace pilvo {

void AppDelegate::showSettings() {
    if (!settings_) {
        settings_ = std::make_unique<SettingsController>(*this);
        // The application menu has no bar here; its shortcuts are live in the program's window.
        settings_->addActions(mainMenu_->actions());
    }
    settings_->refresh();
    settings_->show();
    settings_->raise();
    settings_->activateWindow();
}

void AppDelegate::updateSettingsSizing() {
    if (settings_) {
        settings_->updateSizingControls();
    }
}

void AppDelegate::refreshSettings() {
    if (settings_) {
        settings_->refresh();
    }
}

DockView* AppDelegate::sizingDockView() {
    return docks_.empty() ? nullptr : &docks_.front()->dockView();
}

bool AppDelegate::isSystemDockHidden() const {
    return integration_.isEnabled();
}

void AppDelegate::restoreSystemDock() {
    integration_.restore();
}

void AppDelegate::hideSystemDock() {
    integration_.enable();
}

LoginItemService* AppDelegate::loginItem() {
    return platform_.loginItem.get();
}

bool AppDelegate::hasWindowControlAccess() const {
    return windowManager_.isTrusted();
}

void AppDelegate::requestWindowControlAccess() {
    windowManager_.requestAccess();
}

void AppDelegate::openAddress(const QUrl& url) {
    platform_.workspace->open(url);
}

AlertService* AppDelegate::alerts() {
    return platform_.alerts.get();
}

} // namespace pilvo
