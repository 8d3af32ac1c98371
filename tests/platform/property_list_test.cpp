#include "core/error.h"
#include "platform/plist_node.h"
#include "platform/property_list.h"
#include "support/variant_description.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <limits>

namespace pilvo {
namespace {

QDateTime utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
}

struct RoundTrip {
    const char* name;
    QVariant value;
};

std::vector<RoundTrip> roundTrips() {
    return {
        {"Booleans", QVariantList{true, false}},
        {"integers keep their sign and range",
         QVariantList{0LL, 42LL, -1LL, std::numeric_limits<qlonglong>::min(),
                      std::numeric_limits<qlonglong>::max()}},
        {"whole reals stay reals", QVariantList{1.0, 0.0, -2.5, 1.0 / 3.0, 1e300, -4.9e-324}},
        {"texts in UTF-8 with markup characters",
         QVariantList{QString(), QStringLiteral("Grüße €𝄞 <a&b> \"q\"")}},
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

TEST(PropertyListTest, BinaryDatesKeepMillisecondsAlsoBefore2001) {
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
    const QByteArray binary =
        PropertyList::encodeBinary(QVariantMap{{QStringLiteral("key"), QStringLiteral("value")}});
    const QByteArray xml =
        PropertyList::encodeXML(QVariantMap{{QStringLiteral("key"), QStringLiteral("value")}});
    const std::vector<std::pair<const char*, QByteArray>> rows{
        {"nothing", QByteArray()},
        {"plain text", QByteArrayLiteral("hello, world")},
        {"the binary magic alone", QByteArrayLiteral("bplist00")},
        {"a truncated binary list", binary.left(binary.size() - 10)},
        {"a binary list with a broken trailer", binary.left(binary.size() - 1) + '\x7f'},
        {"a truncated XML list", xml.left(xml.size() / 2)},
        {"XML that is no property list", QByteArrayLiteral("<html><body>hi</body></html>")},
        {"random bytes", QByteArray("\x8f\x00\x13\xfe\x42\x99\x00\x01", 8)},
    };
    for (const auto& [name, bytes] : rows) {
        SCOPED_TRACE(name);
        try {
            PropertyList::decode(bytes);
            ADD_FAILURE() << "decoded";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), QStringLiteral("The data is not a property list."));
        }
    }
}

TEST(PropertyListTest, UnsupportedNodeTypesDecodeAsErrors) {
    const PlistNode root(plist_new_array());
    plist_array_append_item(root.get(), plist_new_uid(7));
    char* rawBytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &rawBytes, &length);
    const PlistMemory<char> bytes(rawBytes);
    ASSERT_TRUE(bytes);
    EXPECT_THROW(PropertyList::decode(QByteArray(bytes.get(), static_cast<qsizetype>(length))), Error);
}

TEST(PropertyListTest, ValuesThatCannotBeStoredAreRefused) {
    const std::vector<std::pair<const char*, QVariant>> rows{
        {"nothing", QVariant()},
        {"a plain int", QVariant(5)},
        {"a list of texts", QStringList{QStringLiteral("a")}},
        {"an int inside a list", QVariantList{1LL, QVariant(2)}},
        {"a text with a NUL", QString(QStringLiteral("a%1b").arg(QChar(u'\0')))},
        {"a key with a NUL", QVariantMap{{QString(QChar(u'\0')), true}}},
        {"an invalid date", QDateTime()},
        {"a date beyond 2069", utc("2100-01-01T00:00:00Z")},
        {"a date before 1932", utc("1900-01-01T00:00:00Z")},
    };
    for (const auto& [name, value] : rows) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(PropertyList::isPropertyListValue(value));
        EXPECT_THROW(PropertyList::encodeBinary(value), Error);
        EXPECT_THROW(PropertyList::encodeXML(value), Error);
    }
}

} // namespace
} // namespace pilvo
