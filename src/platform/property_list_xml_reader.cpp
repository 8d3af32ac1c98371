/*
 * Decodes an XML property list into a QVariant tree by pulling tokens from a single stream reader,
 * whose position is the state the methods share. nextChild() steps to the next element, value()
 * picks a conversion by element name, and array() and dictionary() call value() again one level
 * deeper. A conversion has to consume its element up to and including the end tag, because the
 * next nextChild() takes the first end tag it meets as the end of the enclosing container. Input
 * that does not fit throws, so no partial tree is returned.
 */
#include "platform/property_list.h"
#include "platform/property_list_date.h"
#include "platform/property_list_formats.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <limits>

namespace pilvo::PropertyList {

namespace {

// Reads `<plist>` holding one value; anything else in the document is an error.
class XMLReader {
public:
    explicit XMLReader(const QByteArray& bytes) : xml_(bytes) {}

    QVariant read() {
        if (!nextChild() || xml_.name() != u"plist") {
            throw notAPropertyList();
        }
        if (!nextChild()) {
            throw notAPropertyList();
        }
        QVariant root = value(0);
        // This call has to consume the end tag of plist; a second value beside the first makes it
        // return true and is refused.
        if (nextChild()) {
            throw notAPropertyList();
        }
        if (skipSpace() != QXmlStreamReader::EndDocument) {
            throw notAPropertyList();
        }
        return root;
    }

private:
    // Moves to the next child element of the current one: true at its start, false at the end
    // of the current element. Only white space and comments may lie between elements.
    bool nextChild() {
        switch (skipSpace()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
            return false;
        // The end of the document lands here too, since a caller still expects an element or an
        // end tag.
        default:
            throw notAPropertyList();
        }
    }

    QXmlStreamReader::TokenType skipSpace() {
        for (;;) {
            const QXmlStreamReader::TokenType token = xml_.readNext();
            switch (token) {
            case QXmlStreamReader::StartDocument:
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                continue;
            case QXmlStreamReader::Characters:
                if (!xml_.isWhitespace()) {
                    throw notAPropertyList();
                }
                continue;
            case QXmlStreamReader::EndDocument:
                return token;
            // Malformed or cut-off input arrives as Invalid; throwing here also keeps the loop
            // from running on after an error.
            case QXmlStreamReader::Invalid:
                throw notAPropertyList();
            default:
                return token;
            }
        }
    }

    QString text() {
        // Reads through the element's end tag. A child element, as in <string>a<b/></string>,
        // raises a reader error, and only hasError() tells that apart from text that is really
        // empty.
        QString content = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml_.hasError()) {
            throw notAPropertyList();
        }
        return content;
    }

    QVariant value(int depth) {
        // The root has depth 0 and each container adds 1, so a value at maximumDepth still passes
        // and one level more is refused. This bounds the recursion on deeply nested input.
        if (depth > maximumDepth) {
            throw notAPropertyList();
        }
        const QStringView name = xml_.name();
        if (name == u"dict") {
            return dictionary(depth);
        }
        if (name == u"array") {
            return array(depth);
        }
        if (name == u"string") {
            return text();
        }
        if (name == u"true" || name == u"false") {
            // The name is a view into the reader, not a copy, so it is compared before text()
            // moves the reader on.
            const bool flag = name == u"true";
            // The text is not trimmed: <true/> and <true></true> pass, <true> </true> does not.
            if (!text().isEmpty()) {
                throw notAPropertyList();
            }
            return flag;
        }
        if (name == u"integer") {
            return integer(text().trimmed());
        }
        if (name == u"real") {
            return real(text().trimmed());
        }
        if (name == u"date") {
            return date(text().trimmed());
        }
        if (name == u"data") {
            return data(text());
        }
        throw notAPropertyList();
    }

    QVariantList array(int depth) {
        QVariantList list;
        while (nextChild()) {
            list.append(value(depth + 1));
        }
        return list;
    }

    QVariantMap dictionary(int depth) {
        QVariantMap map;
        while (nextChild()) {
            if (xml_.name() != u"key") {
                throw notAPropertyList();
            }
            const QString key = text();
            // The order matters: nextChild() moves from the key to its value, and fails when the
            // dictionary ends after a key. A repeated key is an error rather than an overwrite.
            if (!nextChild() || map.contains(key)) {
                throw notAPropertyList();
            }
            map.insert(key, value(depth + 1));
        }
        return map;
    }

    static QVariant integer(const QString& digits) {
        bool ok = false;
        // The signed type is tried first, so 42 becomes a qlonglong, while 9223372036854775808,
        // one above its maximum, becomes a qulonglong.
        const qlonglong number = digits.toLongLong(&ok);
        if (ok) {
            return number;
        }
        // A leading minus skips the unsigned attempt and leaves ok false from the first one, so a
        // number below the signed range is refused.
        const qulonglong large = digits.startsWith(u'-') ? 0 : digits.toULongLong(&ok);
        if (ok) {
            return large;
        }
        throw notAPropertyList();
    }

    static QVariant real(const QString& digits) {
        bool ok = false;
        // QString parses in the C locale, so the decimal separator is a point whatever the user's
        // settings. Overflow such as 1e999 clears ok and is refused.
        const double number = digits.toDouble(&ok);
        if (!ok) {
            throw notAPropertyList();
        }
        return number;
    }

    // Dates are written in UTC: "2020-01-02T03:04:05Z", optionally with a fraction of a second.
    static QVariant date(const QString& text) {
        const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
        // The ISO parser also takes text with an offset or with no zone at all; the check for Z
        // refuses both.
        if (!text.endsWith(u'Z') || !date.isValid()) {
            throw notAPropertyList();
        }
        const QVariant value(date.toUTC());
        if (!PropertyListDate::secondsSinceReference(value)) {
            throw notAPropertyList();
        }
        return value;
    }

    static QVariant data(const QString& text) {
        QByteArray base64 = text.toLatin1();
        // Encoded data is often wrapped and indented, and the strict decoding below would stop at
        // white space: "AQ" and "ID" on two lines must decode like "AQID", to the bytes 1, 2, 3.
        base64.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
        QByteArray::FromBase64Result decoded =
            QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            throw notAPropertyList();
        }
        return std::move(decoded.decoded);
    }

    QXmlStreamReader xml_;
};

} // namespace

QVariant decodeXMLFormat(const QByteArray& bytes) {
    return XMLReader(bytes).read();
}

} // namespace pilvo::PropertyList
