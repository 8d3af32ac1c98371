#include "system_dock/dock_watchdog.h"

#include "core/logger.h"

#include <QDir>
#include <cstdio>
#include <thread>

namespace pilvo {

namespace {

QString standardized(const QString& path) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

void announceReadiness() {
    std::fwrite(DockWatchdog::readinessLine.constData(), 1,
                static_cast<size_t>(DockWatchdog::readinessLine.size()), stdout);
    std::fflush(stdout);
}

} // namespace

void DockWatchdog::runWatchdog(pid_t ownerPID, const QString& backupPath) {
    if (standardized(backupPath) != standardized(transaction_.backupPath())) {
        return;
    }
    const std::optional<DockPreferenceBackup> backup = backupWithoutLock();
    if (!backup || backup->ownerPID != ownerPID ||
        transaction_.processStart(ownerPID) != backup->ownerStart) {
        return;
    }
    std::unique_ptr<ProcessExitWatch> watch;
    try {
        watch = transaction_.services().exitWatcher->watch(ownerPID);
    } catch (const Error&) {
        return;
    }
    // The owner may have ended, or its id been reused, before the watch was in place.
    if (transaction_.processStart(ownerPID) != backup->ownerStart) {
        return;
    }
    announceReadiness();
    if (ownerEnds(*watch, ownerPID, backup->ownerStart, backup->token)) {
        recover(backup->token);
    }
}

bool DockWatchdog::ownerEnds(ProcessExitWatch& watch, pid_t ownerPID, const QString& ownerStart,
                             const QString& token) {
    for (;;) {
        const ProcessExitWatch::Wait waited = watch.wait(checkInterval);
        const std::optional<DockPreferenceBackup> backup = backupWithoutLock();
        if (!backup || backup->token != token) {
            return false;
        }
        if (waited == ProcessExitWatch::Wait::ended || waited == ProcessExitWatch::Wait::failed) {
            return true;
        }
        // A wait that timed out watched the owner run all along, so its id names no other process
        // yet: only an interrupted wait needs the owner's start read again.
        if (waited == ProcessExitWatch::Wait::interrupted &&
            transaction_.processStart(ownerPID) != ownerStart) {
            return true;
        }
    }
}

// The backup is replaced atomically, so a read without the lock sees a whole file.
std::optional<DockPreferenceBackup> DockWatchdog::backupWithoutLock() {
    try {
        return transaction_.readBackup();
    } catch (const Error&) {
        return std::nullopt;
    }
}

void DockWatchdog::recover(const QString& token) {
    for (int attempt = 1; attempt <= recoveryAttempts; ++attempt) {
        try {
            transaction_.withLock([&] {
                const std::optional<DockPreferenceBackup> backup = transaction_.readBackup();
                if (backup && backup->token == token) {
                    transaction_.restore(*backup);
                }
            });
            return;
        } catch (const Error& error) {
            systemLog(
                QStringLiteral("Pilvo crash recovery attempt %1: %2").arg(attempt).arg(error.message()));
            std::this_thread::sleep_for(recoveryPause);
        }
    }
}

} // namespace pilvo
