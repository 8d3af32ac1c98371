#include "platform/property_list_date.h"

#include <limits>

namespace pilvo::PropertyListDate {

namespace {

constexpr qint64 referenceMSecsSinceEpoch = 978'307'200'000;
constexpr qint64 msecsPerSecond = 1000;
constexpr qint64 earliestMSecs = std::numeric_limits<qint32>::min() * msecsPerSecond;
constexpr qint64 endMSecs = (std::numeric_limits<qint32>::max() + qint64(1)) * msecsPerSecond;

} // namespace

std::optional<qint64> msecsSinceReference(const QDateTime& date) {
    if (!date.isValid()) {
        return std::nullopt;
    }
    const qint64 msecs = date.toMSecsSinceEpoch() - referenceMSecsSinceEpoch;
    if (msecs < earliestMSecs || msecs >= endMSecs) {
        return std::nullopt;
    }
    return msecs;
}

QDateTime fromMSecsSinceReference(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(referenceMSecsSinceEpoch + msecs, Qt::UTC);
}

} // namespace pilvo::PropertyListDate
