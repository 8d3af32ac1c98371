/*
 * Reads and writes property lists through libplist. Encoding checks the value, builds a tree of
 * libplist nodes from it, lets a libplist writer serialise the tree and copies the resulting
 * bytes. Decoding has libplist parse the bytes and then copies the node tree into QVariants. In
 * both directions the containers recurse through one central function, toNode or toVariant, and
 * the finished result no longer depends on memory from libplist.
 */
#include "core/error.h"
#include "platform/plist_node.h"
#include "platform/property_list.h"
#include "platform/property_list_date.h"

#include <QDateTime>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace pilvo::PropertyList {

namespace {

Error unsupportedValue() {
    return Error(QStringLiteral("The value cannot be written as a property list."));
}
Error notAPropertyList() {
    return Error(QStringLiteral("The data is not a property list."));
}
Error unsupportedType() {
    return Error(QStringLiteral("The property list holds a value of a type that is not supported."));
}

// Declared ahead because the container builders and toNode call each other.
PlistNode toNode(const QVariant& value);

PlistNode arrayNode(const QVariantList& list) {
    PlistNode array(plist_new_array());
    for (const QVariant& element : list) {
        // The array takes over the appended node, so the wrapper has to release it; otherwise the
        // node would have two owners.
        plist_array_append_item(array.get(), toNode(element).release());
    }
    return array;
}

PlistNode dictionaryNode(const QVariantMap& map) {
    PlistNode dictionary(plist_new_dict());
    for (auto it = map.begin(); it != map.end(); ++it) {
        // The dictionary takes over the value node as well. The temporary UTF-8 key lives until
        // the end of this statement, which covers the call.
        plist_dict_set_item(dictionary.get(), it.key().toUtf8().constData(), toNode(it.value()).release());
    }
    return dictionary;
}

constexpr qint64 msecsPerSecond = 1000;
constexpr qint64 usecsPerMSec = 1000;

PlistNode dateNode(const QDateTime& date) {
    const auto msecs = PropertyListDate::msecsSinceReference(date);
    if (!msecs) {
        throw unsupportedValue();
    }
    // Floor to whole seconds so that the microseconds stay positive before the reference date.
    const qint64 seconds = *msecs / msecsPerSecond - (*msecs % msecsPerSecond < 0 ? 1 : 0);
    // For -1500 ms the seconds are -2, which leaves -1500 + 2000 = 500 ms, or 500000 microseconds.
    const qint64 usecs = (*msecs - seconds * msecsPerSecond) * usecsPerMSec;
    return PlistNode(plist_new_date(static_cast<int32_t>(seconds), static_cast<int32_t>(usecs)));
}

QDateTime dateValue(plist_t node) {
    int32_t seconds = 0;
    int32_t usecs = 0;
    plist_get_date_val(node, &seconds, &usecs);
    // libplist holds the date as a double and splits it into seconds truncated toward zero and
    // the fraction's magnitude, so the fraction takes the sign of the seconds (within the first
    // second before the reference date the sign is lost).
    const qint64 magnitude =
        std::abs(static_cast<qint64>(seconds)) * msecsPerSecond +
        std::llround(std::abs(static_cast<double>(usecs)) / static_cast<double>(usecsPerMSec));
    // Seconds of -1 with 500000 microseconds give a magnitude of 1000 + 500, so -1500 ms. The
    // seconds are widened to 64 bits before the multiplication, since the milliseconds can exceed
    // 32 bits.
    return PropertyListDate::fromMSecsSinceReference(seconds < 0 ? -magnitude : magnitude);
}

PlistNode toNode(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return PlistNode(plist_new_bool(value.toBool() ? 1 : 0));
    case QMetaType::LongLong:
        // libplist keeps every integer in its unsigned node; the two's complement bits round-trip.
        return PlistNode(plist_new_uint(static_cast<uint64_t>(value.toLongLong())));
    case QMetaType::Double:
        return PlistNode(plist_new_real(value.toDouble()));
    case QMetaType::QString:
        return PlistNode(plist_new_string(value.toString().toUtf8().constData()));
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        // The length is passed along, so zero bytes inside the data do not end it.
        return PlistNode(plist_new_data(data.constData(), static_cast<uint64_t>(data.size())));
    }
    case QMetaType::QDateTime:
        return dateNode(value.toDateTime());
    case QMetaType::QVariantList:
        return arrayNode(value.toList());
    case QMetaType::QVariantMap:
        return dictionaryNode(value.toMap());
    default:
        // Reached also by types that isPropertyListValue accepts but for which no node is built
        // here: qulonglong, Date and Uid.
        throw unsupportedValue();
    }
}

