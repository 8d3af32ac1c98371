/*
 * Checks how notification records become a map from bundle identifier to badge permission, first
 * on records passed in directly, then through a fake preference domain. The direct tests fix which
 * flag values allow, deny or leave no entry, and how several records for one application combine.
 * The tests that read preferences store a value under the applications key first and call the
 * reader afterwards, since the reader takes its input from that domain. A missing entry and a
 * denied entry are different results, and the tests keep them apart.
 */
#include "model/dock_badge_settings.h"
#include "support/fake_preference_service.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace pilvo {
namespace {

// Turns the row's name into the test name suffix, so names may hold only letters, digits and
// underscores and must be unique within a table. The parameter is generic because two tables with
// different row types share it.
const auto rowName = [](const auto& row) { return std::string(row.param.name); };

// Both values are variants so that a test can store a wrong type, such as a number as identifier.
QVariantMap record(const QVariant& bundleID, const QVariant& flags) {
    QVariantMap fields{{QStringLiteral("bundle-id"), bundleID}};
    // An invalid variant leaves the key out altogether, which is how the missing_flags row gets a
    // record without flags.
    if (flags.isValid()) {
        fields.insert(QStringLiteral("flags"), flags);
    }
    return fields;
}

struct FlagsCase {
    const char* name;
    QVariant flags;
    /// None: the record does not count.
    std::optional<bool> allowed;

