/*
 * Encodes a QVariant tree as an indented XML property list. XMLWriter walks the tree depth first
 * and writes as it goes: value() chooses the element by the variant's exact type, and array() and
 * dictionary() call it again for their contents. Text and keys both pass through text(), which
 * checks their characters before it opens the element. A value with no XML form throws in the
 * middle of the walk, and the unfinished bytes are dropped with the local buffer in
 * encodeXMLFormat().
 */
#include "platform/property_list.h"
#include "platform/property_list_formats.h"

#include <QDateTime>
#include <QLocale>
#include <QXmlStreamWriter>
#include <bit>
#include <cmath>

namespace pilvo::PropertyList {

namespace {

Error notWritableAsXML() {
    return Error(QStringLiteral("The value cannot be written as an XML property list."));
}

// XML 1.0 allows tab, line feed and carriage return, and every character from U+0020 on except
// the surrogates (unless paired) and U+FFFE, U+FFFF.
bool isXMLText(const QString& text) {
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index].unicode();
        // A valid pair is stepped over as two units, as D83D DE00 for U+1F600. An unpaired
        // surrogate falls through to the range check, which leaves out D800 to DFFF, and is
        // refused.
        if (QChar::isHighSurrogate(unit) && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
            ++index;
            continue;
        }
        const bool allowed = unit == u'\t' || unit == u'\n' || unit == u'\r' ||
                             (unit >= 0x20 && unit < 0xD800) || (unit >= 0xE000 && unit < 0xFFFE);
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// "nan" reads back as the one quiet NaN; other NaN bits cannot be written.
QString realText(double number) {
    // The bits are compared because a NaN is unequal even to itself; a different sign or payload
    // is thereby noticed.
    if (std::isnan(number) && std::bit_cast<quint64>(number) != std::bit_cast<quint64>(qQNaN())) {
        throw notWritableAsXML();
    }
    // The shortest digits that read back as the same double: 0.1 is written as 0.1, not with 17
    // digits.
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

QString dateText(const QDateTime& date) {
    const QDateTime utc = date.toUTC();
    // The year is checked after the conversion, which can shift it: 9999-12-31 23:30 at one hour
    // behind UTC falls in year 10000 and is refused. An invalid date has year 0 and is refused as
    // well.
    if (utc.date().year() < 1 || utc.date().year() > 9999) {
        throw notWritableAsXML();
    }
    const QString format = utc.time().msec() == 0 ? QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'")
                                                  : QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz'Z'");
    return utc.toString(format);
}

class XMLWriter {
public:
    // The stream writer keeps a pointer to the byte array, so the array must outlive this object.
    explicit XMLWriter(QByteArray& bytes) : xml_(&bytes) {
        xml_.setAutoFormatting(true);
        // A negative indent means tabs, here one for each level.
        xml_.setAutoFormattingIndent(-1);
    }

    void write(const QVariant& root) {
        xml_.writeStartDocument();
        xml_.writeStartElement(QStringLiteral("plist"));
        xml_.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        value(root);
        xml_.writeEndElement();
        xml_.writeEndDocument();
    }

private:
    void value(const QVariant& value) {
        // The type id is matched without conversion, so a plain int or an invalid QVariant ends in
        // the default case and throws.
        switch (value.typeId()) {
        case QMetaType::Bool:
            xml_.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            return;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            xml_.writeTextElement(QStringLiteral("integer"), value.toString());
            return;
        case QMetaType::Double:
            xml_.writeTextElement(QStringLiteral("real"), realText(value.toDouble()));
            return;
        case QMetaType::QString:
            text(QStringLiteral("string"), value.toString());
            return;
        case QMetaType::QByteArray:
            xml_.writeTextElement(QStringLiteral("data"),
                                  QString::fromLatin1(value.toByteArray().toBase64()));
            return;
        case QMetaType::QDateTime:
            xml_.writeTextElement(QStringLiteral("date"), dateText(value.toDateTime()));
            return;
        case QMetaType::QVariantList:
            array(value.toList());
            return;
        case QMetaType::QVariantMap:
            dictionary(value.toMap());
            return;
        default:
            throw notWritableAsXML();
        }
    }

    void text(const QString& element, const QString& content) {
        if (!isXMLText(content)) {
            throw notWritableAsXML();
        }
        // A carriage return written as is would be read back as a line feed.
        xml_.writeStartElement(element);
        // "a\rb" splits into "a" and "b" and comes out as a&#13;b. Empty content still yields one
        // empty piece, so the loop writes no reference for it.
        const QList<QStringView> lines = QStringView(content).split(u'\r');
        for (qsizetype index = 0; index < lines.size(); ++index) {
            if (index > 0) {
                xml_.writeEntityReference(QStringLiteral("#13"));
            }
            xml_.writeCharacters(lines[index].toString());
        }
        xml_.writeEndElement();
    }

    void array(const QVariantList& list) {
        xml_.writeStartElement(QStringLiteral("array"));
        for (const QVariant& element : list) {
            value(element);
        }
        xml_.writeEndElement();
    }

    void dictionary(const QVariantMap& map) {
        xml_.writeStartElement(QStringLiteral("dict"));
        // QVariantMap iterates in ascending key order, so equal maps give the same text. Each key
        // must be followed directly by its value, as the reader pairs them by position.
        for (auto it = map.begin(); it != map.end(); ++it) {
            text(QStringLiteral("key"), it.key());
            value(it.value());
        }
        xml_.writeEndElement();
    }

    QXmlStreamWriter xml_;
};

} // namespace

QByteArray encodeXMLFormat(const QVariant& value) {
    QByteArray bytes;
    XMLWriter(bytes).write(value);
    return bytes;
}

} // namespace pilvo::PropertyList
