/*
 * Pins down which stored values UserDefaults accepts for each type of read, and which calls write.
 * One test checks the plist file that a real preference service leaves in a temporary home. The
 * others share a fake domain with the UserDefaults under test, so they can plant values underneath
 * it and count its writes; a planted value shows up in reads after the next successful
 * synchronize.
 */
#include "core/error.h"
#include "platform/linux/preference_service_linux.h"
#include "platform/property_list.h"
#include "platform/user_defaults.h"
#include "support/fake_preference_service.h"
#include "support/variant_description.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

const QString key = QStringLiteral("setting");

class UserDefaultsTest : public testing::Test {
protected:
    // Synchronizes first, as a planted value is not seen before that, then returns defaults so
    // that a read can follow in the same expression.
    UserDefaults& withStored(const QVariant& value) {
        domain->setStored({{key, value}});
        EXPECT_TRUE(domain->synchronize());
        return defaults;
    }

    // The order matters: the domain comes from the service, and defaults is built on the domain.
    FakePreferenceService service;
    std::shared_ptr<FakePreferenceDomain> domain = service.fakeDomain(programBundleIdentifier);
    UserDefaults defaults{domain};
};

TEST(UserDefaultsOnDiskTest, RegisteredDefaultsAnswerReadsButAreNeverWritten) {
    QTemporaryDir home;
    LinuxPreferenceService service(home.path());
    UserDefaults defaults(service.domain(programBundleIdentifier));
    const QString file = service.folder() + u'/' + programBundleIdentifier + ".plist";

    defaults.registerDefaults({{QStringLiteral("iconSize"), 58.0}, {QStringLiteral("autoHide"), false}});
    defaults.registerDefaults({{QStringLiteral("allDisplays"), true}});
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("iconSize")), 58.0);
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("allDisplays")))
        << "a later registration keeps earlier keys";
    EXPECT_TRUE(defaults.synchronize());
    // Registered values live in memory only, so synchronizing them makes no file.
    EXPECT_FALSE(QFile::exists(file));

    defaults.setValue(QStringLiteral("autoHide"), true);
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("autoHide")));
    // setValue has written the file by itself, with no synchronize in between, and put only the
    // one set key into it.
    QFile reader(file);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    EXPECT_EQ(describeVariant(PropertyList::decode(reader.readAll())), "{autoHide=true}");

    defaults.removeValue(QStringLiteral("autoHide"));
    EXPECT_EQ(describeVariant(*defaults.object(QStringLiteral("autoHide"))), "false")
        << "removing the stored value uncovers the registered one";
}

TEST_F(UserDefaultsTest, BooleanReadsCoerceNumbersAndSomeTexts) {
    // Numbers other than zero are true, even 0.25, which a cut to an integer would turn into 0.
    // Texts follow a list instead: "1" is true but "2" isn't, "YES" and "yes" are alike, and
    // spaces are not trimmed.
    const std::vector<std::pair<QVariant, bool>> rows{
        {true, true},
        {false, false},
        {0LL, false},
        {-3LL, true},
        {0.0, false},
        {0.25, true},
        {QStringLiteral("YES"), true},
        {QStringLiteral("yes"), true},
        {QStringLiteral("TRUE"), true},
        {QStringLiteral("1"), true},
        {QStringLiteral("2"), false},
        {QStringLiteral("no"), false},
        {QStringLiteral(" YES"), false},
        {QByteArray("1"), false},
        {QVariantList{true}, false},
    };
    for (const auto& [value, expected] : rows) {
        SCOPED_TRACE(describeVariant(value));
        EXPECT_EQ(withStored(value).boolValue(key), expected);
    }
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("missing")));
}

TEST_F(UserDefaultsTest, DoubleReadsCoerceBooleansAndNumericTexts) {
    // A text may use an exponent, so "-4e2" is -400; one that is no number reads as 0, the same
    // answer as for a missing key.
    const std::vector<std::pair<QVariant, double>> rows{
        {2LL, 2},
        {1.65, 1.65},
        {true, 1},
        {false, 0},
        {QStringLiteral("0.86"), 0.86},
        {QStringLiteral("-4e2"), -400},
        {QStringLiteral("wide"), 0},
        {QStringLiteral(""), 0},
        {QByteArray("7"), 0},
        {QVariantMap{{key, 1LL}}, 0},
    };
    for (const auto& [value, expected] : rows) {
        SCOPED_TRACE(describeVariant(value));
        EXPECT_EQ(withStored(value).doubleValue(key), expected);
    }
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("missing")), 0);
}

TEST_F(UserDefaultsTest, TextAndDataReadsTakeOnlyTheirOwnType) {
    EXPECT_EQ(withStored(QStringLiteral("dark")).stringValue(key), QStringLiteral("dark"));
    EXPECT_FALSE(withStored(QStringLiteral("dark")).dataValue(key));
    EXPECT_EQ(withStored(QByteArray("\x01", 1)).dataValue(key), QByteArray("\x01", 1));
    // A number is not turned into the text "5".
    EXPECT_FALSE(withStored(5LL).stringValue(key));
}

TEST_F(UserDefaultsTest, ANullValueRemovesTheKeyAndAnUnstorableOneIsRefused) {
    defaults.setValue(key, 1LL);
    defaults.setValue(key, QVariant());
    EXPECT_FALSE(defaults.object(key));
    // The integer 1LL above is storable but a plain int is not. The refusal comes before any
    // write, so the count stays at two: one for the value and one for its removal.
    EXPECT_THROW(defaults.setValue(key, QVariant(1)), Error);
    EXPECT_TRUE(domain->stored().isEmpty());
    EXPECT_EQ(domain->writeCount(), 2);
}

TEST_F(UserDefaultsTest, AFailedSynchronizeReadsAsEmptyUntilTheNextOne) {
    domain->setStored({{key, 1LL}});
    domain->failNextSynchronize();
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_FALSE(defaults.object(key));
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(defaults.doubleValue(key), 1);
    // Both are the calls made above; reading doesn't synchronize by itself.
    EXPECT_EQ(domain->synchronizeCount(), 2);
    EXPECT_EQ(domain->writeCount(), 0);
}

} // namespace
} // namespace pilvo
