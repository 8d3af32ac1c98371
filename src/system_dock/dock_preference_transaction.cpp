/*
 * Saves the user's Dock preferences to a backup file, overrides them, and puts them back. A
 * take-over needs `capture`, then `writeBackup`, then `setHidden`, because `setHidden` overwrites
 * the values without saving them; `restore` undoes it. Failures travel as exceptions. Only
 * `recoverStaleBackup` takes the file lock itself, so callers of the other steps hold it through
 * `withLock` when they need exclusion.
 */
#include "system_dock/dock_preference_transaction.h"

#include "platform/file_system.h"
#include "platform/property_list.h"
#include "system_dock/dock_integration_error.h"

#include <QStringDecoder>
#include <QUuid>
#include <cstring>

namespace pilvo {

namespace {

const QString preferencesNotSaved =
    QStringLiteral("macOS could not save the Dock preferences. Check that Pilvo can write user preferences.");

constexpr qlonglong hiddenDelay = 1000;

// Undecodable output counts as empty.
QString decodeOutput(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

// Gives the system's bare reason for a POSIX code, which suits the sentence in `acquireLock` that
// already names the path.
QString systemErrorText(const Error& error) {
    if (error.domain() == posixErrorDomain && error.code()) {
        return QString::fromLocal8Bit(std::strerror(*error.code()));
    }
    return error.message();
}

// Undoes the one-element array that `capture` puts around each value. Another root type, or an
// array of any other length, throws, and `restore` calls this before its first write.
QVariant savedValue(const QString& key, const QByteArray& bytes) {
    const QVariant root = PropertyList::decode(bytes);
    if (root.typeId() != QMetaType::QVariantList || root.toList().size() != 1) {
        throw DockIntegrationError(
            QStringLiteral("The saved value for %1 is invalid. The backup was preserved.").arg(key));
    }
    return root.toList().front();
}

} // namespace

DockPreferenceTransaction::DockPreferenceTransaction(SystemDockServices services)
    : services_(std::move(services)) {}

QString DockPreferenceTransaction::folderPath() const {
    return FileSystem::applicationSupportDirectory() + QStringLiteral("/Pilvo");
}

QString DockPreferenceTransaction::backupPath() const {
    return folderPath() + QStringLiteral("/system-dock-backup.plist");
}

QString DockPreferenceTransaction::lockPath() const {
    return folderPath() + QStringLiteral("/system-dock.lock");
}

std::unique_ptr<LockFile> DockPreferenceTransaction::acquireLock() const {
    // The folder has to exist before a lock file can be opened in it, as on a first run.
    services_.files->makeDirectory(folderPath());
    std::unique_ptr<LockFile> lock;
    try {
        lock = services_.locks->open(lockPath());
    } catch (const Error& error) {
        throw DockIntegrationError(QStringLiteral("Could not open the Dock recovery lock at %1: %2.")
                                       .arg(lockPath(), systemErrorText(error)));
    }
    try {
        lock->lockExclusive();
    } catch (const Error&) {
        throw DockIntegrationError(QStringLiteral("Could not lock the Dock recovery preferences."));
    }
    return lock;
}

// Opened at first use and then reused, which is why `domain_` is mutable.
PreferenceDomain& DockPreferenceTransaction::domain() const {
    if (!domain_) {
        domain_ = services_.preferences->domain(domainName);
    }
    return *domain_;
}

void DockPreferenceTransaction::synchronize() const {
    if (!domain().synchronize()) {
        throw DockIntegrationError(preferencesNotSaved);
    }
}

std::optional<DockPreferenceBackup> DockPreferenceTransaction::readBackup() const {
    const std::optional<QByteArray> bytes = services_.files->read(backupPath());
    // None lets `recoverStaleBackup` finish with nothing to do, whereas a damaged record throws,
    // so it is not mistaken for an absent one.
    if (!bytes) {
        return std::nullopt;
    }
    const QString notValidated =
        QStringLiteral("The saved Dock preferences could not be validated; they have been preserved at %1.")
            .arg(backupPath());
    std::optional<DockPreferenceBackup> backup;
    try {
        backup = DockPreferenceBackup::fromPropertyList(PropertyList::decode(*bytes));
    } catch (const Error&) {
        throw DockIntegrationError(notValidated);
    }
    if (!backup->isValid()) {
        throw DockIntegrationError(notValidated);
    }
    return backup;
}

void DockPreferenceTransaction::writeBackup(const DockPreferenceBackup& backup) const {
    services_.files->writeAtomically(backupPath(), PropertyList::encodeBinary(backup.propertyList()));
}

DockPreferenceBackup DockPreferenceTransaction::capture() const {
    synchronize();
    const pid_t self = services_.process->processIdentifier();
    const std::optional<QString> start = processStart(self);
    // Without a start text `isLiveOwner` could never recognise this process, and its backup would
    // look stale while it still runs.
    if (!start) {
        throw DockIntegrationError(
            QStringLiteral("Could not identify this Pilvo process for crash recovery."));
    }
    DockPreferenceBackup backup;
    for (const QString& key : managedDockKeys) {
        // A key without a value is recorded as missing, so that `restore` removes it instead of
        // leaving the override in place.
        if (const std::optional<QVariant> value = domain().value(key)) {
            backup.values.insert(key, PropertyList::encodeBinary(QVariantList{*value}));
        } else {
            backup.missing.append(key);
        }
    }
    backup.token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    backup.ownerPID = self;
    backup.ownerStart = *start;
    return backup;
}

void DockPreferenceTransaction::restore(const DockPreferenceBackup& backup) const {
    QMap<QString, QVariant> decoded;
    for (auto it = backup.values.begin(); it != backup.values.end(); ++it) {
        decoded.insert(it.key(), savedValue(it.key(), it.value()));
    }
    // Synchronising before the writes as well makes a failing domain throw while its values are
    // still unchanged.
    synchronize();
    for (const QString& key : managedDockKeys) {
        // An empty optional removes the key: with "autohide" saved as false and "autohide-delay"
        // missing, false is written and the delay is removed.
        domain().setValue(key,
                          decoded.contains(key) ? std::optional<QVariant>(decoded.value(key)) : std::nullopt);
    }
    synchronize();
    restartDock();
    // Deleted last, so if a write, the synchronisation or the restart throws, the backup is still
    // there for another attempt.
    services_.files->remove(backupPath());
}

void DockPreferenceTransaction::setHidden() const {
    // The indices rely on the order of `managedDockKeys`; reordering that list would give each key
    // the other's value.
    domain().setValue(managedDockKeys[0], QVariant(true));
    domain().setValue(managedDockKeys[1], QVariant(hiddenDelay));
    synchronize();
    restartDock();
}

void DockPreferenceTransaction::restartDock() const {
    const CompletedProcess completed =
        services_.killall->run({QStringLiteral("-u"), services_.process->userName(), QStringLiteral("Dock")});
    const QString output = decodeOutput(completed.output);
    // `killall` also exits with a non-zero status when nothing matched, so its text separates that
    // case from a real failure. Undecodable output arrives here as empty and counts as a failure
    // unless the status is 0.
    if (completed.exitStatus == 0 || output.contains(QStringLiteral("No matching processes"))) {
        return;
    }
    throw DockIntegrationError(QStringLiteral("Could not restart the system Dock: %1").arg(output.trimmed()));
}

std::optional<QString> DockPreferenceTransaction::processStart(pid_t pid) const {
    return services_.process->startText(pid);
}

bool DockPreferenceTransaction::isLiveOwner(const DockPreferenceBackup& backup) const {
    // The process id alone is not enough, since the system reuses ids: if the id now belongs to a
    // process with another start text, the owner is gone. A process that no longer exists gives
    // none, which equals no text.
    return processStart(backup.ownerPID) == backup.ownerStart;
}

void DockPreferenceTransaction::recoverStaleBackup() const {
    // Reading, the owner check and the restore share one lock, so no other process that takes it
    // can replace the backup in between. A live owner's backup is left alone, because that process
    // still needs it.
    withLock([this] {
        const std::optional<DockPreferenceBackup> backup = readBackup();
        if (backup && !isLiveOwner(*backup)) {
            restore(*backup);
        }
    });
}

} // namespace pilvo
