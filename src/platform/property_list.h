#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QVariant>

namespace pilvo::PropertyList {

/// A date that a QDateTime cannot hold exactly, kept as the binary format stores it: seconds since
/// 2001-01-01 00:00:00 UTC (a fraction finer than milliseconds, an instant beyond QDateTime's
/// range, or not a number).
struct Date {
    double secondsSinceReference = 0;
};

/// A keyed-archive reference: an unsigned number of up to 64 bits.
struct Uid {
    quint64 value = 0;
    friend bool operator==(Uid, Uid) = default;
};

// Property-list values are held in QVariant with exactly these types: bool, qlonglong, qulonglong
// (only above the qlonglong range), double, QString, QByteArray (data), QDateTime (date, within
// 2^53 milliseconds of 2001), Date, Uid, QVariantList (array) and QVariantMap (dictionary). Texts
// may hold any UTF-16 code unit, NUL included.

/// Serialises a value as a binary property list (version 1.0). Throws `Error` for a value of
/// another type.
QByteArray encodeBinary(const QVariant& value);

/// Serialises a value as an XML property list. Throws `Error` for a value of another type and for
/// one that XML cannot hold: a text with a character XML does not allow (NUL, most control
/// characters, a lone surrogate), a `Date`, a `Uid`, a date outside the years 1 to 9999.
QByteArray encodeXML(const QVariant& value);

/// Reads a property list in any format (binary, XML). Throws `Error` when the bytes are not one.
/// The value encodes back as the same property list: nothing is dropped, rounded or cut short.
QVariant decode(const QByteArray& bytes);

/// True when `value` holds one of the property-list types above (recursively) and can be stored.
bool isPropertyListValue(const QVariant& value);

} // namespace pilvo::PropertyList

Q_DECLARE_METATYPE(pilvo::PropertyList::Date)
Q_DECLARE_METATYPE(pilvo::PropertyList::Uid)
