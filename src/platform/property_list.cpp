/*
 * Checks values and picks the format for property lists. Both encoders walk the whole value with
 * isPropertyListValue before they hand it on, so the format writers need not test its types again.
 * Decoding looks only at the leading bytes: without the binary magic the input goes to the XML
 * reader, which then has to accept or refuse it.
 */
#include "platform/property_list.h"

#include "platform/property_list_date.h"
#include "platform/property_list_formats.h"

#include <algorithm>
#include <limits>

namespace pilvo::PropertyList {

bool isPropertyListValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return true;
    case QMetaType::ULongLong:
        // Keeps one type per integer: 5 has to arrive as a qlonglong, and only numbers from 2^63
        // up count as a qulonglong.
        return value.toULongLong() > quint64(std::numeric_limits<qint64>::max());
    case QMetaType::QDateTime:
        return PropertyListDate::secondsSinceReference(value).has_value();
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        // An empty list passes, as all_of is true for no elements.
        return std::all_of(list.begin(), list.end(), isPropertyListValue);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        return std::all_of(map.begin(), map.end(), isPropertyListValue);
    }
    default:
        return value.metaType() == QMetaType::fromType<Date>() ||
               value.metaType() == QMetaType::fromType<Uid>();
    }
}

QByteArray encodeBinary(const QVariant& value) {
    if (!isPropertyListValue(value)) {
        throw unsupportedValue();
    }
    return encodeBinaryFormat(value);
}

QByteArray encodeXML(const QVariant& value) {
    if (!isPropertyListValue(value)) {
        throw unsupportedValue();
    }
    return encodeXMLFormat(value);
}

QVariant decode(const QByteArray& bytes) {
    if (bytes.startsWith(binaryMagic())) {
        return decodeBinaryFormat(bytes);
    }
    return decodeXMLFormat(bytes);
}

} // namespace pilvo::PropertyList
