/*
 * Converts the backup record to and from a property list dictionary and judges whether its keys
 * are complete. Reading is strict about types and throws at the first mismatch, but it accepts any
 * version and any key names. Those rules belong to `isValid`, so a caller needs both steps before
 * it uses a record.
 */
#include "system_dock/dock_preference_backup.h"

#include "core/error.h"

#include <QSet>
#include <limits>

namespace pilvo {

namespace {

const QString versionKey = QStringLiteral("version");
const QString tokenKey = QStringLiteral("token");
const QString ownerPIDKey = QStringLiteral("ownerPID");
const QString ownerStartKey = QStringLiteral("ownerStart");
const QString valuesKey = QStringLiteral("values");
const QString missingKey = QStringLiteral("missing");

Error malformed(const QString& key) {
    return Error(
        QStringLiteral("The saved Dock preferences are not a backup record: \"%1\" is missing or of the "
                       "wrong type.")
            .arg(key));
}

// An absent key gives an invalid variant, whose type matches none of the requested ones, so one
// check covers both failures. Nothing is converted: a number stored as text is refused.
QVariant required(const QVariantMap& root, const QString& key, QMetaType::Type type) {
    const QVariant value = root.value(key);
    if (value.typeId() != type) {
        throw malformed(key);
    }
    return value;
}

qint32 processIdentifier(const QVariantMap& root) {
    const qlonglong pid = required(root, ownerPIDKey, QMetaType::LongLong).toLongLong();
    // Checked before narrowing, because 4294967297 would otherwise turn into process id 1.
    if (pid < std::numeric_limits<qint32>::min() || pid > std::numeric_limits<qint32>::max()) {
        throw malformed(ownerPIDKey);
    }
    return static_cast<qint32>(pid);
}

QMap<QString, QByteArray> savedValues(const QVariantMap& root) {
    QMap<QString, QByteArray> values;
    const QVariantMap stored = required(root, valuesKey, QMetaType::QVariantMap).toMap();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        // One value of another type rejects the whole record instead of silently dropping that
        // key.
        if (it.value().typeId() != QMetaType::QByteArray) {
            throw malformed(valuesKey);
        }
        values.insert(it.key(), it.value().toByteArray());
    }
    return values;
}

QStringList missingKeys(const QVariantMap& root) {
    QStringList missing;
    for (const QVariant& entry : required(root, missingKey, QMetaType::QVariantList).toList()) {
        if (entry.typeId() != QMetaType::QString) {
            throw malformed(missingKey);
        }
        missing.append(entry.toString());
    }
    return missing;
}

} // namespace

QVariantMap DockPreferenceBackup::propertyList() const {
    QVariantMap storedValues;
    for (auto it = values.begin(); it != values.end(); ++it) {
        storedValues.insert(it.key(), it.value());
    }
    QVariantList storedMissing;
    for (const QString& key : missing) {
        storedMissing.append(key);
    }
    // Both numbers are stored as `qlonglong`, the only integer type that `required` is asked for
    // when the record is read back.
    return {{versionKey, qlonglong{version}}, {tokenKey, token},         {ownerPIDKey, qlonglong{ownerPID}},
            {ownerStartKey, ownerStart},      {valuesKey, storedValues}, {missingKey, storedMissing}};
}

DockPreferenceBackup DockPreferenceBackup::fromPropertyList(const QVariant& root) {
    if (root.typeId() != QMetaType::QVariantMap) {
        throw Error(QStringLiteral("The saved Dock preferences are not a backup record."));
    }
    const QVariantMap map = root.toMap();
    DockPreferenceBackup backup;
    backup.version = required(map, versionKey, QMetaType::LongLong).toLongLong();
    backup.token = required(map, tokenKey, QMetaType::QString).toString();
    backup.ownerPID = processIdentifier(map);
    backup.ownerStart = required(map, ownerStartKey, QMetaType::QString).toString();
    backup.values = savedValues(map);
    backup.missing = missingKeys(map);
    return backup;
}

bool DockPreferenceBackup::isValid() const {
    if (version != 1) {
        return false;
    }
    // The set absorbs repeats within `missing`; the loop then refuses a key that is also in
    // `values`, since it would be unclear whether to write or remove it.
    QSet<QString> covered(missing.begin(), missing.end());
    for (const QString& key : values.keys()) {
        if (covered.contains(key)) {
            return false;
        }
        covered.insert(key);
    }
    // Equality refuses an uncovered managed key as well as a foreign one. "autohide" saved and
    // "autohide-delay" missing passes; "autohide" alone does not.
    return covered == QSet<QString>(managedDockKeys.begin(), managedDockKeys.end());
}

} // namespace pilvo
