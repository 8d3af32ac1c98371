#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace pilvo {

/// The system Dock keys that the take-over changes, in the order they are written.
inline const QStringList managedDockKeys = {QStringLiteral("autohide"), QStringLiteral("autohide-delay")};

/// The user's own values of the managed keys, saved with the identity of the process that saved
/// them.
struct DockPreferenceBackup {
    qint64 version = 1;
    /// The writing run's token: a random UUID in its 36-character text form.
    QString token;
    qint32 ownerPID = 0;
    /// The owner's start text ("seconds:microseconds").
    QString ownerStart;
    /// For each managed key that had a value: a binary property list whose root is a one-element
    /// array holding that value.
    QMap<QString, QByteArray> values;
    /// The managed keys that had no value.
    QStringList missing;

    /// The record as the root dictionary of the backup file.
    QVariantMap propertyList() const;

    /// Reads a record from a backup file's root. Throws `Error` when one of the six keys is
    /// missing or holds another type; other keys are ignored.
    static DockPreferenceBackup fromPropertyList(const QVariant& root);

    /// Version 1, no key both saved and missing, and saved plus missing keys covering exactly the
    /// managed keys (a key repeated in `missing` is allowed).
    bool isValid() const;
};

} // namespace pilvo
