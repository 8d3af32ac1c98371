#include "model/dock_badge_settings.h"

#include <QMetaType>
#include <cmath>
#include <optional>

namespace pilvo::DockBadgeSettings {

namespace {

// 2^64, exactly representable as a double; every finite whole double below it fits in 64 bits.
constexpr double unsignedLimit = 18446744073709551616.0;

// The flags come from another program's preference file: any value that is not a whole number
// in range is treated as no record instead of being cast (a negative or huge double cast to an
// unsigned integer is undefined).
std::optional<quint64> flagsValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: {
        const qint64 number = value.toLongLong();
        return number >= 0 ? std::optional<quint64>(static_cast<quint64>(number)) : std::nullopt;
    }
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return value.toULongLong();
    case QMetaType::Double: {
        const double number = value.toDouble();
        const bool whole = std::isfinite(number) && std::trunc(number) == number;
        return whole && number >= 0 && number < unsignedLimit
                   ? std::optional<quint64>(static_cast<quint64>(number))
                   : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

Permissions permissions(const QVariantList& records) {
    Permissions result;
    for (const QVariant& record : records) {
        const QVariantMap fields = record.toMap();
        const QVariant bundleID = fields.value(QStringLiteral("bundle-id"));
        const std::optional<quint64> flags = flagsValue(fields.value(QStringLiteral("flags")));
        if (bundleID.typeId() != QMetaType::QString || !flags) {
            continue;
        }
        result.insert(bundleID.toString(), (*flags & badgeFlagsMask) == badgeFlagsMask);
    }
    return result;
}

Permissions read(PreferenceService& preferences) {
    const std::shared_ptr<PreferenceDomain> domain = preferences.domain(notificationDomain);
    domain->synchronize();
    const std::optional<QVariant> apps = domain->value(applicationsKey);
    if (!apps || apps->typeId() != QMetaType::QVariantList) {
        return {};
    }
    return permissions(apps->toList());
}

} // namespace pilvo::DockBadgeSettings
