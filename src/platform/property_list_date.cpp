/*
 * Converts between date values and the seconds since 2001 that property lists store. A stored
 * number becomes a QDateTime only if converting it back gives the same bits; otherwise it is kept
 * as a Date.
 */
#include "platform/property_list_date.h"

#include "platform/property_list.h"

#include <QDateTime>
#include <bit>
#include <cmath>

namespace pilvo::PropertyListDate {

namespace {

constexpr qint64 referenceMSecsSinceEpoch = 978'307'200'000;
constexpr double msecsPerSecond = 1000;
// Every whole millisecond up to here converts to seconds and back exactly.
constexpr qint64 exactMSecsLimit = qint64(1) << 53;

double seconds(qint64 msecs) {
    return static_cast<double>(msecs) / msecsPerSecond;
}

} // namespace

std::optional<double> secondsSinceReference(const QVariant& date) {
    if (date.metaType() == QMetaType::fromType<PropertyList::Date>()) {
        return date.value<PropertyList::Date>().secondsSinceReference;
    }
    if (date.typeId() != QMetaType::QDateTime) {
        return std::nullopt;
    }
    const QDateTime dateTime = date.toDateTime();
    if (!dateTime.isValid()) {
        return std::nullopt;
    }
    const qint64 msecs = dateTime.toMSecsSinceEpoch() - referenceMSecsSinceEpoch;
    // The limits are exclusive here as in fromSecondsSinceReference, so a QDateTime made there is
    // accepted here.
    if (msecs <= -exactMSecsLimit || msecs >= exactMSecsLimit) {
        return std::nullopt;
    }
    return seconds(msecs);
}

QVariant fromSecondsSinceReference(double secondsSinceReference) {
    const double msecs = std::round(secondsSinceReference * msecsPerSecond);
    // Not a number and the infinities fail this test, so the cast below only sees numbers that
    // fit.
    if (std::abs(msecs) < static_cast<double>(exactMSecsLimit)) {
        const auto whole = static_cast<qint64>(msecs);
        // Compares bits because -0.0 equals 0.0 yet must be kept. 0.5 gives 500 ms and returns as
        // 0.5; 0.0001 rounds to 0 ms and stays a Date.
        if (std::bit_cast<quint64>(seconds(whole)) == std::bit_cast<quint64>(secondsSinceReference)) {
            return QDateTime::fromMSecsSinceEpoch(referenceMSecsSinceEpoch + whole, Qt::UTC);
        }
    }
    return QVariant::fromValue(PropertyList::Date{secondsSinceReference});
}

} // namespace pilvo::PropertyListDate
