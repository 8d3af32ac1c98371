/*
 * Drives the integration object inside the test process, with real helper processes and real files
 * in the temporary home. enable() records a backup, starts a helper and hides the Dock; restore()
 * reverses this, and constructing the object already recovers a backup whose owner is gone. The
 * tests disturb this cycle with foreign or damaged backups, helpers that misbehave or die, and a
 * killall that fails on demand. Afterwards they compare the object's state with the preferences
 * and the backup on disk, which have to agree.
 */
#include "core/integration_error.h"
#include "core/notification_center.h"
#include "system_dock/system_dock_fixture.h"
#include "system_dock/system_dock_integration.h"

#include <QFile>
#include <csignal>
#include <limits>

namespace pilvo {
namespace {

using namespace std::chrono_literals;

// The same situation has two texts: restore() reports this one and enable() the next.
const QString anotherSession = QStringLiteral("The system Dock is managed by another running Pilvo session.");
const QString alreadyManaged = QStringLiteral("Another Pilvo session already manages the system Dock.");
const QString helperCouldNotStart =
    QStringLiteral("The Dock recovery helper could not start. Your system Dock has not been hidden.");

// Returns an empty string when nothing is thrown, so comparing with a text proves both that the
// operation failed and why. Exceptions of other types pass through and fail the test.
QString messageOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const Error& error) {
        return error.message();
    }
    return {};
}

class IntegrationTest : public SystemDockTest {
protected:
    /// Waits until the helper has ended and this process has collected it.
    static bool waitForReaped(pid_t pid) {
        // Signal 0 sends nothing and just checks that the process exists. A process that has ended
        // but has not been collected still counts as existing, so this turns true after the parent
        // has waited for it.
        return waitUntil([pid] { return ::kill(pid, 0) != 0; });
    }
};

TEST_F(IntegrationTest, EnableHidesAndRestoreGivesTheUsersValuesBack) {
    SystemDockIntegration integration(services());
    integration.enable();
    EXPECT_TRUE(integration.isEnabled());
    EXPECT_EQ(dockPreferences(), hiddenDockPreferences());
    EXPECT_EQ(backupFile().value(QStringLiteral("ownerPID")).toLongLong(), ::getpid());
    EXPECT_EQ(backupFile().value(QStringLiteral("token")).toString(), integration.sessionToken());
    ASSERT_NE(integration.watchdog(), nullptr);
    // The id is kept now because it is needed after restore(), when the object may no longer offer
    // this helper.
    const pid_t helper = integration.watchdog()->processIdentifier();

    const std::optional<QString> token = integration.sessionToken();
    // Enabling twice must change nothing. A new token would mean a second backup, taken while the
    // Dock was hidden, and the user's values would be lost.
    integration.enable();
    EXPECT_EQ(integration.sessionToken(), token);

    integration.restore();
    EXPECT_FALSE(integration.isEnabled());
    EXPECT_EQ(integration.sessionToken(), std::nullopt);
    EXPECT_EQ(dockPreferences(), userDockPreferences());
    EXPECT_FALSE(QFile::exists(backupPath()));

    // The helper notices the backup is gone and leaves without touching anything.
    ASSERT_TRUE(waitForReaped(helper));
    // Checked a second time because the helper was still alive at the first check and could have
    // written afterwards.
    EXPECT_EQ(dockPreferences(), userDockPreferences());
    EXPECT_EQ(integration.lastError(), std::nullopt);
}

// A fresh home has no backup, and having nothing to restore counts as success, not as an error.
TEST_F(IntegrationTest, RestoreWithoutABackupSucceeds) {
    SystemDockIntegration integration(services());
    integration.restore();
    EXPECT_FALSE(integration.isEnabled());
    EXPECT_EQ(integration.lastError(), std::nullopt);
}

// The owner is alive and its start text matches, so creating the object must neither restore the
// backup nor report an error. Both explicit calls are refused, and the files stay as they were.
TEST_F(IntegrationTest, ABackupOfAnotherRunningSessionIsLeftAlone) {
    const std::unique_ptr<ChildProcess> other = startSleeper();
    const QVariantMap backup =
        backupOwnedBy(other->processIdentifier(), startText(other->processIdentifier()));
    DockPreferenceTransaction(services()).withLock([] {});
    writeBackupFile(backup);
    setDockPreferences(hiddenDockPreferences());

    SystemDockIntegration integration(services());
    EXPECT_EQ(integration.lastError(), std::nullopt);
    EXPECT_EQ(messageOf([&] { integration.enable(); }), alreadyManaged);
    EXPECT_EQ(messageOf([&] { integration.restore(); }), anotherSession);
    EXPECT_EQ(integration.lastError(), anotherSession);
    EXPECT_EQ(backupFile(), backup);
    EXPECT_EQ(dockPreferences(), hiddenDockPreferences());
}

