/*
 * Builds the two menus afresh from a set of handlers. Both builders add their items in display
 * order through the helpers, which copy each handler into the item, so an item does not depend on
 * the Actions object once the menu is made; the updater alone is held by pointer. The finished
 * menu goes to the caller, and its items belong to it.
 */
#include "app/program_menu.h"

#include "app/software_updater.h"
#include "model/action_menu_item.h"

#include <QKeySequence>
#include <QMenu>

namespace pilvo {

namespace {

const QString programTitle = QStringLiteral("Pilvo");

// A handler for a slot that may be empty.
std::function<void()> safely(const std::function<void()>& action) {
    return [action] {
        if (action) {
            action();
        }
    };
}

// The menu is the item's parent and so deletes it; the returned pointer is for further set-up
// only.
QAction* addItem(QMenu& menu, const QString& title, const QString& key, const std::function<void()>& action) {
    auto* item = new ActionMenuItem(title, key, safely(action), &menu);
    menu.addAction(item);
    return item;
}

void addUpdatesItem(QMenu& menu, SoftwareUpdater* updater) {
    QAction* item = menu.addAction(QStringLiteral("Check for Updates…"));
    if (updater != nullptr) {
        // With the updater as receiver, Qt drops the connection when the updater is destroyed;
        // without one the item stays enabled but unconnected.
        QObject::connect(item, &QAction::triggered, updater, &SoftwareUpdater::checkForUpdates);
    }
}

void addOpenItem(QMenu& menu, const QString& title, const QUrl& url,
                 const std::function<void(const QUrl&)>& open) {
    addItem(menu, title, QString(), [open, url] {
        if (open) {
            open(url);
        }
    });
}

// Shown beside the title; the chord is live only while the menu itself has the keyboard.
void showOnly(QMenu& menu) {
    for (QAction* action : menu.actions()) {
        action->setShortcutContext(Qt::WidgetShortcut);
    }
}

} // namespace

std::unique_ptr<QMenu> ProgramMenu::make(const Actions& actions) {
    auto menu = std::make_unique<QMenu>(programTitle);
    // A disabled first entry serves as the heading.
    menu->addAction(programTitle)->setEnabled(false);
    addItem(*menu, QStringLiteral("Settings…"), QStringLiteral(","), actions.showSettings);
    addUpdatesItem(*menu, actions.updater);
    addItem(*menu, QStringLiteral("Tip the Developer…"), QString(), actions.showSupportPage);
    addItem(*menu, QStringLiteral("Focus Pilvo"), QString(), actions.focusDock)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
    addItem(*menu, QStringLiteral("Add Applications or Folders…"), QString(), actions.addItems);
    addItem(*menu, QStringLiteral("Import Current System Dock"), QString(), actions.importSystemDock);
    menu->addSeparator();
    addOpenItem(*menu, QStringLiteral("Show Applications"), applicationsFolder, actions.open);
    addOpenItem(*menu, QStringLiteral("Mission Control"), missionControl, actions.open);
    menu->addSeparator();
    // A doubled ampersand shows as a single one; one alone would mark a mnemonic.
    addItem(*menu, QStringLiteral("Restore System Dock && Quit"), QStringLiteral("q"), actions.quit);
    // Comes last because it changes only actions already in the menu.
    showOnly(*menu);
    return menu;
}

std::unique_ptr<QMenu> ProgramMenu::makeApplicationMenu(const Actions& actions) {
    auto menu = std::make_unique<QMenu>(programTitle);
    addItem(*menu, QStringLiteral("Pilvo Settings…"), QStringLiteral(","), actions.showSettings);
    addUpdatesItem(*menu, actions.updater);
    addItem(*menu, QStringLiteral("Tip the Developer…"), QString(), actions.showSupportPage);
    menu->addSeparator();
    addItem(*menu, QStringLiteral("Quit Pilvo"), QStringLiteral("q"), actions.quit);
    return menu;
}

} // namespace pilvo
