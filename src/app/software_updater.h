#pragma once

#include "core/logger.h"
#include "platform/alerts.h"

#include <QObject>

namespace pilvo {

/// The program's updater. The system's package manager installs and updates Pilvo, so checking
/// for updates tells the user so instead of fetching anything. Made unstarted; a check before
/// `start()` does nothing. Main thread only.
class SoftwareUpdater : public QObject {
    Q_OBJECT
public:
    /// Without `alerts` a check is only logged.
    explicit SoftwareUpdater(AlertService* alerts, QObject* parent = nullptr);

    void start() { started_ = true; }
    bool isStarted() const { return started_; }

    /// The check-for-updates action of the menus.
    void checkForUpdates();

    /// What a check tells the user.
    static Alert packageManagerAlert();

private:
    AlertService* alerts_;
    Logger logger_;
    bool started_ = false;
};

} // namespace pilvo
