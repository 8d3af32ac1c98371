// A backup file is either refused and left in place, or read and restored: the saved values reach
// the system Dock's domain and the file is gone.
#include "core/error.h"
#include "fuzz_check.h"
#include "platform/linux/lock_file_linux.h"
#include "platform/linux/owner_only_files_linux.h"
#include "platform/linux/process_info_linux.h"
#include "platform/property_list.h"
#include "support/fake_killall.h"
#include "support/fake_preference_service.h"
#include "system_dock/dock_preference_transaction.h"

#include <QFile>

using namespace pilvo;

namespace {

// One harness lives for the whole process, so state left by one input is still there for the next.
// The member initialisers run before the constructor body, so the preference and file services
// exist when the transaction takes shared ownership of them. HOME already points at the temporary
// folder when the transaction is built.
struct Harness {
    Harness() {
        Fuzz::home();
        transaction = std::make_unique<DockPreferenceTransaction>(
            SystemDockServices{preferences, std::make_shared<LinuxProcessInfo>(), files,
                               std::make_shared<LinuxLockFileService>(), nullptr, nullptr,
                               std::make_shared<FakeKillall>(), QString()});
        files->makeDirectory(transaction->folderPath());
    }

    std::shared_ptr<FakePreferenceService> preferences = std::make_shared<FakePreferenceService>();
    std::shared_ptr<LinuxOwnerOnlyFiles> files = std::make_shared<LinuxOwnerOnlyFiles>();
    std::unique_ptr<DockPreferenceTransaction> transaction;
};

// The saved value of `key`, as restore writes it.
QVariant saved(const DockPreferenceBackup& backup, const QString& key) {
    // The stored bytes must decode to a list with at least one element, since front() has no
    // answer for an empty one. Bytes that decode to [true] give true. checkRestored asks only for
    // keys the backup contains.
    return PropertyList::decode(backup.values.value(key)).toList().front();
}

// Walks the managed keys rather than the backup's own, so a key the backup lacks is checked too.
// Both sides are compared as encoded bytes, not as QVariants.
void checkRestored(const DockPreferenceBackup& backup, const QVariantMap& stored) {
    for (const QString& key : managedDockKeys) {
        if (backup.values.contains(key)) {
            Fuzz::require(PropertyList::encodeBinary(stored.value(key)) ==
                              PropertyList::encodeBinary(saved(backup, key)),
                          "a saved value is restored as it was saved");
        } else {
            Fuzz::require(!stored.contains(key), "a key saved as missing is removed");
        }
    }
    // The 48 is the value the entry function stored before the restore.
    Fuzz::require(stored.value(QStringLiteral("tilesize")) == QVariant(48LL), "other keys stay");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and reused by later ones.
    static Harness harness;
    const QByteArray bytes = Fuzz::bytes(data, size);
    const std::shared_ptr<FakePreferenceDomain> dock =
        harness.preferences->fakeDomain(DockPreferenceTransaction::domainName);
    // Puts the domain back to known values for each input, because an earlier restore may have
    // changed it.
    dock->setStored({{QStringLiteral("autohide"), true}, {QStringLiteral("tilesize"), 48LL}});
    dock->synchronize();
    const QString path = harness.transaction->backupPath();
    // A refused input leaves its file behind, so truncation keeps the tail of a longer old file
    // out of a shorter new one.
    QFile file(path);
    Fuzz::require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
                  "the backup file can be written");
    // QFile buffers its writes; closing flushes them before readBackup looks at the path.
    file.close();

    std::optional<DockPreferenceBackup> backup;
    try {
        backup = harness.transaction->readBackup();
    } catch (const Error&) {
        Fuzz::require(harness.files->read(path) == bytes, "a refused backup is left as it was");
        return 0;
    }
    // The file was just written, so an empty result without an exception also counts as broken.
    Fuzz::require(backup.has_value() && backup->isValid(), "a backup that is read is valid");
    const DockPreferenceBackup reread = DockPreferenceBackup::fromPropertyList(backup->propertyList());
    Fuzz::require(PropertyList::encodeBinary(reread.propertyList()) ==
                      PropertyList::encodeBinary(backup->propertyList()),
                  "a backup record survives writing and reading");
    try {
        harness.transaction->restore(*backup);
    } catch (const Error&) {
        // A failed restore must keep the file byte for byte, since it is the only copy of the
        // saved values.
        Fuzz::require(harness.files->read(path) == bytes, "a backup that cannot be restored is kept");
        return 0;
    }
    Fuzz::require(!harness.files->exists(path), "a restored backup is removed");
    checkRestored(*backup, dock->stored());
    return 0;
}
