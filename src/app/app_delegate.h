#pragma once

#include "app/termination_signals.h"
#include "core/logger.h"
#include "core/notification_center.h"
#include "model/dock_appearance.h"
#include "model/dock_model.h"

#include <QObject>
#include <memory>
#include <vector>

namespace pilvo {

/// Owns the program's long-lived objects for the whole run, wires them together when launching
/// has finished, and puts things back in order on termination. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    /// Runs before the event loop: creates the model and caches the settings the preference
    /// handler compares against.
    AppDelegate();
    ~AppDelegate() override;

    /// The launch sequence; quits at once when an earlier instance of the program runs.
    void applicationDidFinishLaunching();

    /// The termination sequence, reached from every quit.
    void applicationWillTerminate();

    DockModel& model() { return *model_; }

    /// The readiness line logged at the end of the launch sequence.
    QString readyLine() const;

    static inline const QString integrationErrorNotification = QStringLiteral("PilvoIntegrationError");

private:
    void preferencesChanged();
    void integrationError(const Notification& notification);
    void installTerminationSignals();

    Logger logger_;
    std::unique_ptr<DockModel> model_;
    std::vector<NotificationCenter::Observation> observations_;
    std::unique_ptr<TerminationSignals> signalSources_;
    bool alwaysEmptyTrashIcon_ = false;
    DockAppearance dockAppearance_ = DockAppearance::automatic;
    bool liveCalendarIcon_ = false;
    bool terminated_ = false;
};

} // namespace pilvo
