#pragma once

#include "system_dock/dock_preference_transaction.h"

#include <QByteArray>
#include <chrono>

namespace pilvo {

/// The recovery helper's work: watches the dock process that owns the backup and restores the
/// user's values once that process is gone, unless the backup stopped being its own first.
class DockWatchdog {
public:
    /// What the helper writes on its standard output once it watches the owner, and nothing else.
    static inline const QByteArray readinessLine = QByteArrayLiteral("READY\n");

    static constexpr std::chrono::seconds checkInterval{1};
    static constexpr int recoveryAttempts = 10;
    static constexpr std::chrono::milliseconds recoveryPause{500};

    explicit DockWatchdog(const DockPreferenceTransaction& transaction) : transaction_(transaction) {}

    /// Returns when the owner is gone and its backup was restored, when the backup is gone or
    /// belongs to another run, or at once (without the readiness line) when `backupPath` does not
    /// name the backup file or the backup is not `ownerPID`'s.
    void runWatchdog(pid_t ownerPID, const QString& backupPath);

private:
    /// True when the owner ended while the backup with `token` was still its own.
    bool ownerEnds(ProcessExitWatch& watch, pid_t ownerPID, const QString& ownerStart, const QString& token);
    std::optional<DockPreferenceBackup> backupWithoutLock();
    void recover(const QString& token);

    const DockPreferenceTransaction& transaction_;
};

} // namespace pilvo
