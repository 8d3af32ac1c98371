#pragma once

#include <QDateTime>
#include <QtGlobal>
#include <optional>

namespace pilvo::PropertyListDate {

// Property-list dates count time from 2001-01-01 00:00:00 UTC. A storable date lies within
// 32-bit whole seconds of that instant (from 1932-12-13 to 2069-01-19).

/// Milliseconds since the reference date; none for an invalid date or one outside the range.
std::optional<qint64> msecsSinceReference(const QDateTime& date);

/// The instant `msecs` after the reference date, in UTC.
QDateTime fromMSecsSinceReference(qint64 msecs);

} // namespace pilvo::PropertyListDate
