#pragma once

#include "core/error.h"

#include <QByteArray>
#include <QVariant>

// The two formats behind property_list.h. Values reaching the encoders passed
// `PropertyList::isPropertyListValue`.
namespace pilvo::PropertyList {

/// Containers nest at most this deep; deeper input is not a property list.
inline constexpr int maximumDepth = 128;

inline Error notAPropertyList() {
    return Error(QStringLiteral("The data is not a property list."));
}

inline Error unsupportedValue() {
    return Error(QStringLiteral("The value cannot be written as a property list."));
}

QByteArray binaryMagic();
QVariant decodeBinaryFormat(const QByteArray& bytes);
QByteArray encodeBinaryFormat(const QVariant& value);

QVariant decodeXMLFormat(const QByteArray& bytes);
QByteArray encodeXMLFormat(const QVariant& value);

} // namespace pilvo::PropertyList
