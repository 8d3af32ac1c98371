/*
 * Builds a one-window restore menu and extends an existing dock item menu with entries for the
 * trash icon and for an application's windows. What is added depends on the item's kind, whether
 * it has a running application, and whether that application's window list is empty. Handlers run
 * later, when an item is chosen, and hold references to the window manager or preferences, so
 * those objects must outlive the menu. The existing items are located by their displayed titles,
 * so changing those titles changes where entries go.
 */
#include "dock/input/dock_context_menu.h"

#include "model/action_menu_item.h"
#include "model/dock_preferences.h"
#include "windows/window_manager.h"

#include <algorithm>

namespace pilvo {

namespace {

const QString optionsTitle = QStringLiteral("Options");

ActionMenuItem* addItem(QMenu& menu, const QString& title, std::function<void()> handler) {
    auto* action = new ActionMenuItem(title, QString(), std::move(handler), &menu);
    menu.addAction(action);
    return action;
}

// The first of the model's items that "Minimize Window" goes above; null: it goes last.
QAction* minimizeAnchor(const QMenu& menu) {
    // The search follows menu order, not the order of the titles below: in Options, Show, Quit it
    // returns Show.
    const QList<QAction*> actions = menu.actions();
    const auto found = std::find_if(actions.begin(), actions.end(), [](const QAction* action) {
        const QString& title = action->text();
        return title == QLatin1String("Hide") || title == QLatin1String("Show") ||
               title == QLatin1String("Quit");
    });
    return found == actions.end() ? nullptr : *found;
}

} // namespace

QString DockContextMenu::plainTitle(const QString& text) {
    QString escaped = text;
    // Menu text treats a single ampersand as a mnemonic marker, so "R&D" becomes "R&&D" to be
    // displayed as "R&D".
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

std::unique_ptr<QMenu> DockContextMenu::windowMenu(const DockWindow& window, WindowManager& windows) {
    auto menu = std::make_unique<QMenu>();
    addItem(*menu, QStringLiteral("Restore ") + plainTitle(window.title),
            [&windows, window] { windows.focus(window); });
    return menu;
}

// The trash entries come before the running application check, so a trash item gets them even
// without an application.
void DockContextMenu::extend(QMenu& menu, const DockItem& item, WindowManager& windows,
                             DockPreferences& preferences) {
    if (item.kind == DockItem::Kind::trash) {
        addTrashAppearance(menu, preferences);
    }
    if (!item.runningApplication) {
        return;
    }
    const std::vector<DockWindow> list = windows.windows(*item.runningApplication);
    if (list.empty()) {
        if (!windows.isTrusted()) {
            offerWindowControls(menu, windows);
        }
        return;
    }
    addWindows(menu, list, windows);
}

void DockContextMenu::addTrashAppearance(QMenu& menu, DockPreferences& preferences) {
    menu.addSeparator();
    auto* appearance = new QMenu(QStringLiteral("Appearance"), &menu);
    appearance->setToolTipsVisible(true);
    const bool alwaysEmpty = preferences.defaults().boolValue(PreferenceKey::alwaysEmptyTrashIcon);
    // Each handler stores its value before calling onChange, so a listener that reads the
    // preference there sees the new choice.
    const auto choose = [&preferences](bool value) {
        return [&preferences, value] {
            preferences.defaults().setValue(PreferenceKey::alwaysEmptyTrashIcon, value);
            if (preferences.onChange) {
                preferences.onChange();
            }
        };
    };
    ActionMenuItem* automatic = addItem(*appearance, QStringLiteral("Automatic"), choose(false));
    automatic->setCheckable(true);
    automatic->setChecked(!alwaysEmpty);
    ActionMenuItem* empty = addItem(*appearance, QStringLiteral("Always Empty"), choose(true));
    empty->setCheckable(true);
    empty->setChecked(alwaysEmpty);
    empty->setToolTip(alwaysEmptyToolTip);
    menu.addMenu(appearance);
}

void DockContextMenu::offerWindowControls(QMenu& menu, WindowManager& windows) {
    const QList<QAction*> actions = menu.actions();
    const auto options = std::find_if(actions.begin(), actions.end(),
                                      [](const QAction* action) { return action->text() == optionsTitle; });
    // Without an Options item that has a submenu, the menu stays as it was.
    if (options == actions.end() || (*options)->menu() == nullptr) {
        return;
    }
    QMenu& submenu = *(*options)->menu();
    submenu.addSeparator();
    addItem(submenu, QStringLiteral("Enable Window Controls…"), [&windows] { windows.requestAccess(); });
}

void DockContextMenu::addWindows(QMenu& menu, const std::vector<DockWindow>& list, WindowManager& windows) {
    // Found among the model's items before any window item (whatever its title) is in the menu.
    QAction* anchor = minimizeAnchor(menu);
    // For an empty menu this is null, and inserting before null appends.
    QAction* first = menu.actions().value(0);
    for (const DockWindow& window : list) {
        const QString title = (window.isMinimized ? minimizedMark : QString()) + plainTitle(window.title);
        auto* action = new ActionMenuItem(
            title, QString(), [&windows, window] { windows.focus(window); }, &menu);
        // The insertion point stays fixed, so list order is kept: A then B before X gives A, B, X.
        menu.insertAction(first, action);
    }
    menu.insertSeparator(first);

    auto* minimize = new QMenu(QStringLiteral("Minimize Window"), &menu);
    for (const DockWindow& window : list) {
        if (!window.isMinimized) {
            addItem(*minimize, plainTitle(window.title), [&windows, window] { windows.minimize(window); });
        }
    }
    // With all windows minimized there is nothing to offer. The submenu is already a child of the
    // menu, so it is deleted here rather than kept unused until the menu goes.
    if (minimize->isEmpty()) {
        delete minimize;
        return;
    }
    menu.insertMenu(anchor, minimize);
}

} // namespace pilvo
