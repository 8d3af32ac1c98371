#pragma once

#include "model/dock_item.h"
#include "windows/dock_window.h"

#include <QMenu>
#include <QString>
#include <memory>

namespace pilvo {

class DockPreferences;
class WindowManager;

/// What the dock adds to the context menus of its rows: a minimised window's menu, and, around the
/// model's menu of an item, the Trash's appearance choice and a running application's windows.
/// Titles that come from outside (window and file names) are shown as plain text.
class DockContextMenu {
public:
    /// A minimised window's menu: one item, "Restore " and the window's title, which focuses it.
    static std::unique_ptr<QMenu> windowMenu(const DockWindow& window, WindowManager& windows);

    /// Adds the dock's items to `menu`, the model's menu of `item` (any kind but folder): the
    /// Trash's "Appearance" submenu; a running application's windows at the top (minimised ones
    /// marked) with "Minimize Window" above the model's first "Hide", "Show" or "Quit"; without
    /// window-control trust, "Enable Window Controls…" at the end of the model's "Options".
    static void extend(QMenu& menu, const DockItem& item, WindowManager& windows,
                       DockPreferences& preferences);

    /// `text` for a menu item's title, shown as it is: "&" marks no shortcut.
    static QString plainTitle(const QString& text);

    /// The mark in front of a minimised window's title.
    static inline const QString minimizedMark = QStringLiteral("\u25C7 ");
    static inline const QString alwaysEmptyToolTip =
        QStringLiteral("Changes the icon only. Files remain in the Trash.");

private:
    static void addTrashAppearance(QMenu& menu, DockPreferences& preferences);
    static void offerWindowControls(QMenu& menu, WindowManager& windows);
    static void addWindows(QMenu& menu, const std::vector<DockWindow>& list, WindowManager& windows);
};

} // namespace pilvo
