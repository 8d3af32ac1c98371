#pragma once

#include "platform/preference_domain.h"

#include <QHash>
#include <QString>
#include <QVariantList>

namespace pilvo::DockBadgeSettings {

/// Badge permission by bundle identifier: true when the user allows the application's badges.
/// An identifier that is not in the map counts as allowed.
using Permissions = QHash<QString, bool>;

/// Notification Center's domain and its key holding one record per application.
inline const QString notificationDomain = QStringLiteral("com.apple.ncprefs");
inline const QString applicationsKey = QStringLiteral("apps");

/// Badges are allowed when both bits of this mask are set in a record's "flags".
inline constexpr quint64 badgeFlagsMask = 0x2000002;

/// Synchronises Notification Center's domain and reads its permissions; an empty map when the
/// "apps" value is missing or not an array.
Permissions read(PreferenceService& preferences);

/// The permissions in Notification Center's "apps" records. A record counts only when its
/// "bundle-id" is text and its "flags" a whole number from 0 to 2^64 - 1; a later record for the
/// same identifier replaces an earlier one.
Permissions permissions(const QVariantList& records);

} // namespace pilvo::DockBadgeSettings
