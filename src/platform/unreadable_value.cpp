/*
 * Copies a stored preference value to an unused key and logs where it went. keepUnreadableValue()
 * asks the domain itself, so a default that is merely registered is not copied; freeKey() then
 * finds the name, and the original key stays untouched.
 */
#include "platform/unreadable_value.h"

#include "core/error.h"
#include "core/logger.h"

namespace pilvo {

namespace {

const Logger& logger() {
    static const Logger instance(programSubsystem, QStringLiteral("preferences"));
    return instance;
}

QString freeKey(PreferenceDomain& domain, const QString& key, const QDateTime& now) {
    const QString base =
        key + QStringLiteral(".unreadable-") + now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString candidate = base;
    // Stops at the first name without a stored value: with the base name and "-2" taken, the
    // result ends in "-3".
    for (int number = 2; domain.value(candidate); ++number) {
        candidate = base + QLatin1Char('-') + QString::number(number);
    }
    return candidate;
}

} // namespace

std::optional<QString> keepUnreadableValue(UserDefaults& defaults, const QString& key, const QDateTime& now) {
    PreferenceDomain& domain = defaults.domain();
    const std::optional<QVariant> stored = domain.value(key);
    if (!stored) {
        return std::nullopt;
    }
    const QString kept = freeKey(domain, key, now);
    try {
        // Only an Error is turned into none; other exceptions pass to the caller.
        defaults.setValue(kept, *stored);
    } catch (const Error& error) {
        logger().error(QStringLiteral("The unreadable value of %1 in %2 could not be kept: %3")
                           .arg(key, domain.name(), error.message()));
        return std::nullopt;
    }
    logger().error(QStringLiteral("The value of %1 in %2 could not be read; it is kept as %3")
                       .arg(key, domain.name(), kept));
    return kept;
}

} // namespace pilvo
