/*
 * Decodes a binary property list into a tree of QVariants. The trailer at the end of the bytes
 * gives the place of the offset table and the index of the top object; decoding starts there and
 * recurses, with containers finding their elements through the offset table. Results are cached by
 * object index, so a shared object is parsed once and then copied into each container that refers
 * to it. The trailer has to be read first, because the later bounds checks rest on its fields.
 * Malformed input ends in an exception, not in a partial value.
 */
#include "platform/property_list.h"
#include "platform/property_list_date.h"
#include "platform/property_list_formats.h"

#include <QByteArrayView>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

namespace pilvo::PropertyList {

namespace {

// The magic fills these eight bytes, so no object may start before offset 8.
constexpr qsizetype headerSize = 8;
constexpr qsizetype trailerSize = 32;
// Objects shared by several containers count once per use; a list that would expand to more
// values than this (a few shared objects nested into a huge tree) is refused.
constexpr quint64 maximumExpandedValues = quint64(1) << 20;

enum Kind : quint8 {
    simpleKind = 0x0,
    integerKind = 0x1,
    realKind = 0x2,
    dateKind = 0x3,
    dataKind = 0x4,
    asciiKind = 0x5,
    utf16Kind = 0x6,
    uidKind = 0x8,
    arrayKind = 0xA,
    dictionaryKind = 0xD,
};

constexpr quint8 falseInfo = 0x8;
constexpr quint8 trueInfo = 0x9;
// A low marker half of 15 is not a count itself: the real count follows as an integer object.
constexpr quint8 longCountInfo = 0xF;

// Reads one binary property list; every offset, count and reference is checked against the bytes
// before it is used.
class BinaryReader {
public:
    explicit BinaryReader(QByteArrayView bytes) : bytes_(bytes) {}

    QVariant read() {
        readTrailer();
        return object(topObject_, 0).value;
    }

private:
    // A decoded object with its size when written out in full: 1 for a scalar, and for a container
    // 1 plus the sizes of its values. A list of three numbers has 4.
    struct Decoded {
        QVariant value;
        quint64 expandedValues = 0;
    };
    // An object is in `reading` while its decoding is still on the call stack; meeting it again in
    // that state means that a container holds itself.
    enum class State : quint8 { unread, reading, read };

    void readTrailer() {
        // Keeps the trailer reads below inside the bytes and clear of the header.
        if (bytes_.size() < headerSize + 1 + trailerSize) {
            throw notAPropertyList();
        }
        const qsizetype trailer = bytes_.size() - trailerSize;
        // The first six bytes of the trailer are skipped. Two one-byte sizes follow, then three
        // eight-byte numbers.
        offsetSize_ = static_cast<int>(unsignedAt(trailer + 6, 1));
        referenceSize_ = static_cast<int>(unsignedAt(trailer + 7, 1));
        objectCount_ = unsignedAt(trailer + 8, 8);
        topObject_ = unsignedAt(trailer + 16, 8);
        offsetTable_ = unsignedAt(trailer + 24, 8);
        const auto objectsEnd = static_cast<quint64>(trailer);
        // The order of these tests matters: a zero offset size would divide by zero, and a table
        // past the trailer would wrap the subtraction. Dividing the room instead of multiplying
        // the count keeps a huge count from overflowing. With 100 bytes between table start and
        // trailer and two-byte offsets, at most 50 objects pass.
        if (offsetSize_ < 1 || offsetSize_ > 8 || referenceSize_ < 1 || referenceSize_ > 8 ||
            objectCount_ == 0 || topObject_ >= objectCount_ || offsetTable_ <= quint64(headerSize) ||
            offsetTable_ > objectsEnd || objectCount_ > (objectsEnd - offsetTable_) / quint64(offsetSize_)) {
            throw notAPropertyList();
        }
        // The count is now bounded by the input size, and so are these allocations. The vectors
        // must not be resized after this, since object() hands out references into decoded_.
        decoded_.resize(objectCount_);
        states_.resize(objectCount_, State::unread);
    }

    // Big-endian unsigned number of `size` bytes (at most 8) at `at`, within the bytes.
    quint64 unsignedAt(quint64 at, int size) const {
        quint64 number = 0;
        for (int index = 0; index < size; ++index) {
            number = number << 8 | static_cast<quint8>(bytes_[static_cast<qsizetype>(at) + index]);
        }
        return number;
    }

    // Checks that `length` bytes at `at` lie within the object area and gives `at` back.
    quint64 span(quint64 at, quint64 length) const {
        // Compares the length with the room left, because `at + length` could wrap around for a
        // huge length. A zero length at the very end of the area passes.
        if (at > offsetTable_ || length > offsetTable_ - at) {
            throw notAPropertyList();
        }
        return at;
    }

    // Needs an index below objectCount_, as the trailer check covers just that many table entries.
    // The offset it returns has at least one byte of the object area behind it, which lets
    // decodeAt read the marker without a check.
    quint64 offsetOf(quint64 index) const {
        const quint64 offset = unsignedAt(offsetTable_ + index * quint64(offsetSize_), offsetSize_);
        if (offset < quint64(headerSize) || offset >= offsetTable_) {
            throw notAPropertyList();
        }
        return offset;
    }

