/*
 * Tests the binary and the XML property list code in both directions. Values go out and back
 * through each format, hand-built bytes pin down what decoding must read, and long tables of
 * damaged input and unsuitable values pin down what is refused. Small helpers build the dates, the
 * texts with NUL and whole binary files for these tables. Results are compared through
 * `describeVariant`, since `==` on variants finds 1.0 equal to 1LL and NaN unequal to itself.
 */
#include "core/error.h"
#include "platform/property_list.h"
#include "platform/property_list_date.h"
#include "support/variant_description.h"

#include <QDateTime>
#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace pilvo {
namespace {

// The `Z` in the text makes the date UTC, and a fraction such as .789 is kept as milliseconds.
QDateTime utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
}

// `fromUtf16` stops at the first NUL, so a text with one inside has to be joined from two halves.
QString withNul(const char16_t* before, const char16_t* after) {
    return QString::fromUtf16(before) + QChar(u'\0') + QString::fromUtf16(after);
}

// Carries the seconds as a plain double, which can hold what a QDateTime cannot, such as 1e300 or
// NaN.
QVariant exactDate(double secondsSinceReference) {
    return QVariant::fromValue(PropertyList::Date{secondsSinceReference});
}

// A binary list with one-byte offsets and references, assembled from the bytes of its objects.
QByteArray binaryList(const std::vector<QByteArray>& objects, quint8 top = 0) {
    // The first object starts at byte 8, right after the magic. For the single object 09, the
    // offset table is at byte 9 and holds 08, and with the 32-byte trailer the file has 42 bytes.
    QByteArray bytes = QByteArrayLiteral("bplist00");
    QByteArray offsets;
    for (const QByteArray& object : objects) {
        offsets.append(static_cast<char>(bytes.size()));
        bytes.append(object);
    }
    const auto table = static_cast<char>(bytes.size());
    bytes.append(offsets);
    // The trailer starts with six zero bytes, the size of an offset and the size of a reference.
    // Object count, root and table position follow as big-endian 8-byte numbers, of which only the
    // lowest byte is filled in.
    bytes.append(QByteArray("\0\0\0\0\0\0\x01\x01", 8));
    bytes.append(QByteArray(7, '\0') + static_cast<char>(objects.size()));
    bytes.append(QByteArray(7, '\0') + static_cast<char>(top));
    bytes.append(QByteArray(7, '\0') + table);
    return bytes;
}

QByteArray hex(const char* digits) {
    return QByteArray::fromHex(digits);
}

struct RoundTrip {
    const char* name;
    QVariant value;
};

