#pragma once

#include <QUrl>
#include <functional>
#include <memory>

class QMenu;

namespace pilvo {

class SoftwareUpdater;

/// The program's own menus: the application menu of its windows, and the menu of the status item
/// and of the dock's empty space and divider. Each call makes a new menu. Only the application
/// menu's key equivalents are live shortcuts (on the windows whose menu bar holds it); the other
/// menu shows them, so no two actions of the program ever claim the same chord.
class ProgramMenu {
public:
    /// What the items do. The handlers hold their owner weakly themselves.
    struct Actions {
        std::function<void()> showSettings;
        std::function<void()> showSupportPage;
        std::function<void()> focusDock;
        std::function<void()> addItems;
        /// Replaces the pins by the system dock's items.
        std::function<void()> importSystemDock;
        /// Opens a folder or an application; the result is not used.
        std::function<void(const QUrl&)> open;
        /// The program's orderly quit, which also gives the system dock back.
        std::function<void()> quit;
        /// The target of the check-for-updates items; they do nothing without one.
        SoftwareUpdater* updater = nullptr;
    };

    /// "Pilvo": its heading, settings, updates, support page, dock focus, adding and importing
    /// items, the Applications folder and Mission Control, and the quit that restores the
    /// system dock.
    static std::unique_ptr<QMenu> make(const Actions& actions);

    /// The application menu "Pilvo": settings, updates, support page and quit.
    static std::unique_ptr<QMenu> makeApplicationMenu(const Actions& actions);

    static inline const QUrl applicationsFolder = QUrl::fromLocalFile(QStringLiteral("/Applications"));
    static inline const QUrl missionControl =
        QUrl::fromLocalFile(QStringLiteral("/System/Applications/Mission Control.app"));
};

} // namespace pilvo
