/*
 * Checks how LinuxAppearance decides between light and dark and whether to reduce motion, with a
 * fake settings portal on a private bus. startPortal() puts the fake in its own thread and
 * registers it before the appearance object is built, since that object asks it with blocking
 * calls. Later changes reach the object as SettingChanged signals sent from the portal's
 * connection. The last test has no bus at all, which leaves the application's palette to decide.
 */
#include "platform/linux/appearance_linux.h"
#include "private_bus.h"
#include "support/event_wait.h"
#include "support/qt_printing.h"
#include "support/required_services.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMap>
#include <QPalette>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace pilvo {

// The desktop portal's settings interface as a test plays it. It answers from its own thread,
// because the appearance service asks it with blocking calls from the main thread.
class FakePortalSettings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Stands for three portals: one that knows ReadOne, one that knows only the older Read, and
    // one that takes a call and leaves it unanswered.
    enum class Version { withReadOne, readOnly, silent };

    FakePortalSettings(Version version, QMap<QString, QVariant> values)
        : version_(version), values_(std::move(values)) {}

    int calls() const { return calls_; }

    // The stored values and the lookups share this form, so a namespace and key always meet in the
    // same string.
    static QString keyOf(const QString& nameSpace, const QString& key) {
        return nameSpace + QLatin1Char('/') + key;
    }

public Q_SLOTS:
    QDBusVariant ReadOne(const QString& nameSpace, const QString& key) {
        // This refusal is not counted, as calls() covers only requests that reach answer().
        if (version_ == Version::readOnly) {
            // An error reply marks the call as answered later, so Qt does not send the empty value
            // returned below.
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
            return {};
        }
        return answer(nameSpace, key);
    }

    // The older call wraps the value in a second variant.
    QDBusVariant Read(const QString& nameSpace, const QString& key) {
        // Where answer() has already sent an error or held back the reply, the wrapped value is
        // dropped in the same way.
        const QDBusVariant value = answer(nameSpace, key);
        return QDBusVariant(QVariant::fromValue(value));
    }

private:
    QDBusVariant answer(const QString& nameSpace, const QString& key) {
        // Counted before the silent case turns off, so calls left unanswered are included.
        ++calls_;
        if (version_ == Version::silent) {
            setDelayedReply(true); // and never reply
            return {};
        }
        const auto found = values_.constFind(keyOf(nameSpace, key));
        if (found == values_.constEnd()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("No such key"));
            return {};
        }
        return QDBusVariant(*found);
    }

    Version version_;
    QMap<QString, QVariant> values_;
    // Raised on the portal's thread and read by the test on the main thread.
    std::atomic<int> calls_ = 0;
};

namespace {

const QString colorScheme =
    FakePortalSettings::keyOf(LinuxAppearance::appearanceNamespace, LinuxAppearance::colorSchemeKey);
const QString animations =
    FakePortalSettings::keyOf(LinuxAppearance::interfaceNamespace, LinuxAppearance::animationsKey);

class AppearanceLinuxTest : public testing::Test {
protected:
    // A failed assertion here makes googletest skip the test body, so no test runs without a bus.
    void SetUp() override { ASSERT_TRUE(busDaemonStarted(bus_.address())); }

    void TearDown() override {
        // The thread must have ended before the members go, because the fake lives in it and is
        // deleted from the main thread. For a test that started no portal both calls return at
        // once.
        portalThread_.quit();
        portalThread_.wait();
    }

    // Puts a portal on the bus and returns the connection it answers on.
    QDBusConnection startPortal(FakePortalSettings::Version version, QMap<QString, QVariant> values) {
        portal_ = std::make_unique<FakePortalSettings>(version, std::move(values));
        // Moved before it is registered, so its slots run on the other thread. Left on the main
        // thread, the fake could not answer while that thread is blocked waiting for it.
        portal_->moveToThread(&portalThread_);
        portalThread_.start();
        // The portal gets a connection of its own, so its calls and signals cross the bus as they
        // would between two programs.
        QDBusConnection connection = bus_.connect(QStringLiteral("portal"));
        EXPECT_TRUE(connection.registerService(LinuxAppearance::portalService));
        EXPECT_TRUE(connection.registerObject(LinuxAppearance::portalPath, portal_.get(),
                                              QDBusConnection::ExportAllSlots));
        return connection;
    }

    static void emitChange(QDBusConnection& connection, const QString& nameSpace, const QString& key,
                           const QVariant& value) {
        QDBusMessage signal =
            QDBusMessage::createSignal(LinuxAppearance::portalPath, LinuxAppearance::settingsInterface,
                                       QStringLiteral("SettingChanged"));
        // The value is wrapped in a D-Bus variant, so the signal carries two strings and a variant
        // whatever type the setting has.
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(connection.send(signal));
    }

