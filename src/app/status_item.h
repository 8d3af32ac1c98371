#pragma once

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

class QMenu;

namespace pilvo {

class Logger;

/// The program's icon in the system tray, with the program's menu: a primary click pops the menu
/// up as a secondary one does, since trays that embed icons show it only on the secondary one.
/// Without a tray it says so in one log line and shows itself when a tray appears. Main thread
/// only.
class StatusItem : public QObject {
public:
    StatusItem(std::unique_ptr<QMenu> menu, const Logger& logger);
    ~StatusItem() override;

    QSystemTrayIcon& trayIcon() { return trayIcon_; }
    QMenu& menu() { return *menu_; }

    /// The symbol "dock.rectangle": a screen with the dock along its bottom edge, `pixels` square.
    static QImage symbol(int pixels);

private:
    void activated(QSystemTrayIcon::ActivationReason reason);

    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon trayIcon_;
};

} // namespace pilvo
