/*
 * Turns a checked value into the bytes of a binary property list. The value is first flattened
 * into a table of objects in which containers hold the indices of their children. The width of a
 * reference depends on the final number of objects, so output starts only when the table is
 * complete: objects, then their offsets, then the trailer. Scalars are encoded while the table is
 * built, and their bytes serve as the lookup key that lets equal ones share an entry. Unsupported
 * types must have been refused before this point.
 */
#include "platform/property_list.h"
#include "platform/property_list_date.h"
#include "platform/property_list_formats.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

namespace pilvo::PropertyList {

namespace {

// Markers whose low half is zero get a size or a count or'ed into it; the others are complete as
// they stand.
constexpr quint8 falseMarker = 0x08;
constexpr quint8 trueMarker = 0x09;
constexpr quint8 integerMarker = 0x10;
constexpr quint8 longIntegerMarker = 0x14;
constexpr quint8 doubleMarker = 0x23;
constexpr quint8 dateMarker = 0x33;
constexpr quint8 dataMarker = 0x40;
constexpr quint8 asciiMarker = 0x50;
constexpr quint8 utf16Marker = 0x60;
constexpr quint8 uidMarker = 0x80;
constexpr quint8 arrayMarker = 0xA0;
constexpr quint8 dictionaryMarker = 0xD0;
constexpr quint64 longCount = 0xF;

// Drops whatever does not fit in `size` bytes, so the caller has to choose a size that holds the
// number.
void appendBigEndian(QByteArray& bytes, quint64 number, int size) {
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) {
        bytes.append(static_cast<char>(number >> shift & 0xFF));
    }
}

// The fewest bytes of 1, 2, 4 or 8 that hold `number`; their power of two.
int sizeExponent(quint64 number) {
    if (number <= 0xFF) {
        return 0;
    }
    if (number <= 0xFFFF) {
        return 1;
    }
    return number <= 0xFFFF'FFFF ? 2 : 3;
}

int byteSize(quint64 number) {
    return 1 << sizeExponent(number);
}

// Needs a number below 2^63, since the eight-byte form reads back as signed. 200 becomes 0x10
// 0xC8.
void appendUnsignedInteger(QByteArray& bytes, quint64 number) {
    const int exponent = sizeExponent(number);
    bytes.append(static_cast<char>(integerMarker | exponent));
    appendBigEndian(bytes, number, 1 << exponent);
}

QByteArray withCount(quint8 marker, quint64 count) {
    QByteArray bytes;
    // Fifteen already takes the long form, as that low half announces it. An array of 3 starts
    // with 0xA3, one of 20 with 0xAF 0x10 0x14.
    if (count < longCount) {
        bytes.append(static_cast<char>(marker | count));
    } else {
        bytes.append(static_cast<char>(marker | longCount));
        appendUnsignedInteger(bytes, count);
    }
    return bytes;
}

QByteArray integer(const QVariant& value) {
    QByteArray bytes;
    if (value.typeId() == QMetaType::ULongLong) {
        // Above the signed range: a 128-bit number whose high half is zero.
        bytes.append(static_cast<char>(longIntegerMarker));
        appendBigEndian(bytes, 0, 8);
        appendBigEndian(bytes, value.toULongLong(), 8);
        return bytes;
    }
    const qlonglong number = value.toLongLong();
    // Negative numbers take eight bytes however small they are, because the shorter forms are read
    // as unsigned: -1 in one byte would come back as 255.
    if (number < 0) {
        bytes.append(static_cast<char>(integerMarker | 3));
        appendBigEndian(bytes, static_cast<quint64>(number), 8);
    } else {
        appendUnsignedInteger(bytes, static_cast<quint64>(number));
    }
    return bytes;
}

QByteArray withDouble(quint8 marker, double number) {
    QByteArray bytes(1, static_cast<char>(marker));
    appendBigEndian(bytes, std::bit_cast<quint64>(number), 8);
    return bytes;
}

QByteArray text(const QString& text) {
    // One character outside ASCII switches the whole text to two bytes per unit. The count is in
    // UTF-16 units, not bytes, in both forms, and surrogates are written as the separate units
    // they are.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        return withCount(asciiMarker, static_cast<quint64>(text.size())) + text.toLatin1();
    }
    QByteArray bytes = withCount(utf16Marker, static_cast<quint64>(text.size()));
    for (const QChar c : text) {
        appendBigEndian(bytes, c.unicode(), 2);
    }
    return bytes;
}

QByteArray uid(quint64 number) {
    const int size = byteSize(number);
    // The low half of the marker is the size minus one: 300 takes two bytes and becomes 0x81 0x01
    // 0x2C.
    QByteArray bytes(1, static_cast<char>(uidMarker | (size - 1)));
    appendBigEndian(bytes, number, size);
    return bytes;
}