    // GoogleTest finds this through the argument's type and prints the name in place of the row's
    // raw bytes.
    friend void PrintTo(const FlagsCase& row, std::ostream* out) { *out << row.name; }
};

class DockBadgeFlags : public testing::TestWithParam<FlagsCase> {};

TEST_P(DockBadgeFlags, DecidesPermission) {
    const auto permissions =
        DockBadgeSettings::permissions({record(QStringLiteral("com.example.Mail"), GetParam().flags)});
    const auto found = permissions.constFind(QStringLiteral("com.example.Mail"));
    // The lookup becomes an optional so that three outcomes stay distinct: no entry gives none, a
    // denial gives false and a permission gives true. Comparing plain booleans would let a dropped
    // record pass as a denial.
    EXPECT_EQ(found == permissions.cend() ? std::nullopt : std::optional<bool>(*found), GetParam().allowed);
}

// Permission needs bit 1 and bit 25 together: 0x2 + 0x2000000 = 0x2000002, which is 33554434 in
// decimal. Other bits do not matter, so the largest unsigned value, with all 64 bits set, allows
// too. A real counts when it is whole, not negative and below two to the 64. That limit is a row
// of its own because the largest unsigned value rounds up to it as a double, so a comparison
// against the rounded maximum would let it in.
INSTANTIATE_TEST_SUITE_P(
    Cases, DockBadgeFlags,
    testing::Values(FlagsCase{"both_bits_allow", qlonglong(0x2000002), true},
                    FlagsCase{"both_bits_with_others_allow", qlonglong(0x200000E | 0x40000000), true},
                    FlagsCase{"bit_1_alone_denies", qlonglong(0x2), false},
                    FlagsCase{"bit_25_alone_denies", qlonglong(0x2000000), false},
                    FlagsCase{"zero_denies", qlonglong(0), false},
                    FlagsCase{"whole_real_counts", 33554434.0, true},
                    FlagsCase{"largest_unsigned_value_allows",
                              QVariant::fromValue(std::numeric_limits<quint64>::max()), true},
                    FlagsCase{"negative_integer_is_no_record", qlonglong(-1), std::nullopt},
                    FlagsCase{"negative_real_is_no_record", -33554434.0, std::nullopt},
                    FlagsCase{"fractional_real_is_no_record", 33554434.5, std::nullopt},
                    FlagsCase{"real_of_two_to_the_64_is_no_record", std::ldexp(1.0, 64), std::nullopt},
                    FlagsCase{"huge_real_is_no_record", 1e300, std::nullopt},
                    FlagsCase{"infinity_is_no_record", std::numeric_limits<double>::infinity(), std::nullopt},
                    FlagsCase{"not_a_number_is_no_record", std::numeric_limits<double>::quiet_NaN(),
                              std::nullopt},
                    FlagsCase{"numeric_text_is_no_record", QStringLiteral("33554434"), std::nullopt},
                    FlagsCase{"boolean_is_no_record", true, std::nullopt},
                    FlagsCase{"missing_flags_is_no_record", QVariant(), std::nullopt}),
    rowName);

TEST(DockBadgeSettings, SkipsRecordsWithoutTextIdentifierAndLetsLaterRecordsWin) {
    const auto permissions = DockBadgeSettings::permissions({
        record(QStringLiteral("com.example.Chat"), qlonglong(0x2000002)),
        record(QStringLiteral("com.example.Chat"), qlonglong(0x2)),
        record(QStringLiteral("com.example.Mail"), qlonglong(0x2)),
        record(QStringLiteral("com.example.Mail"), qlonglong(-5)), // a bad record leaves the earlier one
        record(qlonglong(42), qlonglong(0x2000002)),
        QStringLiteral("not a record"),
    });
    // Chat is first allowed and then denied, so the later record wins. Mail stays denied because
    // -5 yields no record and cannot replace the earlier 0x2. The numeric identifier 42 leaves no
    // entry although its flags would allow, and the plain text is passed over.
    EXPECT_EQ(permissions, (DockBadgeSettings::Permissions{{QStringLiteral("com.example.Chat"), false},
                                                           {QStringLiteral("com.example.Mail"), false}}));
}

TEST(DockBadgeSettings, ReadsWhatAnotherProcessWroteSinceTheLastRead) {
    FakePreferenceService preferences;
    const auto domain = preferences.fakeDomain(DockBadgeSettings::notificationDomain);
    domain->setStored({{DockBadgeSettings::applicationsKey,
                        QVariantList{record(QStringLiteral("com.example.Mail"), qlonglong(0x2000002))}}});
    EXPECT_EQ(DockBadgeSettings::read(preferences),
              (DockBadgeSettings::Permissions{{QStringLiteral("com.example.Mail"), true}}));

    // The same domain object gets a new value between the two reads, so a result kept from the
    // first read would still say true and fail below.
    domain->setStored({{DockBadgeSettings::applicationsKey,
                        QVariantList{record(QStringLiteral("com.example.Mail"), qlonglong(0x2))}}});
    EXPECT_EQ(DockBadgeSettings::read(preferences),
              (DockBadgeSettings::Permissions{{QStringLiteral("com.example.Mail"), false}}));
}

struct UnusableAppsCase {
    const char* name;
    // None leaves the domain untouched, which differs from storing a value of the wrong type.
    std::optional<QVariant> apps;

    friend void PrintTo(const UnusableAppsCase& row, std::ostream* out) { *out << row.name; }
};

class DockBadgeUnusableApps : public testing::TestWithParam<UnusableAppsCase> {};

TEST_P(DockBadgeUnusableApps, AllowEveryApplication) {
    FakePreferenceService preferences;
    if (GetParam().apps) {
        preferences.fakeDomain(DockBadgeSettings::notificationDomain)
            ->setStored({{DockBadgeSettings::applicationsKey, *GetParam().apps}});
    }
    // An empty map holds no denial for any application.
    EXPECT_TRUE(DockBadgeSettings::read(preferences).isEmpty());
}

// The dictionary row is one well-formed record outside a list. Its flags of 2 would deny Mail if
// it were read as a record, so the empty result shows that the list is required.
INSTANTIATE_TEST_SUITE_P(
    Cases, DockBadgeUnusableApps,
    testing::Values(UnusableAppsCase{"no_apps_value", std::nullopt},
                    UnusableAppsCase{"apps_is_a_dictionary",
                                     record(QStringLiteral("com.example.Mail"), qlonglong(2))},
                    UnusableAppsCase{"apps_is_text", QStringLiteral("com.example.Mail")}),
    rowName);

} // namespace
} // namespace pilvo
