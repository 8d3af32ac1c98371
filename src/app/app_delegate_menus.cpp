// The application delegate's menus, the status item and the small actions behind them.
#include "app/add_items_panel.h"
#include "app/app_delegate.h"
#include "app/support_page.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>

namespace pilvo {

// Builds each menu from its own set of handlers. showSettings() takes its shortcuts from mainMenu_
// when it first makes the window, so this has to run before that.
void AppDelegate::installMenus() {
    mainMenu_ = ProgramMenu::makeApplicationMenu(menuActions());
    statusItem_ = std::make_unique<StatusItem>(makeMenu(), logger_);
}

std::unique_ptr<QMenu> AppDelegate::makeMenu() {
    return ProgramMenu::make(menuActions());
}

// Every handler holds the delegate weakly and does nothing once it is gone.
ProgramMenu::Actions AppDelegate::menuActions() {
    const QPointer<AppDelegate> weakSelf(this);
    // Looks the delegate up at each call, not when the menu is built: a QPointer turns null once
    // its object is destroyed.
    const auto weakly = [weakSelf](void (AppDelegate::*member)()) {
        return [weakSelf, member] {
            if (AppDelegate* self = weakSelf.data()) {
                (self->*member)();
            }
        };
    };
    // The open handler keeps its own copy of the workspace pointer and quit needs no object, so
    // neither looks at the delegate. The updater is a plain pointer to a member and is valid only
    // while the delegate lives.
    return {.showSettings = weakly(&AppDelegate::showSettings),
            .showSupportPage = weakly(&AppDelegate::showSupportPage),
            .focusDock = weakly(&AppDelegate::focusDock),
            .addItems = weakly(&AppDelegate::addItems),
            .importSystemDock =
                [weakSelf] {
                    if (weakSelf) {
                        weakSelf->model_->restoreSystemPins();
                    }
                },
            .open = [workspace = platform_.workspace](const QUrl& url) { workspace->open(url); },
            .quit = [] { QCoreApplication::quit(); },
            .updater = &updater_};
}

void AppDelegate::showSupportPage() {
    // The page object is a temporary that lives only until show() returns.
    SupportPage(SupportPage::builtAddress(), *platform_.workspace, platform_.alerts.get()).show();
}

void AppDelegate::addItems() {
    AddItemsPanel::addItems(*model_);
}

} // namespace pilvo
