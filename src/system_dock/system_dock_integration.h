#pragma once

#include "system_dock/dock_preference_transaction.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace pilvo {

/// Hides the system Dock while the dock runs and gives it back: saves the user's values, starts
/// the recovery helper, writes the hiding values; restores them on request, when the helper ends
/// while hiding, and on creation for a run that died. Main thread only; needs the application
/// object's event loop.
class SystemDockIntegration {
public:
    /// Creates the object (not enabled) and restores a backup left by a run that is gone; a
    /// failure of that is kept in `lastError()` and logged, never thrown.
    explicit SystemDockIntegration(SystemDockServices services);
    ~SystemDockIntegration();
    SystemDockIntegration(const SystemDockIntegration&) = delete;
    SystemDockIntegration& operator=(const SystemDockIntegration&) = delete;

    /// Runs the recovery mode that `argv` selects and returns its exit status: the command-line
    /// restore (1 when it fails) or the recovery helper (0). None for every other argument list:
    /// the dock starts. Call before any application object and any thread exist.
    static std::optional<int> handleWatchdogModeIfNeeded(int argc, char** argv,
                                                         const SystemDockServices& services);

    /// Hides the system Dock unless this run already does. Throws on failure, after putting back
    /// anything it changed; the error's text is also kept in `lastError()`.
    void enable();

    /// Gives the system Dock its saved values back when this run, or a run that is gone, saved
    /// them. Throws (keeping the text in `lastError()`) when another running session owns them.
    void restore();

    bool isEnabled() const { return isEnabled_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    /// The recovery helper started by the last `enable()` that got that far.
    const ChildProcess* watchdog() const { return watchdog_.get(); }
    const std::optional<QString>& sessionToken() const { return sessionToken_; }
    const DockPreferenceTransaction& transaction() const { return transaction_; }

private:
    void takeOver();
    std::shared_ptr<ChildProcess> startWatchdog(const DockPreferenceBackup& backup);
    void watchExit(const std::shared_ptr<ChildProcess>& helper);
    void watchdogEnded();
    void forgetTakeOver();
    [[noreturn]] void rollBack(const DockPreferenceBackup& captured, const Error& failure);

    DockPreferenceTransaction transaction_;
    bool isEnabled_ = false;
    std::optional<QString> lastError_;
    std::shared_ptr<ChildProcess> watchdog_;
    std::optional<QString> sessionToken_;
    /// Parent of the helpers' exit notifiers; declared last so that they go first.
    QObject exitWatches_;
};

} // namespace pilvo
