#pragma once

#include <QByteArray>
#include <QVariant>

namespace pilvo::PropertyList {

// Property-list values are held in QVariant with exactly these types: bool, qlonglong, double,
// QString, QByteArray (data), QDateTime (date), QVariantList (array) and QVariantMap (dictionary).
// Texts and keys hold no NUL character; dates lie within the range of property_list_date.h.

/// Serialises a value as a binary property list (version 1.0). Throws `Error` for a value of
/// another type.
QByteArray encodeBinary(const QVariant& value);

/// Serialises a value as an XML property list.
QByteArray encodeXML(const QVariant& value);

/// Reads a property list in any format (binary, XML). Throws `Error` when the bytes are not one.
QVariant decode(const QByteArray& bytes);

/// True when `value` holds one of the property-list types above (recursively) and can be stored.
bool isPropertyListValue(const QVariant& value);

} // namespace pilvo::PropertyList
