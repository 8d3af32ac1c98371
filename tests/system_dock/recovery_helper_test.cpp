/*
 * Runs the helper executable as a real child process and checks its output, how it ends and what
 * it leaves in the temporary home. A test first sets up the scene, mostly through
 * startHiddenOwner(), which records a sleeping process as the owner of a backup and then hides the
 * Dock. The helper is then run to its end for the restore mode, or left running as a watchdog
 * while the test kills the owner. Success shows in two files: the Dock preferences hold the user's
 * values again and the backup is gone.
 */
#include "platform/property_list.h"
#include "system_dock/dock_watchdog.h"
#include "system_dock/system_dock_fixture.h"

#include <QFile>
#include <csignal>

namespace pilvo {
namespace {

using namespace std::chrono_literals;

const QString helperPath = QStringLiteral(PILVO_SYSTEM_DOCK_HELPER);

class RecoveryHelperTest : public SystemDockTest {
protected:
    CompletedProcess runHelper(const QStringList& arguments) const {
        return LinuxProcessLauncher().run(helperPath, arguments);
    }

    /// A backup owned by a sleeping stand-in for the dock, with the system Dock hidden.
    std::unique_ptr<ChildProcess> startHiddenOwner() const {
        std::unique_ptr<ChildProcess> owner = startSleeper();
        DockPreferenceTransaction(services()).withLock([] {});
        // The id and the start text both come from the live sleeper, so the backup names a process
        // that is really running. With another start text the watchdog refuses the backup, as
        // HelperRefusalTest shows.
        writeBackupFile(backupOwnedBy(owner->processIdentifier(), startText(owner->processIdentifier())));
        // The fixture began with the user's values, so they must be overwritten here; otherwise a
        // helper that did nothing would pass the restore checks.
        setDockPreferences(hiddenDockPreferences());
        return owner;
    }

    std::unique_ptr<ChildProcess> startWatchdog(const QString& pid, const QString& path) const {
        return start(helperPath, {QStringLiteral("--dock-watchdog"), pid, path});
    }
};

// One command line without the program name, and the complete output expected for it.
struct ArgumentsCase {
    const char* name;
    QStringList arguments;
    QByteArray output;
};

class CommandLineTest : public RecoveryHelperTest, public ::testing::WithParamInterface<ArgumentsCase> {};

// The output tells which branch ran, since the status is 0 in every row. "dock" means
// handleWatchdogModeIfNeeded() returned no status and main() went on; empty output means the
// watchdog mode was chosen and ended.
TEST_P(CommandLineTest, OnlyTheExactArgumentListsSelectARecoveryMode) {
    const CompletedProcess completed = runHelper(GetParam().arguments);
    EXPECT_EQ(completed.exitStatus, 0);
    EXPECT_EQ(completed.output, GetParam().output);
}

const QString watchdog = QStringLiteral("--dock-watchdog");
const QString restoreArgument = QStringLiteral("--restore-system-dock");
const QByteArray dock = QByteArrayLiteral("dock\n");

// A sign before digits still makes an id, so "+123" and "-123" select the watchdog. A lone "+", "
// 12" and "12a" do not, nor does 99999999999, which is above the 32-bit maximum of 2147483647. The
// plain restore row runs in a fresh home without a backup and still reports success.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        ArgumentsCase{"no_arguments", {}, dock},
        ArgumentsCase{"restore", {restoreArgument}, "Original system Dock preferences restored.\n"},
        ArgumentsCase{"restore_and_more", {restoreArgument, "x"}, dock},
        // The helper for a process without our backup ends at once and says nothing.
        ArgumentsCase{"watchdog", {watchdog, "123", "/tmp/backup"}, ""},
        ArgumentsCase{"watchdog_with_plus", {watchdog, "+123", "/tmp/backup"}, ""},
        ArgumentsCase{"watchdog_with_minus", {watchdog, "-123", "/tmp/backup"}, ""},
        ArgumentsCase{"watchdog_one_argument_short", {watchdog, "123"}, dock},
        ArgumentsCase{"watchdog_one_argument_more", {watchdog, "123", "/tmp/backup", "x"}, dock},
        ArgumentsCase{"empty_id", {watchdog, "", "/tmp/backup"}, dock},
        ArgumentsCase{"lone_sign", {watchdog, "+", "/tmp/backup"}, dock},
        ArgumentsCase{"trailing_letter", {watchdog, "12a", "/tmp/backup"}, dock},
        ArgumentsCase{"space_before_digits", {watchdog, " 12", "/tmp/backup"}, dock},
        ArgumentsCase{"beyond_32_bits", {watchdog, "99999999999", "/tmp/backup"}, dock},
        ArgumentsCase{"other_word", {"--help"}, dock}),
    RowName());

// The owner is still running here. The restore mode puts the values back all the same, whereas
// restore() on an integration object refuses a backup of another live session.
TEST_F(RecoveryHelperTest, RestoreModeRestoresARunningSessionsBackup) {
    const std::unique_ptr<ChildProcess> owner = startHiddenOwner();

    const CompletedProcess completed = runHelper({restoreArgument});

    EXPECT_EQ(completed.exitStatus, 0);
    EXPECT_EQ(completed.output, "Original system Dock preferences restored.\n");
    EXPECT_EQ(dockPreferences(), userDockPreferences());
    EXPECT_FALSE(QFile::exists(backupPath()));
}

