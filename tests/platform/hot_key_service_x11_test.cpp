/*
 * Sends real key presses through xdotool to a private display and counts how often the registered
 * handler runs. The object a registration returns keeps the chord grabbed, so the tests hold it
 * while they type and drop it to free the chord. Refusals arrive as HotKeyError, whose stage and
 * status are checked and from which the user's message is made. The last test asks for a service
 * without X11 and so needs no display.
 */
#include "platform/linux/hot_key_service_x11.h"
#include "private_display_test.h"
#include "support/event_wait.h"

#include <QProcess>

namespace pilvo {
namespace {

using HotKeyServiceX11Test = PrivateDisplayTest;

// An ASSERT in a helper leaves only the helper: if xdotool fails, the test is marked failed but
// its caller goes on.
void type(const QStringList& keys) {
    QStringList arguments{QStringLiteral("key")};
    arguments << keys;
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

TEST_F(HotKeyServiceX11Test, TheChordRunsTheHandlerWhateverLockKeysAreOn) {
    HotKeyServiceX11 service(true);
    int presses = 0;
    const auto registration = service.registerDockChord([&presses] { ++presses; });

    type({QStringLiteral("ctrl+alt+d")});
    ASSERT_TRUE(waitUntil([&presses] { return presses == 1; }));
    // Each of these chords lacks one modifier, so the count has to stay at 1 until the full chord
    // below makes it 2.
    type({QStringLiteral("ctrl+d"), QStringLiteral("alt+d")});
    // Lock keys toggle: the first pair of presses turns them on for the chord, the second pair
    // puts them back.
    type({QStringLiteral("Num_Lock"), QStringLiteral("Caps_Lock"), QStringLiteral("ctrl+alt+d"),
          QStringLiteral("Num_Lock"), QStringLiteral("Caps_Lock")});
    ASSERT_TRUE(waitUntil([&presses] { return presses >= 2; }));
    EXPECT_EQ(presses, 2) << "other chords do not count";
}

TEST_F(HotKeyServiceX11Test, AChordAnotherClientHoldsFailsAsAlreadyAssignedAndIsFreeOnceGivenBack) {
    HotKeyServiceX11 service(true);
    auto first = service.registerDockChord([] {});
    try {
        service.registerDockChord([] {});
        FAIL() << "a second grab succeeded";
    } catch (const HotKeyError& error) {
        EXPECT_EQ(error.status(), HotKeyError::alreadyTakenStatus);
        EXPECT_EQ(error.stage(), HotKeyError::registerStage);
    }
    first.reset();
    EXPECT_NO_THROW(service.registerDockChord([] {})) << "nothing of the failed attempt stays grabbed";
}

TEST(HotKeyService, WithoutTheWindowSystemRegistrationFailsAtTheInstallStage) {
    HotKeyServiceX11 service(false);
    try {
        service.registerDockChord([] {});
        FAIL() << "registered without X11";
    } catch (const HotKeyError& error) {
        EXPECT_EQ(error.stage(), HotKeyError::installStage);
        EXPECT_EQ(error.message(),
                  QStringLiteral("Pilvo could not install the shortcut handler (macOS error -50). "
                                 "You can still open Pilvo from its menu bar icon."));
    }
    EXPECT_EQ(HotKeyError(HotKeyError::registerStage, HotKeyError::alreadyTakenStatus).message(),
              QStringLiteral("Control–Option–D is already assigned to another application. Change that "
                             "application's shortcut, then relaunch Pilvo to enable keyboard access."));
}

} // namespace
} // namespace pilvo
