/*
 * Turns a variant into one line of text that names the type along with the value, so that
 * comparing two texts also compares types: a signed 1 gives int(1), a real 1 gives real(1). Lists
 * and maps are rendered recursively.
 */
#include "support/variant_description.h"

#include "platform/property_list.h"

#include <QDateTime>
#include <QStringList>

namespace pilvo {

namespace {

// Declared ahead because lists and maps call it for their elements while it calls them in turn.
QString render(const QVariant& value);

QString renderList(const QVariantList& list) {
    QStringList elements;
    for (const QVariant& element : list) {
        elements << render(element);
    }
    return u'[' + elements.join(u',') + u']';
}

QString renderMap(const QVariantMap& map) {
    QStringList entries;
    // A `QVariantMap` iterates in key order, so equal maps give equal texts, such as
    // {a=int(1),b=[true]}.
    for (auto it = map.begin(); it != map.end(); ++it) {
        entries << it.key() + u'=' + render(it.value());
    }
    return u'{' + entries.join(u',') + u'}';
}

QString render(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Only the 64-bit integer types have cases; a plain int is described as other(int).
    case QMetaType::LongLong:
        return QStringLiteral("int(%1)").arg(value.toLongLong());
    case QMetaType::ULongLong:
        return QStringLiteral("unsigned(%1)").arg(value.toULongLong());
    case QMetaType::Double:
        // Seventeen significant digits tell any two different doubles apart; 0.1 appears as
        // 0.10000000000000001.
        return QStringLiteral("real(%1)").arg(value.toDouble(), 0, 'g', 17);
    case QMetaType::QString:
        return QStringLiteral("text(%1)").arg(value.toString());
    case QMetaType::QByteArray:
        return QStringLiteral("data(%1)").arg(QString::fromLatin1(value.toByteArray().toHex()));
    case QMetaType::QDateTime:
        // Converted to UTC, so the text does not depend on the time zone of the machine.
        return QStringLiteral("date(%1)").arg(value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
    case QMetaType::QVariantList:
        return renderList(value.toList());
    case QMetaType::QVariantMap:
        return renderMap(value.toMap());
    default:
        // These types get their ids at run time, so they cannot be case labels and are compared
        // here.
        if (value.metaType() == QMetaType::fromType<PropertyList::Date>()) {
            return QStringLiteral("seconds(%1)")
                .arg(value.value<PropertyList::Date>().secondsSinceReference, 0, 'g', 17);
        }
        if (value.metaType() == QMetaType::fromType<PropertyList::Uid>()) {
            return QStringLiteral("uid(%1)").arg(value.value<PropertyList::Uid>().value);
        }
        return QStringLiteral("other(%1)").arg(QString::fromLatin1(value.typeName()));
    }
}

} // namespace

std::string describeVariant(const QVariant& value) {
    return render(value).toStdString();
}

} // namespace pilvo