TEST_F(RecoveryHelperTest, RestoreModeReportsAFailureWithStatus1) {
    QVariantMap root = backupOwnedBy(::getpid(), startText(::getpid()));
    // The version is the one change to an otherwise valid backup, so the failure comes from
    // validation and not from the owner.
    root[QStringLiteral("version")] = qlonglong{2};
    DockPreferenceTransaction(services()).withLock([] {});
    writeBackupFile(root);

    const CompletedProcess completed = runHelper({restoreArgument});

    EXPECT_EQ(completed.exitStatus, 1);
    EXPECT_EQ(completed.output,
              "Pilvo restoration failed: The saved Dock preferences could not be validated; they have "
              "been preserved at " +
                  backupPath().toUtf8() + ".\n");
    EXPECT_TRUE(QFile::exists(backupPath()));
}

TEST_F(RecoveryHelperTest, TheOwnersKillRestoresTheUsersValues) {
    const std::unique_ptr<ChildProcess> owner = startHiddenOwner();
    // The path names the backup through "." and ".." components; a plus sign precedes the id.
    const QString path = QFileInfo(backupPath()).absolutePath() + QStringLiteral("/./../Pilvo/") +
                         QFileInfo(backupPath()).fileName();
    const std::unique_ptr<ChildProcess> helper =
        startWatchdog(QStringLiteral("+%1").arg(owner->processIdentifier()), path);
    // The kill must wait for this line, which shows that the helper has accepted the backup.
    // Killing earlier could end the owner before the helper has checked it.
    ASSERT_EQ(helper->readOutput(16, 20s), DockWatchdog::readinessLine);

    ::kill(owner->processIdentifier(), SIGKILL);

    // The helper does the restoring, so the files are compared after it has ended.
    EXPECT_EQ(helper->exitWatch().wait(20s), ProcessExitWatch::Wait::ended);
    EXPECT_EQ(dockPreferences(), userDockPreferences());
    EXPECT_FALSE(QFile::exists(backupPath()));
    EXPECT_EQ(readToEnd(*helper), QByteArray());
}

// Each flag spoils one part of the match between the arguments and the backup; the rest stays
// valid.
struct RefusalCase {
    const char* name;
    bool otherPath;
    bool otherStart;
};

class HelperRefusalTest : public RecoveryHelperTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(HelperRefusalTest, EndsAtOnceWithoutTheReadinessLine) {
    const std::unique_ptr<ChildProcess> owner = startHiddenOwner();
    if (GetParam().otherStart) {
        // The id still belongs to the running sleeper, so the start text alone makes the owner a
        // different process.
        writeBackupFile(backupOwnedBy(owner->processIdentifier(), QStringLiteral("1:0")));
    }
    const QString path =
        GetParam().otherPath ? home_.filePath(QStringLiteral("system-dock-backup.plist")) : backupPath();

    const std::unique_ptr<ChildProcess> helper =
        startWatchdog(QString::number(owner->processIdentifier()), path);

    EXPECT_EQ(readToEnd(*helper), QByteArray());
    // Empty output does not prove an exit by itself, because readToEnd() also returns what it has
    // when a read yields nothing.
    EXPECT_EQ(helper->exitWatch().wait(20s), ProcessExitWatch::Wait::ended);
    // A refused helper must leave the Dock hidden, as the backup is not its to restore.
    EXPECT_EQ(dockPreferences(), hiddenDockPreferences());
}

INSTANTIATE_TEST_SUITE_P(Cases, HelperRefusalTest,
                         ::testing::Values(RefusalCase{"path_of_another_file", true, false},
                                           RefusalCase{"owner_with_another_start", false, true}),
                         RowName());

// Covers the whole chain: the helper program acts as the dock, enables the integration and thereby
// starts a second copy of itself as watchdog, which has to survive the kill.
TEST_F(RecoveryHelperTest, ADockKilledWithSignal9IsRestoredByItsHelper) {
    const std::unique_ptr<ChildProcess> owner = start(helperPath, {QStringLiteral("--test-owner")});
    // The line is printed after enable() has returned, so the preferences and the backup can be
    // checked without further waiting.
    ASSERT_EQ(owner->readOutput(64, 20s), QByteArray("ENABLED\n"));
    EXPECT_EQ(dockPreferences(), hiddenDockPreferences());
    EXPECT_EQ(backupFile().value(QStringLiteral("ownerPID")).toLongLong(), owner->processIdentifier());

    ::kill(owner->processIdentifier(), SIGKILL);

    // The watchdog was started by the killed process, so the test has no handle to wait on and
    // watches for the backup to vanish. The next check relies on the preferences being written
    // before the backup is removed.
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(backupPath()); }));
    EXPECT_EQ(dockPreferences(), userDockPreferences());
}

} // namespace
} // namespace pilvo