// A backup owner that no longer exists, either because its id is free or because the id now
// belongs to a different process.
struct StaleCase {
    const char* name;
    bool ownProcessId;
    const char* start;
};

class StaleBackupTest : public IntegrationTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleBackupTest, CreatingTheObjectRestoresABackupWhoseOwnerIsGone) {
    // The largest pid_t, 2147483647, lies above the highest id Linux hands out, so no process can
    // have it. The other case uses the id of this running test, where the start text "1:0" alone
    // shows that the owner is another process.
    const pid_t pid = GetParam().ownProcessId ? ::getpid() : std::numeric_limits<pid_t>::max();
    DockPreferenceTransaction(services()).withLock([] {});
    writeBackupFile(backupOwnedBy(pid, QString::fromLatin1(GetParam().start)));
    setDockPreferences(hiddenDockPreferences());

    // No method is called to restore anything; the constructor does the work.
    const SystemDockIntegration integration(services());

    EXPECT_EQ(integration.lastError(), std::nullopt);
    EXPECT_EQ(dockPreferences(), userDockPreferences());
    EXPECT_FALSE(QFile::exists(backupPath()));
}

INSTANTIATE_TEST_SUITE_P(Cases, StaleBackupTest,
                         ::testing::Values(StaleCase{"process_gone", false, "1:0"},
                                           StaleCase{"id_reused_by_a_process_with_another_start", true,
                                                     "1:0"}),
                         RowName());

TEST_F(IntegrationTest, ABackupThatFailsValidationIsKeptAndReported) {
    // The owner is gone, so this backup would be restored on construction if it were valid. The
    // version set below is what prevents that.
    QVariantMap root = backupOwnedBy(std::numeric_limits<pid_t>::max(), QStringLiteral("1:0"));
    root[QStringLiteral("version")] = qlonglong{2};
    DockPreferenceTransaction(services()).withLock([] {});
    writeBackupFile(root);

    const SystemDockIntegration integration(services());

    EXPECT_EQ(integration.lastError(),
              "The saved Dock preferences could not be validated; they have been preserved at " +
                  backupPath() + ".");
    // The content is compared, not just the file's existence, since it may be the last copy of the
    // user's values.
    EXPECT_EQ(backupFile(), root);
}

// A shell script body that takes the helper's place and breaks the handshake in one way.
struct HandshakeCase {
    const char* name;
    const char* script;
};

class HandshakeTest : public IntegrationTest, public ::testing::WithParamInterface<HandshakeCase> {};

