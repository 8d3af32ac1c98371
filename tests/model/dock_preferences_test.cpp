/*
 * Runs DockPreferences over UserDefaults and a fake preference domain that the test also holds, so
 * each side can be checked through the other. Reading tests put raw values straight into the
 * domain and ask the preferences for the result; writing tests call a setter and look at what the
 * domain then holds. The fixture counts onChange calls, which ties each setter call to exactly one
 * notification. The last test needs no fixture, since isDark depends on its two arguments alone.
 */
#include "model/dock_preferences.h"
#include "support/fake_preference_service.h"

#include <gtest/gtest.h>
#include <limits>

namespace pilvo {
namespace {

class DockPreferencesTest : public ::testing::Test {
protected:
    FakePreferenceService service;
    // Each member is built from the one above it, so the declaration order matters. The test keeps
    // this pointer to write values behind the back of the setters.
    std::shared_ptr<PreferenceDomain> domain = service.domain(programBundleIdentifier);
    UserDefaults defaults{domain};
    DockPreferences preferences{defaults};
    int changes = 0;

    void SetUp() override {
        preferences.onChange = [this] { ++changes; };
    }
};

TEST_F(DockPreferencesTest, FreshUserReadsTheRegisteredDefaults) {
    EXPECT_EQ(defaults.doubleValue(PreferenceKey::iconSize), 58.0);
    EXPECT_EQ(defaults.doubleValue(PreferenceKey::dockWidthFraction), 0.86);
    EXPECT_EQ(defaults.doubleValue(PreferenceKey::magnification), 1.65);
    EXPECT_TRUE(defaults.boolValue(PreferenceKey::allDisplays));
    EXPECT_TRUE(defaults.boolValue(PreferenceKey::replaceSystemDock));
    EXPECT_TRUE(defaults.boolValue(PreferenceKey::keepWindowsAboveDock));
    EXPECT_FALSE(defaults.boolValue(PreferenceKey::autoHide));
    EXPECT_FALSE(defaults.boolValue(PreferenceKey::alwaysEmptyTrashIcon));
    EXPECT_FALSE(defaults.boolValue(PreferenceKey::liveCalendarIcon));
    EXPECT_EQ(preferences.dockAppearance(), DockAppearance::automatic);
    // The reads above must be answered without saving anything.
    EXPECT_TRUE(domain->values().isEmpty()) << "registered defaults are never stored";
}

TEST_F(DockPreferencesTest, AppearanceIsReadFromTheNewKeyThenTheOlderOne) {
    struct Case {
        const char* name;
        // An empty optional clears the key, so each row sets both keys and inherits nothing from
        // the row before.
        std::optional<QVariant> appearance;
        std::optional<QVariant> olderDark;
        DockAppearance expected;
    };
    const Case cases[] = {
        {"raw value", QStringLiteral("dark"), std::nullopt, DockAppearance::dark},
        {"raw value wins over the older key", QStringLiteral("light"), true, DockAppearance::light},
        {"letter case must match", QStringLiteral("Dark"), std::nullopt, DockAppearance::automatic},
        {"unknown text falls back to the older key", QStringLiteral("sepia"), true, DockAppearance::dark},
        {"older key false is light", std::nullopt, false, DockAppearance::light},
        {"older key true is dark", std::nullopt, true, DockAppearance::dark},
        {"nothing is automatic", std::nullopt, std::nullopt, DockAppearance::automatic},
    };
    for (const Case& c : cases) {
        domain->setValue(PreferenceKey::dockAppearance, c.appearance);
        domain->setValue(PreferenceKey::darkDockAppearance, c.olderDark);
        EXPECT_EQ(preferences.dockAppearance(), c.expected) << c.name;
    }
}

TEST_F(DockPreferencesTest, WritingTheAppearanceRemovesTheOlderKey) {
    domain->setValue(PreferenceKey::darkDockAppearance, true);
    preferences.setDockAppearance(DockAppearance::automatic);
    EXPECT_EQ(domain->value(PreferenceKey::dockAppearance), QVariant(QStringLiteral("automatic")));
    EXPECT_FALSE(domain->value(PreferenceKey::darkDockAppearance));
    // With the new key gone, a surviving older key would read as dark. The count of 1 comes from
    // the setter alone: the test's own writes to the domain notify nobody.
    domain->setValue(PreferenceKey::dockAppearance, std::nullopt);
    EXPECT_EQ(preferences.dockAppearance(), DockAppearance::automatic);
    EXPECT_EQ(changes, 1);
}

TEST_F(DockPreferencesTest, WidthFractionIsClampedAndDropsTheRestingIconSize) {
    // The range is 0 to 0.98 with both ends included, so 1.5 is stored as 0.98. NaN needs its own
    // row because it fails every comparison and would slip through a plain clamp; it must end up
    // as 0.
    const std::pair<double, double> cases[] = {
        {-0.2, 0.0}, {1.5, 0.98}, {0.5, 0.5}, {0.98, 0.98}, {std::numeric_limits<double>::quiet_NaN(), 0.0}};
    int expectedChanges = 0;
    for (const auto& [input, stored] : cases) {
        // Put back on each pass, so that every write has to remove it again.
        domain->setValue(PreferenceKey::restingIconSize, 40.0);
        preferences.setDockWidthFraction(input);
        EXPECT_EQ(domain->value(PreferenceKey::dockWidthFraction), QVariant(stored)) << input;
        EXPECT_FALSE(domain->value(PreferenceKey::restingIconSize)) << input;
        EXPECT_EQ(changes, ++expectedChanges) << "one callback per write, also for an unchanged value";
    }
}

TEST(DockAppearanceTest, IsDarkFollowsTheSystemOnlyWhenAutomatic) {
    EXPECT_TRUE(isDark(DockAppearance::automatic, SystemAppearance::dark));
    EXPECT_FALSE(isDark(DockAppearance::automatic, SystemAppearance::light));
    // An unknown system appearance counts as light.
    EXPECT_FALSE(isDark(DockAppearance::automatic, std::nullopt));
    EXPECT_TRUE(isDark(DockAppearance::dark, SystemAppearance::light));
    EXPECT_FALSE(isDark(DockAppearance::light, SystemAppearance::dark));
}

} // namespace
} // namespace pilvo