std::vector<RoundTrip> roundTrips() {
    // The C++ type is part of each row: 1.0 must not return as an integer, nor 42LL as a real. The
    // last row is about counts: a marker itself holds up to 14, so 16 and 20 need a separate count
    // of one byte, 300 one of two bytes and 70000, being above 65535, one of four.
    return {
        {"Booleans", QVariantList{true, false}},
        {"integers keep their sign and range",
         QVariantList{0LL, 42LL, -1LL, std::numeric_limits<qlonglong>::min(),
                      std::numeric_limits<qlonglong>::max()}},
        {"whole reals stay reals", QVariantList{1.0, 0.0, -2.5, 1.0 / 3.0, 1e300, -4.9e-324}},
        {"texts in UTF-8 with markup characters",
         QVariantList{QString(), QStringLiteral("Grüße €𝄞 <a&b> \"q\""),
                      QStringLiteral(" tab\tline\nreturn\r\n ")}},
        {"data with every byte value", QVariantList{QByteArray(), QByteArray("\0\x01\xff\x7f", 4)}},
        {"dates before and after 2001 in whole seconds",
         QVariantList{utc("2024-02-29T12:34:56Z"), utc("1999-12-31T23:59:59Z"), utc("2001-01-01T00:00:00Z")}},
        {"nested containers",
         QVariantMap{{QStringLiteral("apps"),
                      QVariantList{QVariantMap{{QStringLiteral("bundle-id"), QStringLiteral("a.b")},
                                               {QStringLiteral("flags"), 33554434LL}},
                                   QVariantList{}, QVariantMap{}}},
                     {QStringLiteral("ä key"), true}}},
        {"a scalar root", QStringLiteral("alone")},
        {"unsigned integers above the signed range",
         QVariantList{std::numeric_limits<qulonglong>::max(), qulonglong(1) << 63}},
        {"dates far outside 32-bit seconds",
         QVariantList{utc("4001-01-01T00:00:00Z"), utc("0001-01-01T00:00:00Z"),
                      utc("2100-01-01T00:00:00.250Z"), utc("1900-01-01T00:00:00Z")}},
        {"special reals",
         QVariantList{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), -0.0,
                      std::numeric_limits<double>::quiet_NaN()}},
        {"long texts, data and containers with counts beyond one marker",
         QVariantList{QString(300, u'x'), QString(70'000, u'ü'), QByteArray(20, 'd'), QVariantList(16, 1LL)}},
    };
}

// What only the binary format holds.
std::vector<RoundTrip> binaryRoundTrips() {
    // XML 1.0 cannot write NUL, a lone surrogate or most control characters, and a calendar text
    // cannot hold 1e300 seconds or NaN. The NaN real has payload bits that a word such as `nan`
    // would lose. The uids 0, 300 and 2^64 - 1 need one, two and eight bytes.
    return {
        {"texts with NUL in ASCII and in UTF-16",
         QVariantList{withNul(u"a", u"b"), withNul(u"ä", u"b"), QString(QChar(u'\0'))}},
        {"keys with NUL", QVariantMap{{withNul(u"é", u""), true}, {withNul(u"", u"x"), 1LL}}},
        {"lone surrogates and control characters", QString(QChar(0xD800)) + QChar(0x1) + QChar(0xFFFF)},
        {"dates finer than milliseconds, beyond any calendar or not a number",
         QVariantList{exactDate(7.5e8 + 0.123456789), exactDate(1e300), exactDate(-0.0),
                      exactDate(std::numeric_limits<double>::quiet_NaN())}},
        {"a not-a-number real with other bits", std::bit_cast<double>(quint64(0xFFF8'0000'0000'0001))},
        {"uids of every size",
         QVariantList{QVariant::fromValue(PropertyList::Uid{0}), QVariant::fromValue(PropertyList::Uid{300}),
                      QVariant::fromValue(PropertyList::Uid{0xFFFF'FFFF'FFFF'FFFF})}},
    };
}

struct Format {
    const char* name;
    QByteArray (*encode)(const QVariant&);
};

TEST(PropertyListTest, EveryTypeComesBackWithItsTypeFromBothFormats) {
    for (const Format& format :
         {Format{"binary", &PropertyList::encodeBinary}, Format{"XML", &PropertyList::encodeXML}}) {
        for (const RoundTrip& row : roundTrips()) {
            SCOPED_TRACE(std::string(format.name) + ": " + row.name);
            EXPECT_EQ(describeVariant(PropertyList::decode(format.encode(row.value))),
                      describeVariant(row.value));
        }
    }
}

TEST(PropertyListTest, BinaryKeepsWhatXMLCannotHold) {
    for (const RoundTrip& row : binaryRoundTrips()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(describeVariant(PropertyList::decode(PropertyList::encodeBinary(row.value))),
                  describeVariant(row.value));
        // A value that XML cannot hold has to be refused, not written as a list that reads back
        // differently.
        EXPECT_THROW(PropertyList::encodeXML(row.value), Error);
    }
}

TEST(PropertyListTest, DecodingReadsTheValuesThatWereStored) {
    // Marker 33 announces a date as an 8-byte big-endian double. These bytes are 63113904000, the
    // seconds in the 730485 days from 2001 to 4001.
    QByteArray distantFuture = hex("33");
    distantFuture.append(hex("422d63c37f000000"));
    // Fixed bytes catch a mistake that encoder and decoder share, which a round trip would hide.
    // In the first row the dictionary is at 08, the key at 0b and `true` at 10, as the table 08 0b
    // 10 says; marker 62 means two UTF-16 units, 00e9 and 0000. A one-byte integer is unsigned, so
    // ff is 255, while the 16-byte one is signed. In the last row both references of the array
    // name object 1, whose key and value are both object 2.
    const std::vector<std::tuple<const char*, QByteArray, QVariant>> rows{
        {"a UTF-16 key holding U+0000",
         hex("62706c6973743030d101026200e9000009080b100000000000000101000000000000000300000000000000000000000"
             "0"
             "00000011"),
         QVariantMap{{withNul(u"é", u""), true}}},
        {"the distant-future date", binaryList({distantFuture}), utc("4001-01-01T00:00:00Z")},
        {"an ASCII text holding NUL",
         binaryList({QByteArray("\x53"
                                "a\0b",
                                4)}),
         withNul(u"a", u"b")},
        {"a one-byte integer is unsigned", binaryList({hex("10ff")}), 255LL},
        {"a 16-byte negative integer", binaryList({hex("14ffffffffffffffff8000000000000000")}),
         std::numeric_limits<qlonglong>::min()},
        {"a four-byte real", binaryList({hex("223fc00000")}), 1.5},
        {"an ASCII text with bytes above 127", binaryList({hex("52e9ff")}), QStringLiteral("éÿ")},
        {"a shared key and a shared value", binaryList({hex("a2010101"), hex("d1020202"), hex("5161")}),
         QVariantList{QVariantMap{{QStringLiteral("a"), QStringLiteral("a")}},
                      QVariantMap{{QStringLiteral("a"), QStringLiteral("a")}}}},
    };
    for (const auto& [name, bytes, expected] : rows) {
        SCOPED_TRACE(name);
        const QVariant decoded = PropertyList::decode(bytes);
        EXPECT_EQ(describeVariant(decoded), describeVariant(expected));
        // A decoded value has to be storable again, so decoding may give only types that the
        // encoder takes.
        EXPECT_EQ(describeVariant(PropertyList::decode(PropertyList::encodeBinary(decoded))),
                  describeVariant(decoded));
    }
}

TEST(PropertyListTest, BinaryDatesKeepMillisecondsAlsoBefore2001) {
    // Seconds before 2001 are negative: the third date is -4.75. A fraction such as .001 has no
    // exact double, so reading back has to round to the nearest millisecond; cutting could lose
    // one.
    const QVariantList dates{utc("2024-02-29T12:34:56.789Z"), utc("1990-05-01T00:00:00.001Z"),
                             utc("2000-12-31T23:59:55.250Z"), utc("1932-12-13T20:45:52.500Z")};
    EXPECT_EQ(describeVariant(PropertyList::decode(PropertyList::encodeBinary(dates))),
              describeVariant(dates));
}

TEST(PropertyListTest, BinaryHasTheFormatMagicAndXMLTheStandardTags) {
    EXPECT_TRUE(PropertyList::encodeBinary(QVariantMap{}).startsWith("bplist00"));
    const QByteArray xml = PropertyList::encodeXML(QVariantList{-5LL, QStringLiteral("a<b")});
    EXPECT_TRUE(xml.startsWith("<?xml")) << xml.constData();
    EXPECT_TRUE(xml.contains("<integer>-5</integer>")) << xml.constData();
    EXPECT_TRUE(xml.contains("a&lt;b")) << xml.constData();
}

TEST(PropertyListTest, ReadsXMLWrittenByOtherPrograms) {
    // Holds forms that other writers use: tabs and line breaks around base64 data, a numeric
    // character reference and an entity. The data AAEC/w== stands for the bytes 00 01 02 ff.
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>autohide</key>
	<true/>
	<key>autohide-delay</key>
	<integer>-3</integer>
	<key>tilesize</key>
	<real>48.5</real>
	<key>bookmark</key>
	<data>
	AAEC/w==
	</data>
	<key>mod-count</key>
	<date>2020-01-02T03:04:05Z</date>
	<key>persistent-apps</key>
	<array>
		<string>Caf&#233; &amp; co</string>
	</array>
</dict>
</plist>
)";
    // The data needs its explicit length, as its first byte is NUL and would end a plain C string.
    const QVariantMap expected{
        {QStringLiteral("autohide"), true},
        {QStringLiteral("autohide-delay"), -3LL},
        {QStringLiteral("tilesize"), 48.5},
        {QStringLiteral("bookmark"), QByteArray("\x00\x01\x02\xff", 4)},
        {QStringLiteral("mod-count"), utc("2020-01-02T03:04:05Z")},
        {QStringLiteral("persistent-apps"), QVariantList{QStringLiteral("Café & co")}},
    };
    EXPECT_EQ(describeVariant(PropertyList::decode(xml)), describeVariant(expected));
}

TEST(PropertyListTest, GarbageIsRejected) {
    // Two valid lists, which rows below cut short or alter, so that the damage is the only reason
    // for a refusal.
    const QByteArray binary =
        PropertyList::encodeBinary(QVariantMap{{QStringLiteral("key"), QStringLiteral("value")}});
    const QByteArray xml =
        PropertyList::encodeXML(QVariantMap{{QStringLiteral("key"), QStringLiteral("value")}});
    // In texts and containers the high half of a marker is the type and the low half the count,
    // with f for a count that follows as an integer. So a100 is an array whose one element is
    // object 0, itself; 5f1040 promises 0x40 = 64 characters that are not there; and d201010202
    // names object 1 as a key twice. The 16-byte integer and the large XML one are both 2^64, one
    // more than 64 bits can hold.
    const std::vector<std::pair<const char*, QByteArray>> rows{
        {"nothing", QByteArray()},
        {"plain text", QByteArrayLiteral("hello, world")},
        {"the binary magic alone", QByteArrayLiteral("bplist00")},
        {"a truncated binary list", binary.left(binary.size() - 10)},
        {"a binary list with a broken trailer", binary.left(binary.size() - 1) + '\x7f'},
        {"a truncated XML list", xml.left(xml.size() / 2)},
        {"XML that is no property list", QByteArrayLiteral("<html><body>hi</body></html>")},
        {"random bytes", QByteArray("\x8f\x00\x13\xfe\x42\x99\x00\x01", 8)},
        {"an array that holds itself", binaryList({hex("a100")})},
        {"two arrays that hold each other", binaryList({hex("a101"), hex("a100")})},
        {"a reference beyond the object table", binaryList({hex("a105")})},
        {"the root beyond the object table", binaryList({hex("09")}, 3)},
        {"an offset into the trailer", binaryList({hex("09")}).replace(9, 1, "\x30")},
        {"a text longer than the file", binaryList({hex("5f1040")})},
        {"an array longer than the file", binaryList({hex("af13ffffffffffffff00")})},
        {"a long count that is no integer", binaryList({hex("5f5161")})},
        {"a dictionary key that is no text", binaryList({hex("d10101"), hex("09")})},
        {"a key given twice", binaryList({hex("d201010202"), hex("5161"), hex("09")})},
        {"a 16-byte integer beyond 64 bits", binaryList({hex("1400000000000000010000000000000000")})},
        {"a null", binaryList({hex("00")})},
        {"a fill byte", binaryList({hex("0f")})},
        {"a set", binaryList({hex("c0")})},
        {"a UTF-8 text", binaryList({hex("7161")})},
        {"another binary version", QByteArray(binaryList({hex("09")})).replace(6, 2, "01")},
        {"arrays nested deeper than any preference file",
         [] {
             std::vector<QByteArray> objects;
             for (int level = 0; level < 200; ++level) {
                 objects.push_back(hex("a1") + static_cast<char>(level + 1));
             }
             objects.push_back(hex("09"));
             return binaryList(objects);
         }()},
        {"a few shared arrays that expand to billions of values",
         [] {
             // Each array refers to the next one twice, so 41 small objects would expand to 2^40,
             // about 10^12, values, although the nesting is only 40 deep and the file is tiny.
             std::vector<QByteArray> objects;
             for (int level = 0; level < 40; ++level) {
                 objects.push_back(hex("a2") + static_cast<char>(level + 1) + static_cast<char>(level + 1));
             }
             objects.push_back(hex("09"));
             return binaryList(objects);
         }()},
        {"XML with a text inside an array", QByteArrayLiteral("<plist><array>loose</array></plist>")},
        {"XML with a key missing its value", QByteArrayLiteral("<plist><dict><key>a</key></dict></plist>")},
        {"XML with a key given twice",
         QByteArrayLiteral("<plist><dict><key>a</key><true/><key>a</key><false/></dict></plist>")},
        {"XML with an integer that is no number", QByteArrayLiteral("<plist><integer>12a</integer></plist>")},
        {"XML with an integer beyond 64 bits",
         QByteArrayLiteral("<plist><integer>18446744073709551616</integer></plist>")},
        {"XML with a date in local time",
         QByteArrayLiteral("<plist><date>2020-01-02T03:04:05</date></plist>")},
        {"XML with damaged base64 data", QByteArrayLiteral("<plist><data>AA*=</data></plist>")},
        {"XML with two values in the plist", QByteArrayLiteral("<plist><true/><true/></plist>")},
        {"XML with an unknown element", QByteArrayLiteral("<plist><null/></plist>")},
    };
    for (const auto& [name, bytes] : rows) {
        SCOPED_TRACE(name);
        // Catching the error by hand lets the test compare the message too, which has to be the
        // same for each kind of damage; EXPECT_THROW checks only the type.
        try {
            PropertyList::decode(bytes);
            ADD_FAILURE() << "decoded";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), QStringLiteral("The data is not a property list."));
        }
    }
}

TEST(PropertyListTest, ValuesThatCannotBeStoredAreRefused) {
    // A value must have the very type that decoding gives: qlonglong rather than int, QVariantList
    // rather than QStringList, and qulonglong only above the signed range. This holds inside
    // containers as well. The date lies 2^53 ms from 2001, the point from which a double no longer
    // tells every millisecond apart.
    const std::vector<std::pair<const char*, QVariant>> rows{
        {"nothing", QVariant()},
        {"a plain int", QVariant(5)},
        {"a list of texts", QStringList{QStringLiteral("a")}},
        {"an int inside a list", QVariantList{1LL, QVariant(2)}},
        {"an invalid date", QDateTime()},
        {"a date more than 2^53 milliseconds from 2001",
         utc("2001-01-01T00:00:00Z").addMSecs(qint64(1) << 53)},
        {"an unsigned integer within the signed range", QVariant(qulonglong(5))},
    };
    for (const auto& [name, value] : rows) {
        SCOPED_TRACE(name);
        // The check and both encoders have to agree, so that a caller can ask first and then
        // encode.
        EXPECT_FALSE(PropertyList::isPropertyListValue(value));
        EXPECT_THROW(PropertyList::encodeBinary(value), Error);
        EXPECT_THROW(PropertyList::encodeXML(value), Error);
    }
}

} // namespace
} // namespace pilvo
