#pragma once

#include "core/error.h"
#include "system_dock/dock_preference_backup.h"
#include "system_dock/system_dock_services.h"

#include <QString>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace pilvo {

/// Every read and change of the system Dock's managed keys and of the backup file. The file lock
/// orders these between all processes of the program (the dock, its recovery helper and the
/// command-line restore); the operations keep no state and block their caller.
class DockPreferenceTransaction {
public:
    explicit DockPreferenceTransaction(SystemDockServices services);

    static inline const QString domainName = QStringLiteral("com.apple.dock");

    const SystemDockServices& services() const { return services_; }

    /// The user's Application Support folder / "Pilvo", computed on each use.
    QString folderPath() const;
    /// The folder / "system-dock-backup.plist".
    QString backupPath() const;
    /// The folder / "system-dock.lock".
    QString lockPath() const;

    /// Runs `body` while holding the exclusive file lock, which is released when the body returns
    /// or throws. Not re-entrant: a body must not call `withLock` again.
    template <typename Body> auto withLock(Body&& body) const -> decltype(body()) {
        const std::unique_ptr<LockFile> lock = acquireLock();
        return body();
    }

    /// The validated backup; none when there is no backup file. A file that cannot be read,
    /// decoded or validated throws and is left in place.
    std::optional<DockPreferenceBackup> readBackup() const;

    /// Writes the backup file atomically as a binary property list with mode 0600.
    void writeBackup(const DockPreferenceBackup& backup) const;

    /// The current values of the managed keys with this process's identity and a new token.
    /// Writes nothing.
    DockPreferenceBackup capture() const;

    /// Writes the backup's values back (removing the keys it saved as missing), restarts the system
    /// Dock and deletes the backup file, in this order. Every saved value is decoded before
    /// anything is written.
    void restore(const DockPreferenceBackup& backup) const;

    /// Writes the hiding values ("autohide" true, "autohide-delay" 1000) and restarts the system
    /// Dock.
    void setHidden() const;

    /// Makes the system Dock restart and read its preferences again; success also when none runs.
    void restartDock() const;

    /// A process's start text; none when it is gone.
    std::optional<QString> processStart(pid_t pid) const;

    /// True when the backup's owner still runs: its process id has the saved start text.
    bool isLiveOwner(const DockPreferenceBackup& backup) const;

    /// Under the lock, restores a backup whose owner no longer runs.
    void recoverStaleBackup() const;

private:
    std::unique_ptr<LockFile> acquireLock() const;
    PreferenceDomain& domain() const;
    void synchronize() const;

    SystemDockServices services_;
    mutable std::shared_ptr<PreferenceDomain> domain_;
};

} // namespace pilvo
