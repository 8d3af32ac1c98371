#include "platform/property_list.h"

#include "platform/property_list_date.h"

#include <QDateTime>
#include <algorithm>

namespace pilvo::PropertyList {

namespace {

// Texts are stored NUL-terminated, so a NUL would cut them short.
bool isStorableText(const QString& text) {
    return !text.contains(QChar(u'\0'));
}

} // namespace

bool isPropertyListValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QByteArray:
        return true;
    case QMetaType::QString:
        return isStorableText(value.toString());
    case QMetaType::QDateTime:
        return PropertyListDate::msecsSinceReference(value.toDateTime()).has_value();
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        return std::all_of(list.begin(), list.end(), isPropertyListValue);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!isStorableText(it.key()) || !isPropertyListValue(it.value())) {
                return false;
            }
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace pilvo::PropertyList