    // Decodes an object on first use and returns the cached result afterwards. The reference stays
    // valid while nested calls fill other entries. The top object has depth 0, so depth 128 is
    // still accepted and 129 throws.
    const Decoded& object(quint64 index, int depth) {
        if (index >= objectCount_ || depth > maximumDepth || states_[index] == State::reading) {
            throw notAPropertyList();
        }
        if (states_[index] == State::unread) {
            // Has to be set before decoding, or a container that reaches itself through its
            // elements would recurse without end.
            states_[index] = State::reading;
            decoded_[index] = decodeAt(offsetOf(index), depth);
            states_[index] = State::read;
        }
        return decoded_[index];
    }

    Decoded decodeAt(quint64 at, int depth) {
        // The high half of the marker is the kind and the low half its info: 0xA3 is an array of
        // three elements, 0x5F a text with a long count.
        const auto marker = static_cast<quint8>(bytes_[static_cast<qsizetype>(at)]);
        const quint8 kind = marker >> 4;
        const quint8 info = marker & 0xF;
        switch (kind) {
        case arrayKind:
            return array(at, info, depth);
        case dictionaryKind:
            return dictionary(at, info, depth);
        default:
            return Decoded{scalar(at, kind, info), 1};
        }
    }

    QVariant scalar(quint64 at, quint8 kind, quint8 info) {
        switch (kind) {
        case simpleKind:
            return simple(info);
        case integerKind:
            return integer(at + 1, info);
        case realKind:
            return real(at + 1, info);
        case dateKind:
            if (info != 3) {
                throw notAPropertyList();
            }
            return PropertyListDate::fromSecondsSinceReference(doubleAt(span(at + 1, 8)));
        case dataKind: {
            // count() moves `start` past a long count, so it has to run before the span of the
            // data is checked.
            quint64 start = at + 1;
            const quint64 length = count(start, info);
            return bytes_.sliced(static_cast<qsizetype>(span(start, length)), static_cast<qsizetype>(length))
                .toByteArray();
        }
        case asciiKind:
        case utf16Kind:
            return text(at, kind, info);
        case uidKind:
            // The info is the byte length minus one: 0x80 is followed by one byte, 0x87 by eight.
            if (info > 7) {
                throw notAPropertyList();
            }
            return QVariant::fromValue(Uid{unsignedAt(span(at + 1, info + 1), info + 1)});
        default:
            throw notAPropertyList();
        }
    }

    static QVariant simple(quint8 info) {
        // Only the two booleans are accepted; other simple markers have no counterpart among the
        // value types.
        if (info == falseInfo || info == trueInfo) {
            return info == trueInfo;
        }
        throw notAPropertyList();
    }

    // 1, 2 and 4 bytes hold unsigned numbers, 8 bytes a signed one, 16 bytes a signed 128-bit one
    // (kept when it fits 64 bits).
    QVariant integer(quint64 at, quint8 info) const {
        if (info > 4) {
            throw notAPropertyList();
        }
        if (info < 4) {
            const int size = 1 << info;
            const quint64 number = unsignedAt(span(at, quint64(size)), size);
            // The shorter forms stay non-negative, while eight bytes are taken as two's
            // complement: a single 0xFF reads as 255, eight of them as -1.
            return static_cast<qlonglong>(number);
        }
        // The span covers all 16 bytes, so the low half needs no check of its own.
        const quint64 high = unsignedAt(span(at, 16), 8);
        const quint64 low = unsignedAt(at + 8, 8);
        const bool negative = low >> 63 != 0;
        // The high half may only repeat the sign. If it is zero while the top bit of the low half
        // is set, the number lies from 2^63 up and needs a qulonglong; if it is all ones with that
        // bit set, the low half is a negative qlonglong. Other combinations do not fit 64 bits.
        if (high == 0 && negative) {
            return static_cast<qulonglong>(low);
        }
        if (high == (negative ? std::numeric_limits<quint64>::max() : 0)) {
            return static_cast<qlonglong>(low);
        }
        throw notAPropertyList();
    }

    QVariant real(quint64 at, quint8 info) const {
        if (info == 2) {
            return static_cast<double>(
                std::bit_cast<float>(static_cast<quint32>(unsignedAt(span(at, 4), 4))));
        }
        if (info == 3) {
            return doubleAt(span(at, 8));
        }
        throw notAPropertyList();
    }

    // Reads without a check: callers pass the eight bytes through span first.
    double doubleAt(quint64 at) const { return std::bit_cast<double>(unsignedAt(at, 8)); }

