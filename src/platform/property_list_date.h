#pragma once

#include <QVariant>
#include <optional>

namespace pilvo::PropertyListDate {

// Property-list dates count seconds, as a double, from 2001-01-01 00:00:00 UTC.

/// The seconds since the reference date of a date value (a valid QDateTime within 2^53
/// milliseconds of the reference date, or a `PropertyList::Date`); none for anything else.
std::optional<double> secondsSinceReference(const QVariant& date);

/// The value for a stored date: a QDateTime in UTC when it holds `seconds` exactly, otherwise a
/// `PropertyList::Date`.
QVariant fromSecondsSinceReference(double seconds);

} // namespace pilvo::PropertyListDate