TEST_P(HandshakeTest, AHelperThatFailsTheHandshakeLeavesTheSystemDockAlone) {
    SystemDockServices helperServices = services();
    // Replacing the executable is enough, as the script ignores the arguments it is started with.
    // The other services stay real.
    helperServices.helperExecutable =
        writeScript(QStringLiteral("helper"), QString::fromLatin1(GetParam().script));
    SystemDockIntegration integration(helperServices);

    // The outcome must be the same for every kind of failure: the same message, no helper kept, no
    // backup left and the user's values in place.
    EXPECT_EQ(messageOf([&] { integration.enable(); }), helperCouldNotStart);

    EXPECT_FALSE(integration.isEnabled());
    EXPECT_EQ(integration.lastError(), helperCouldNotStart);
    EXPECT_EQ(integration.watchdog(), nullptr);
    EXPECT_EQ(dockPreferences(), userDockPreferences());
    EXPECT_FALSE(QFile::exists(backupPath()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandshakeTest,
    ::testing::Values(HandshakeCase{"no_line", "exec sleep 600"},
                      HandshakeCase{"line_without_newline", "printf READY; exec sleep 600"},
                      HandshakeCase{"other_text", "printf 'HELLO\\n'; exec sleep 600"},
                      HandshakeCase{"more_than_the_line", "printf 'READY\\nREADY\\n'; exec sleep 600"},
                      HandshakeCase{"line_after_3_seconds", "sleep 3.5; printf 'READY\\n'; exec sleep 600"},
                      HandshakeCase{"exits_early", "exit 0"}),
    RowName());

TEST_F(IntegrationTest, AHelperThatEndsWhileHidingMakesTheDockRestoreQuietly) {
    // Declared before the observation, whose callback holds a reference to it, so it is destroyed
    // after it.
    std::vector<QString> messages;
    const NotificationCenter::Observation observation =
        NotificationCenter::defaultCenter().observe(integrationErrorNotification, [&](const Notification& n) {
            messages.push_back(n.userInfo.value("message").toString());
        });
    SystemDockIntegration integration(services());
    integration.enable();

    ::kill(integration.watchdog()->processIdentifier(), SIGKILL);

    // The test does not call restore(); the object has to notice the helper's end and give the
    // Dock back by itself.
    ASSERT_TRUE(waitUntil([&] { return !integration.isEnabled(); }));
    EXPECT_EQ(dockPreferences(), userDockPreferences());
    EXPECT_FALSE(QFile::exists(backupPath()));
    // A restore that works needs no attention from the user, so no error notification may be
    // posted.
    EXPECT_TRUE(messages.empty());
}

TEST_F(IntegrationTest, AHelperThatEndsWhenTheRestoreFailsIsReported) {
    std::vector<QString> messages;
    const NotificationCenter::Observation observation =
        NotificationCenter::defaultCenter().observe(integrationErrorNotification, [&](const Notification& n) {
            messages.push_back(n.userInfo.value("message").toString());
        });
    SystemDockIntegration integration(services(failingKillall()));
    integration.enable();
    // Set after enable(), which needs killall itself. The one failure is therefore spent on the
    // restore that follows the helper's death.
    failKillall(1);

    ::kill(integration.watchdog()->processIdentifier(), SIGKILL);

    // Waits for the message, because the object stays enabled when the restore fails and
    // isEnabled() would not change.
    ASSERT_TRUE(waitUntil([&] { return !messages.empty(); }));
    EXPECT_EQ(messages,
              std::vector<QString>{"The recovery helper stopped: Could not restart the system Dock: boom"});
    EXPECT_EQ(integration.lastError(), messages.front());
    EXPECT_TRUE(integration.isEnabled());
    EXPECT_TRUE(QFile::exists(backupPath()));

    // The single failure is used up and the count is back at 0, so this call succeeds and ends the
    // session.
    integration.restore();
}

// The first helper's end may be noticed while the second session is active. It must be matched to
// the session it belonged to, or it would restore the Dock under the new one.
TEST_F(IntegrationTest, AnEarlierHelperEndingAfterANewTakeOverDoesNotUndoIt) {
    SystemDockIntegration integration(services());
    integration.enable();
    const pid_t first = integration.watchdog()->processIdentifier();
    integration.restore();
    integration.enable();
    // Different ids prove that the second enable() started a helper of its own.
    ASSERT_NE(integration.watchdog()->processIdentifier(), first);

    ASSERT_TRUE(waitForReaped(first));

    EXPECT_TRUE(integration.isEnabled());
    EXPECT_EQ(dockPreferences(), hiddenDockPreferences());
    EXPECT_EQ(backupFile().value(QStringLiteral("token")).toString(), integration.sessionToken());
    integration.restore();
}

TEST_F(IntegrationTest, HidingThatFailsIsRolledBack) {
    SystemDockIntegration integration(services(failingKillall()));
    // Creating the failing killall resets the count to 0, so this has to come after it. One
    // failure hits the restart after hiding; the roll-back's restart then finds 0 and succeeds.
    failKillall(1);

    EXPECT_EQ(messageOf([&] { integration.enable(); }), "Could not restart the system Dock: boom");

    EXPECT_FALSE(integration.isEnabled());
    EXPECT_EQ(dockPreferences(), userDockPreferences());
    EXPECT_FALSE(QFile::exists(backupPath()));
}

// With a count of 2, both the restart after hiding and the one in the roll-back fail, and the
// message names both. The preferences are already the user's again, but the backup stays because
// the Dock was not restarted with them.
TEST_F(IntegrationTest, AFailedRollBackKeepsTheBackupForThisRunsRestore) {
    SystemDockIntegration integration(services(failingKillall()));
    failKillall(2);

    EXPECT_EQ(messageOf([&] { integration.enable(); }),
              "Could not enable Pilvo: Could not restart the system Dock: boom Restoration also needs "
              "attention: Could "
              "not restart the system Dock: boom The original preferences remain saved at " +
                  backupPath() + ".");
    EXPECT_FALSE(integration.isEnabled());
    EXPECT_EQ(dockPreferences(), userDockPreferences());
    // The backup carries this session's token, which marks it as the object's own to restore.
    EXPECT_EQ(backupFile().value(QStringLiteral("token")).toString(), integration.sessionToken());

    // Enabling again is refused even for the object's own backup, so the saved values cannot be
    // overwritten before restore() has dealt with them.
    EXPECT_EQ(messageOf([&] { integration.enable(); }), alreadyManaged);
    // This is the third restart; the count has reached 0, so it succeeds and the backup can go.
    integration.restore();
    EXPECT_FALSE(QFile::exists(backupPath()));
}

} // namespace
} // namespace pilvo