    // The element count after a marker at `start - 1`; moves `start` past a long count.
    quint64 count(quint64& start, quint8 info) const {
        if (info != longCountInfo) {
            return info;
        }
        const auto marker = static_cast<quint8>(bytes_[static_cast<qsizetype>(span(start, 1))]);
        // The long count must be an integer object of at most eight bytes. For the bytes 0x5F 0x10
        // 0x14 the count is 20, and `start` moves on by two, to the first character.
        if (marker >> 4 != integerKind || (marker & 0xF) > 3) {
            throw notAPropertyList();
        }
        const int size = 1 << (marker & 0xF);
        const quint64 number = unsignedAt(span(start + 1, quint64(size)), size);
        start += 1 + quint64(size);
        return number;
    }

    QVariant text(quint64 at, quint8 kind, quint8 info) const {
        quint64 start = at + 1;
        const quint64 length = count(start, info);
        if (kind == asciiKind) {
            const QByteArrayView characters =
                bytes_.sliced(static_cast<qsizetype>(span(start, length)), static_cast<qsizetype>(length));
            // Latin-1 maps each byte to one character, so bytes above 0x7F are kept as U+0080 to
            // U+00FF.
            return QString::fromLatin1(characters);
        }
        // The length counts UTF-16 units. Without this test, doubling it could wrap to a small
        // number that passes the span check.
        if (length > std::numeric_limits<quint64>::max() / 2) {
            throw notAPropertyList();
        }
        // Has to precede the allocation, which is thereby bounded by the bytes really present.
        span(start, length * 2);
        QString result(static_cast<qsizetype>(length), Qt::Uninitialized);
        for (quint64 index = 0; index < length; ++index) {
            result[static_cast<qsizetype>(index)] =
                QChar(static_cast<char16_t>(unsignedAt(start + index * 2, 2)));
        }
        return result;
    }

    // The object references of a container: `length` numbers after its marker.
    std::vector<quint64> references(quint64 at, quint8 info, quint64 perElement) const {
        quint64 start = at + 1;
        const quint64 length = count(start, info);
        const auto size = static_cast<quint64>(referenceSize_);
        // Bounds the container before memory is taken for it. With 10 bytes left and two-byte
        // references, an array may have 5 elements and a dictionary, which needs two references
        // per entry, only 2.
        if (length > (offsetTable_ - std::min(start, offsetTable_)) / size / perElement) {
            throw notAPropertyList();
        }
        std::vector<quint64> result(length * perElement);
        for (quint64 index = 0; index < result.size(); ++index) {
            result[index] = unsignedAt(start + index * size, referenceSize_);
        }
        return result;
    }

    void addExpanded(Decoded& container, const Decoded& element) const {
        // Checked after each element, so growth stops early and the sum cannot overflow. Take
        // lists that each hold the next one twice, down to a scalar: 19 levels make 2^20 - 1
        // values and pass, 20 levels are refused.
        container.expandedValues += element.expandedValues;
        if (container.expandedValues > maximumExpandedValues) {
            throw notAPropertyList();
        }
    }

    Decoded array(quint64 at, quint8 info, int depth) {
        const std::vector<quint64> elements = references(at, info, 1);
        Decoded result{QVariant(), 1};
        QVariantList list;
        list.reserve(static_cast<qsizetype>(elements.size()));
        for (const quint64 element : elements) {
            const Decoded& value = object(element, depth + 1);
            addExpanded(result, value);
            list.append(value.value);
        }
        result.value = list;
        return result;
    }

    Decoded dictionary(quint64 at, quint8 info, int depth) {
        // All key references come first, then the value references in the same order, so entry i
        // pairs reference i with reference count + i.
        const std::vector<quint64> references = this->references(at, info, 2);
        const std::size_t count = references.size() / 2;
        Decoded result{QVariant(), 1};
        QVariantMap map;
        for (std::size_t index = 0; index < count; ++index) {
            const Decoded& key = object(references[index], depth + 1);
            if (key.value.typeId() != QMetaType::QString) {
                throw notAPropertyList();
            }
            const QString name = key.value.toString();
            const Decoded& value = object(references[count + index], depth + 1);
            // Only the values are added; keys do not count towards the limit.
            addExpanded(result, value);
            // A repeated key is refused, because inserting it would replace the earlier value and
            // so drop data.
            if (map.contains(name)) {
                throw notAPropertyList();
            }
            map.insert(name, value.value);
        }
        result.value = map;
        return result;
    }

    // A view that owns nothing: the bytes must outlive the reader.
    QByteArrayView bytes_;
    int offsetSize_ = 0;
    int referenceSize_ = 0;
    quint64 objectCount_ = 0;
    quint64 topObject_ = 0;
    // Also the end of the object area, against which span and offsetOf check.
    quint64 offsetTable_ = 0;
    std::vector<Decoded> decoded_;
    std::vector<State> states_;
};

} // namespace

QByteArray binaryMagic() {
    return QByteArrayLiteral("bplist00");
}

// The reader only views `bytes` during this call; data and texts in the result are copies.
QVariant decodeBinaryFormat(const QByteArray& bytes) {
    return BinaryReader(bytes).read();
}

} // namespace pilvo::PropertyList