QByteArray scalar(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QByteArray(1, static_cast<char>(value.toBool() ? trueMarker : falseMarker));
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return integer(value);
    case QMetaType::Double:
        return withDouble(doubleMarker, value.toDouble());
    case QMetaType::QString:
        return text(value.toString());
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return withCount(dataMarker, static_cast<quint64>(data.size())) + data;
    }
    default:
        if (value.metaType() == QMetaType::fromType<Uid>()) {
            return uid(value.value<Uid>().value);
        }
        // For a value that passed isPropertyListValue only dates are left here, and for those the
        // optional holds a number.
        return withDouble(dateMarker, *PropertyListDate::secondsSinceReference(value));
    }
}

// Flattens a value into the object table: containers in order of appearance, equal scalars
// (keys above all) stored once.
class BinaryWriter {
public:
    QByteArray write(const QVariant& root) {
        add(root);
        // The highest index sets the width: 256 objects still fit one-byte references, 257 need
        // two.
        const int referenceSize = byteSize(objects_.size() - 1);
        QByteArray bytes = binaryMagic();
        std::vector<quint64> offsets;
        offsets.reserve(objects_.size());
        for (const Object& object : objects_) {
            offsets.push_back(static_cast<quint64>(bytes.size()));
            bytes.append(object.bytes);
            // Empty for scalars; for a container the references directly follow its marker and
            // count.
            for (const quint64 reference : object.references) {
                appendBigEndian(bytes, reference, referenceSize);
            }
        }
        const auto offsetTable = static_cast<quint64>(bytes.size());
        // Offsets grow from object to object, so the last one is the largest and its width does
        // for all.
        const int offsetSize = byteSize(offsets.back());
        for (const quint64 offset : offsets) {
            appendBigEndian(bytes, offset, offsetSize);
        }
        // The trailer is 32 bytes: six zeros, the two sizes, then the object count, the top object
        // and the start of the offset table.
        bytes.append(6, '\0');
        appendBigEndian(bytes, static_cast<quint64>(offsetSize), 1);
        appendBigEndian(bytes, static_cast<quint64>(referenceSize), 1);
        appendBigEndian(bytes, objects_.size(), 8);
        // The top object is 0 because the root is added first and containers take their index
        // before their children.
        appendBigEndian(bytes, 0, 8);
        appendBigEndian(bytes, offsetTable, 8);
        return bytes;
    }

private:
    struct Object {
        QByteArray bytes;
        std::vector<quint64> references;
    };

    // Adds a value with everything below it and returns its index in objects_.
    quint64 add(const QVariant& value) {
        switch (value.typeId()) {
        case QMetaType::QVariantList:
            return addArray(value.toList());
        case QMetaType::QVariantMap:
            return addDictionary(value.toMap());
        default:
            return addScalar(scalar(value));
        }
    }

    quint64 addScalar(const QByteArray& bytes) {
        // The key includes the marker, so a text and data with the same bytes stay apart, as do
        // the integer 1 and the double 1.0.
        const auto found = scalars_.constFind(bytes);
        if (found != scalars_.constEnd()) {
            return *found;
        }
        const quint64 index = objects_.size();
        objects_.push_back(Object{bytes, {}});
        scalars_.insert(bytes, index);
        return index;
    }

    quint64 addArray(const QVariantList& list) {
        // The slot is reserved before the children are added, which puts a container ahead of its
        // contents.
        const quint64 index = objects_.size();
        objects_.push_back(Object{withCount(arrayMarker, static_cast<quint64>(list.size())), {}});
        std::vector<quint64> references;
        references.reserve(static_cast<std::size_t>(list.size()));
        for (const QVariant& element : list) {
            references.push_back(add(element));
        }
        // Looked up by index again, since adding the children may have moved objects_ to other
        // memory and left a kept reference dangling.
        objects_[index].references = std::move(references);
        return index;
    }

    quint64 addDictionary(const QVariantMap& map) {
        const quint64 index = objects_.size();
        objects_.push_back(Object{withCount(dictionaryMarker, static_cast<quint64>(map.size())), {}});
        std::vector<quint64> references;
        references.reserve(static_cast<std::size_t>(map.size()) * 2);
        // Keys first, then values in a second walk over the same map order: a reader pairs them by
        // position alone. A key shares its object with an equal text used as a value.
        for (auto it = map.begin(); it != map.end(); ++it) {
            references.push_back(addScalar(text(it.key())));
        }
        for (const QVariant& element : map) {
            references.push_back(add(element));
        }
        objects_[index].references = std::move(references);
        return index;
    }

    std::vector<Object> objects_;
    // Encoded scalar bytes to their index in objects_; containers are not entered, so equal ones
    // are stored separately.
    QHash<QByteArray, quint64> scalars_;
};

} // namespace

QByteArray encodeBinaryFormat(const QVariant& value) {
    return BinaryWriter().write(value);
}

} // namespace pilvo::PropertyList
