/*
 * Pins down the JSON form of pin lists in both directions. One test encodes pins, decodes them
 * again and inspects the bytes with Qt's own parser; a table then feeds handwritten JSON to
 * decode. Decoding is all or nothing: a single bad element makes the result nullopt, which is
 * distinct from the empty vector that a valid empty list gives.
 */
#include "model/pin.h"
#include "model/pin_printing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

using Kind = DockItem::Kind;

TEST(PinCodec, RoundTripsAndWritesTitleOnlyWhenSet) {
    const std::vector<Pin> pins{
        {QStringLiteral("/Applications/Mail.app"), Kind::application, QStringLiteral("Mail")},
        {QStringLiteral("/Users/me/Projects"), Kind::folder, std::nullopt},
        {QStringLiteral("/Users/me/notes “draft”.txt"), Kind::file, std::nullopt}};

    const QByteArray data = Pin::encode(pins);

    EXPECT_EQ(Pin::decode(data), pins);
    // Parsing without Pin::decode fixes the format itself; a round trip alone would also pass if
    // both directions shared the same mistake.
    const QJsonArray array = QJsonDocument::fromJson(data).array();
    ASSERT_EQ(array.size(), 3);
    // QJsonObject returns its keys sorted, so this order says nothing about the order in the
    // bytes.
    EXPECT_EQ(array[0].toObject().keys(), (QStringList{"kind", "path", "title"}));
    // An unset title leaves the key out instead of writing null, though decode accepts null too.
    EXPECT_EQ(array[1].toObject().keys(), (QStringList{"kind", "path"}));
    EXPECT_EQ(array[1].toObject().value("kind").toString(), "folder");
    EXPECT_FALSE(data.contains('\n'));
}

struct DecodeCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* json;
    // nullopt means that the whole list is rejected.
    std::optional<std::vector<Pin>> expected;
};

class PinDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(PinDecoding, AcceptsOnlyWellFormedLists) {
    EXPECT_EQ(Pin::decode(GetParam().json), GetParam().expected);
}

const Pin folderPin{QStringLiteral("/p"), Kind::folder, std::nullopt};

// Rows with two elements put the good one first, to show that pins already read are not returned
// when a later one fails.
INSTANTIATE_TEST_SUITE_P(
    Pin, PinDecoding,
    testing::Values(
        DecodeCase{"empty_list_is_a_valid_list", "[]", std::vector<Pin>{}},
        DecodeCase{"extra_keys_are_ignored", R"([{"path":"/p","kind":"folder","tile":3}])",
                   std::vector<Pin>{folderPin}},
        DecodeCase{"null_title_is_no_title", R"([{"path":"/p","kind":"folder","title":null}])",
                   std::vector<Pin>{folderPin}},
        DecodeCase{"trash_is_a_kind_to_decode", R"([{"path":"/t","kind":"trash"}])",
                   std::vector<Pin>{{QStringLiteral("/t"), Kind::trash, std::nullopt}}},
        DecodeCase{"unknown_kind_rejects_the_list",
                   R"([{"path":"/p","kind":"folder"},{"path":"/q","kind":"volume"}])", std::nullopt},
        DecodeCase{"kind_in_other_case_rejects_the_list", R"([{"path":"/p","kind":"Folder"}])", std::nullopt},
        DecodeCase{"missing_path_rejects_the_list", R"([{"kind":"file"}])", std::nullopt},
        DecodeCase{"missing_kind_rejects_the_list", R"([{"path":"/p"}])", std::nullopt},
        DecodeCase{"path_of_another_type_rejects_the_list", R"([{"path":7,"kind":"file"}])", std::nullopt},
        DecodeCase{"title_of_another_type_rejects_the_list", R"([{"path":"/p","kind":"file","title":1}])",
                   std::nullopt},
        DecodeCase{"element_that_is_no_object_rejects_the_list", R"([{"path":"/p","kind":"file"},"x"])",
                   std::nullopt},
        DecodeCase{"object_instead_of_array_is_rejected", R"({"path":"/p","kind":"file"})", std::nullopt},
        DecodeCase{"bytes_that_are_no_json_are_rejected", "[{\"path\":", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace pilvo
