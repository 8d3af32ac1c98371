#pragma once

#include "core/clock.h"
#include "core/notification_center.h"
#include "platform/preference_domain.h"
#include "platform/user_defaults.h"
#include "stacks/stack_settings.h"

#include <QHash>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace pilvo {

/// The stack settings of every folder the dock shows, kept in the program's user defaults. A
/// folder seen for the first time is seeded from the system Dock's tile for it, else from fixed
/// defaults. Folders are told apart by their normalised path (links resolved, then standardised),
/// so a folder reached through a link shares its real location's record. Main thread only.
class StackPreferences {
public:
    /// Loads the stored table from `defaults` (which must outlive the store). `systemDockDomain`,
    /// when given, is read for seeding in place of the live system Dock domain of `preferences`;
    /// without either, nothing is seeded from the system Dock. Posts on `center`. A stored table
    /// that cannot be read is copied to a key of its own, dated by `clock`, before anything
    /// replaces it.
    StackPreferences(UserDefaults& defaults, std::optional<QVariantMap> systemDockDomain,
                     PreferenceService* preferences, NotificationCenter& center,
                     const Clock& clock = Clock::system());

    /// The folder's settings; the first call for a folder seeds, stores and persists them without
    /// calling `onChange` or posting.
    StackSettings settings(const QString& folder);

    /// Replaces the folder's settings. Unchanged settings are ignored; otherwise the table is
    /// persisted, `onChange` is called with `folder` as given, and then `changedNotification`
    /// is posted with `folderKey`.
    void setSettings(const StackSettings& settings, const QString& folder);

    std::function<void(const QString& folder)> onChange;

    static inline const QString storageKey = QStringLiteral("Pilvo.stackSettings.v1");
    static inline const QString changedNotification = QStringLiteral("PilvoStackPreferencesChanged");
    static inline const QString folderKey = QStringLiteral("folderURL");

    /// A preference value as a whole number: integers and Booleans as they are, finite reals in
    /// the 64-bit range truncated, texts of an optional sign and decimal digits alone; anything
    /// else, NaN, infinities and values out of range are no number.
    static std::optional<qint64> integer(const std::optional<QVariant>& value);

    /// True when the last component of `folder` is "Downloads" in any letter case.
    static bool isDownloads(const QString& folder);

private:
    QString normalizedPath(const QString& folder);
    std::optional<StackSettings> nativeSettings(const QString& folder);
    QVariantMap systemDockValues();
    void load(const QDateTime& now);
    void persist();

    UserDefaults& defaults_;
    std::optional<QVariantMap> nativeDomain_;
    PreferenceService* preferences_;
    NotificationCenter& center_;
    StackSettings::Table settingsByPath_;
    QHash<QString, QString> normalizedPaths_;
};

} // namespace pilvo
