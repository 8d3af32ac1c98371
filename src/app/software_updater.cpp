/*
 * Answers a request for updates by telling the user that the system's package manager installs
 * them; it contacts no server itself.
 */
#include "app/software_updater.h"

namespace pilvo {

SoftwareUpdater::SoftwareUpdater(AlertService* alerts, QObject* parent)
    : QObject(parent), alerts_(alerts), logger_(programSubsystem, QStringLiteral("lifecycle")) {}

void SoftwareUpdater::checkForUpdates() {
    if (!started_) {
        logger_.info(QStringLiteral("The updater has not started; no check for updates."));
        return;
    }
    // Built before the service is tested because both ways out use its text.
    const Alert alert = packageManagerAlert();
    if (alerts_ == nullptr) {
        // Without an alert service the explanation goes to the log instead of the screen.
        logger_.info(alert.informativeText);
        return;
    }
    alerts_->run(alert);
}

Alert SoftwareUpdater::packageManagerAlert() {
    return {.style = Alert::Style::informational,
            .messageText = QStringLiteral("Pilvo Is Updated by Your System"),
            .informativeText = QStringLiteral("Pilvo was installed with the system’s package manager, "
                                              "which also installs its updates. Use it to check for a "
                                              "newer version of Pilvo.")};
}

} // namespace pilvo