    PrivateBus bus_;
    QThread portalThread_;
    std::unique_ptr<FakePortalSettings> portal_;
};

struct PortalCase {
    const char* name;
    FakePortalSettings::Version version;
    QMap<QString, QVariant> values;
    SystemAppearance appearance;
    bool reduceMotion;
};

class PortalAnswerTest : public AppearanceLinuxTest, public testing::WithParamInterface<PortalCase> {};

TEST_P(PortalAnswerTest, DecidesAppearanceAndMotion) {
    // The portal comes first, so that it is already there to be asked.
    startPortal(GetParam().version, GetParam().values);
    const LinuxAppearance appearance(bus_.connect(QStringLiteral("appearance")));
    EXPECT_EQ(appearance.effectiveAppearance(), GetParam().appearance);
    EXPECT_EQ(appearance.reduceMotion(), GetParam().reduceMotion);
}

using Version = FakePortalSettings::Version;

// For the colour scheme 1 is dark, 2 is light and 0 leaves it to the palette. A key missing from a
// row is answered with an error, which the expected values treat as no preference and as motion
// allowed. The schemes are unsigned because the type travels with the variant.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortalAnswerTest,
    testing::Values(
        PortalCase{"dark_scheme", Version::withReadOne, {{colorScheme, 1u}}, SystemAppearance::dark, false},
        PortalCase{"light_scheme", Version::withReadOne, {{colorScheme, 2u}}, SystemAppearance::light, false},
        PortalCase{"no_preference_follows_the_light_palette",
                   Version::withReadOne,
                   {{colorScheme, 0u}},
                   SystemAppearance::light,
                   false},
        PortalCase{"older_portal_without_ReadOne",
                   Version::readOnly,
                   {{colorScheme, 1u}, {animations, false}},
                   SystemAppearance::dark,
                   true},
        PortalCase{"animations_off_reduce_motion",
                   Version::withReadOne,
                   {{animations, false}},
                   SystemAppearance::light,
                   true},
        PortalCase{"animations_on",
                   Version::withReadOne,
                   {{colorScheme, 1u}, {animations, true}},
                   SystemAppearance::dark,
                   false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(AppearanceLinuxTest, SettingChangedRefreshesTheAnswersAndTellsOfEachChange) {
    // Starts from light with animations on, so each of the two real changes below flips one
    // answer.
    QDBusConnection portal = startPortal(Version::withReadOne, {{colorScheme, 2u}, {animations, true}});
    LinuxAppearance appearance(bus_.connect(QStringLiteral("appearance")));
    ASSERT_EQ(appearance.effectiveAppearance(), SystemAppearance::light);
    int changes = 0;
    appearance.setOnChange([&] { ++changes; });

    emitChange(portal, LinuxAppearance::appearanceNamespace, LinuxAppearance::colorSchemeKey, 1u);
    EXPECT_TRUE(waitUntil([&] { return appearance.effectiveAppearance() == SystemAppearance::dark; }));
    EXPECT_EQ(changes, 1);
    // Signals from one connection arrive in order. Once the animations change shows, this repeat
    // has been handled too, and a count of 3 would mean that it was reported.
    emitChange(portal, LinuxAppearance::appearanceNamespace, LinuxAppearance::colorSchemeKey, 1u);
    emitChange(portal, LinuxAppearance::interfaceNamespace, LinuxAppearance::animationsKey, false);
    EXPECT_TRUE(waitUntil([&] { return appearance.reduceMotion(); }));
    EXPECT_EQ(changes, 2) << "the repeated scheme changed nothing";
}

TEST_F(AppearanceLinuxTest, SilentPortalIsAskedOnlyOnce) {
    startPortal(Version::silent, {});
    const LinuxAppearance appearance(bus_.connect(QStringLiteral("appearance")));
    EXPECT_EQ(appearance.effectiveAppearance(), SystemAppearance::light);
    EXPECT_FALSE(appearance.reduceMotion());
    // Both settings are wanted, yet one unanswered call is enough to stop asking. Otherwise every
    // further question would block for its time limit again.
    EXPECT_EQ(portal_->calls(), 1);
}

TEST(AppearanceWithoutBusTest, FollowsThePalette) {
    // No connection has this name, so the object gets one that is not connected and falls back to
    // the palette.
    const LinuxAppearance appearance(QDBusConnection(QStringLiteral("no-such-connection")));
    // The palette belongs to the whole application, so it is put back for the tests that follow.
    const QPalette saved = QGuiApplication::palette();
    QPalette dark = saved;
    // The object was built before this change, so it has to look at the palette anew when asked.
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QGuiApplication::setPalette(dark);
    EXPECT_EQ(appearance.effectiveAppearance(), SystemAppearance::dark);
    QGuiApplication::setPalette(saved);
    EXPECT_EQ(appearance.effectiveAppearance(), SystemAppearance::light);
    EXPECT_FALSE(appearance.reduceMotion());
}

} // namespace
} // namespace pilvo

#include "appearance_linux_test.moc"