QVariant toVariant(plist_t node);

QVariantList arrayValue(plist_t node) {
    QVariantList list;
    const uint32_t count = plist_array_get_size(node);
    list.reserve(static_cast<qsizetype>(count));
    for (uint32_t index = 0; index < count; ++index) {
        // The item still belongs to the array, so it is not wrapped; freeing it here would free it
        // twice.
        list.append(toVariant(plist_array_get_item(node, index)));
    }
    return list;
}

QVariantMap dictionaryValue(plist_t node) {
    QVariantMap map;
    plist_dict_iter rawIterator = nullptr;
    plist_dict_new_iter(node, &rawIterator);
    // libplist allocates the iterator and leaves it to the caller to free, which the wrapper does
    // on return and on an exception.
    const PlistMemory<void> iterator(rawIterator);
    while (true) {
        char* rawKey = nullptr;
        plist_t child = nullptr;
        plist_dict_next_item(node, iterator.get(), &rawKey, &child);
        // Each step hands over a newly allocated key that the caller must free, while the child
        // stays the property of the dictionary.
        const PlistMemory<char> key(rawKey);
        // A null child marks the end, so an empty dictionary returns in the first round.
        if (!child) {
            return map;
        }
        map.insert(QString::fromUtf8(key.get()), toVariant(child));
    }
}

QVariant scalarValue(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return flag != 0;
    }
    case PLIST_UINT: {
        uint64_t number = 0;
        plist_get_uint_val(node, &number);
        // Undoes the cast in toNode: a number with all 64 bits set comes back as -1.
        return static_cast<qlonglong>(number);
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        return number;
    }
    case PLIST_DATE:
        return dateValue(node);
    default:
        // Node types without a case, such as PLIST_UID, make the whole decoding fail instead of
        // being left out of the result.
        throw unsupportedType();
    }
}

QVariant toVariant(plist_t node) {
    uint64_t length = 0;
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        // The pointer refers to memory inside the node. The QString is a copy and outlives the
        // tree.
        const char* text = plist_get_string_ptr(node, &length);
        return QString::fromUtf8(text, static_cast<qsizetype>(length));
    }
    case PLIST_DATA: {
        const char* data = plist_get_data_ptr(node, &length);
        return QByteArray(data, static_cast<qsizetype>(length));
    }
    case PLIST_ARRAY:
        return arrayValue(node);
    case PLIST_DICT:
        return dictionaryValue(node);
    default:
        return scalarValue(node);
    }
}

using Writer = void (*)(plist_t, char**, uint32_t*);

// Shared by both formats, as plist_to_bin and plist_to_xml have the same signature and differ only
// in what they write.
QByteArray encode(const QVariant& value, Writer writer) {
    if (!isPropertyListValue(value)) {
        throw unsupportedValue();
    }
    const PlistNode root = toNode(value);
    // Stays null if the writer yields nothing, which the check below turns into an exception.
    char* rawBytes = nullptr;
    uint32_t length = 0;
    writer(root.get(), &rawBytes, &length);
    // Wrapped before the copy is made, so the buffer is freed even if making the copy throws.
    const PlistMemory<char> bytes(rawBytes);
    if (!bytes) {
        throw unsupportedValue();
    }
    return QByteArray(bytes.get(), static_cast<qsizetype>(length));
}

} // namespace

QByteArray encodeBinary(const QVariant& value) {
    return encode(value, plist_to_bin);
}

QByteArray encodeXML(const QVariant& value) {
    return encode(value, plist_to_xml);
}

QVariant decode(const QByteArray& bytes) {
    // libplist takes a 32-bit length, so the cast below would cut a larger size short.
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max()) {
        throw notAPropertyList();
    }
    plist_t rawRoot = nullptr;
    // libplist detects the format itself. On failure the root stays null, and that is what gets
    // tested.
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &rawRoot);
    const PlistNode root(rawRoot);
    if (!root) {
        throw notAPropertyList();
    }
    // Everything is copied out of the tree before `root` leaves scope.
    return toVariant(root.get());
}

} // namespace pilvo::PropertyList
