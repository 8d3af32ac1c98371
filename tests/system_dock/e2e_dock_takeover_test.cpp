// Starts the real program with a temporary home and checks that the user's system Dock values
// come back after it ends: by each signal, at any point of the launch, and under another locale.
#include "platform/property_list.h"
#include "support/running_dock.h"
#include "system_dock/system_dock_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>

namespace pilvo {
namespace {

using namespace std::chrono_literals;

struct EndingCase {
    const char* name;
    int signal;
};

class DockTakeoverTest : public SystemDockTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(DockTakeoverTest, TheUsersValuesComeBackExactly) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME points at the fixture's temporary home, so the program finds those preferences and not
    // the real user's; the offscreen platform lets Qt run without a display.
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    QByteArray errors;
    QObject::connect(&program, &QProcess::readyReadStandardError,
                     [&] { errors += program.readAllStandardError(); });
    program.start(QStringLiteral(PILVO_EXECUTABLE), {});
    ASSERT_TRUE(waitUntil([&] { return errors.contains("Pilvo ready."); }, 60s)) << errors.toStdString();

    EXPECT_TRUE(errors.contains("native Dock replaced: true")) << errors.toStdString();
    const QVariantMap hiding = dockPreferences();
    EXPECT_EQ(hiding.value(QStringLiteral("autohide")), QVariant(true));
    EXPECT_EQ(hiding.value(QStringLiteral("autohide-delay")), QVariant(qlonglong{1000}));
    EXPECT_EQ(backupFile().value(QStringLiteral("ownerPID")).toLongLong(), program.processId());

    ::kill(static_cast<pid_t>(program.processId()), GetParam().signal);
    ASSERT_TRUE(program.waitForFinished(60000));
    // A killed program cannot restore anything itself, so another process has to do it and may
    // finish after the program is gone; hence a second wait after waitForFinished.
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(backupPath()); }, 60s));

    const QVariantMap restored = dockPreferences();
    EXPECT_EQ(restored, userDockPreferences());
    // Map equality lets 1 stand for 1.0, so the types are compared key by key.
    for (const QString& key : restored.keys()) {
        EXPECT_EQ(restored.value(key).typeId(), userDockPreferences().value(key).typeId())
            << key.toStdString();
    }
}

// SIGKILL cannot be caught, unlike SIGTERM and SIGHUP, so its row shows that the restore does not
// depend on the program's own handlers.
INSTANTIATE_TEST_SUITE_P(Endings, DockTakeoverTest,
                         ::testing::Values(EndingCase{"terminated", SIGTERM}, EndingCase{"killed", SIGKILL},
                                           EndingCase{"hung_up", SIGHUP}),
                         RowName());

// Signals that come before the program is ready, and locales.
class DockLaunchTest : public SystemDockTest {
protected:
    QString lockPath() const { return DockPreferenceTransaction(services()).lockPath(); }

    QString programPreferencesPath() const {
        return home_.path() + QStringLiteral("/Library/Preferences/com.quorvalen.Pilvo.plist");
    }

    // The setting as the next start reads it: on unless written false.
    bool replacesSystemDockNextTime() const {
        QFile file(programPreferencesPath());
        if (!file.open(QIODevice::ReadOnly)) {
            return true;
        }
        // An absent file and an absent key both give true, so a setting that was never written
        // counts as on.
        return PropertyList::decode(file.readAll())
            .toMap()
            .value(QStringLiteral("replaceSystemDock"), true)
            .toBool();
    }

    // The entries in the process's fd folder are links named after descriptors, and a link's
    // target is the kernel's absolute path of the open file. The comparison is textual, so path
    // must be absolute and free of links.
    static bool holdsOpen(QProcess& process, const QString& path) {
        const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(process.processId()));
        const QStringList names =
            descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        return std::ranges::any_of(names, [&](const QString& name) {
            return QFile::symLinkTarget(descriptors.filePath(name)) == path;
        });
    }

    // Checks a program that stopped before it was ready: an exit of its own with code 0, not death
    // by the signal. A failed wait leaves just this helper, not the calling test.
    void expectEndedInOrder(RunningDock& dock) {
        ASSERT_TRUE(dock.waitForExit()) << dock.errors().toStdString();
        EXPECT_EQ(dock.process().exitStatus(), QProcess::NormalExit) << dock.errors().toStdString();
        EXPECT_EQ(dock.process().exitCode(), 0) << dock.errors().toStdString();
        EXPECT_FALSE(dock.errors().contains(QStringLiteral("Pilvo ready."))) << dock.errors().toStdString();
    }
};

TEST_F(DockLaunchTest, ASignalWhileWaitingForTheDockLockEndsTheProgramAndChangesNothing) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lockPath()).absolutePath()));
    // O_CLOEXEC keeps the descriptor out of the program started below. Inherited, it would make
    // holdsOpen true at once, before the program had come to the lock.
    const int lock = ::open(QFile::encodeName(lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    RunningDock dock(home_.path());
    // The lock is held here, so once the program has the file open it cannot get past the lock.
    // That fixes the stage of the launch at which the signal arrives.
    ASSERT_TRUE(waitUntil([&] { return holdsOpen(dock.process(), lockPath()); }, 30s))
        << dock.errors().toStdString();
    dock.signal(SIGTERM);
    expectEndedInOrder(dock);
    ::close(lock);

    EXPECT_EQ(dockPreferences(), userDockPreferences());
    EXPECT_FALSE(QFile::exists(backupPath()));
    EXPECT_TRUE(replacesSystemDockNextTime()) << "a signal is no failure of the take-over";
}

// Damaged files are kept as they are, the log and an alert say what needs attention, and a signal
// still ends the program while the alert is open.
struct DamageCase {
    const char* name;
    enum class Damage { backup, lockFolder, lockDanglingLink } damage;
    // Written to the program's own preferences before the start: true leads to a take-over, false
    // to a start without one, where a damaged backup still has to be reported.
    bool replaceSystemDock;
    /// With @BACKUP@ and @LOCK@ for the paths.
    const char* logLine;
};

class DamagedFileTest : public DockLaunchTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    // What the damaged path holds, to compare after the run.
    QString describe(const QString& path) const {
        const QFileInfo info(path);
        // Links are tested first because isDir follows them; for a dangling link it would be false
        // and the file would then read as none.
        if (info.isSymLink()) {
            return QStringLiteral("link to ") + info.symLinkTarget();
        }
        if (info.isDir()) {
            return QStringLiteral("folder");
        }
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().toHex())
                                              : QStringLiteral("none");
    }
};

TEST_P(DamagedFileTest, IsKeptAndReported) {
    const DamageCase& row = GetParam();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lockPath()).absolutePath()));
    QString damaged;
    switch (row.damage) {
    case DamageCase::Damage::backup: {
        damaged = backupPath();
        QFile backup(damaged);
        ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
        backup.write("not a backup");
        break;
    }
    case DamageCase::Damage::lockFolder:
        damaged = lockPath();
        ASSERT_TRUE(QDir().mkdir(damaged));
        break;
    case DamageCase::Damage::lockDanglingLink:
        damaged = lockPath();
        // The folder "gone" does not exist, so opening the link fails even with leave to create a
        // file; in an existing folder the missing target could simply be created.
        ASSERT_TRUE(QFile::link(home_.path() + QStringLiteral("/gone/lock"), damaged));
        break;
    }
    QDir().mkpath(QFileInfo(programPreferencesPath()).absolutePath());
    QFile preferences(programPreferencesPath());
    ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
    preferences.write(PropertyList::encodeBinary(
        QVariantMap{{QStringLiteral("replaceSystemDock"), row.replaceSystemDock}}));
    preferences.close();
    const QString before = describe(damaged);

    RunningDock dock(home_.path());
    // The paths depend on the temporary home and are known only now, so the table holds
    // placeholders.
    const QString logLine = QString::fromUtf8(row.logLine)
                                .replace(QStringLiteral("@BACKUP@"), backupPath())
                                .replace(QStringLiteral("@LOCK@"), lockPath());
    // The signal waits for the log line; sent earlier, it could end the program before the damage
    // was found.
    ASSERT_TRUE(dock.waitForOutput(logLine)) << logLine.toStdString() << "\n" << dock.errors().toStdString();
    dock.signal(SIGTERM);
    ASSERT_TRUE(dock.waitForExit()) << dock.errors().toStdString();
    EXPECT_EQ(dock.process().exitStatus(), QProcess::NormalExit) << dock.errors().toStdString();

    EXPECT_EQ(describe(damaged), before);
    EXPECT_EQ(dockPreferences(), userDockPreferences());
}

// The first two rows have the same damage and differ in the setting: the same reason follows a
// different opening text. The lock rows expect the system's English error text for EISDIR and
// ENOENT.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFileTest,
    ::testing::Values(
        DamageCase{
            "damaged_backup_at_the_take_over", DamageCase::Damage::backup, true,
            "Could not hide the system Dock: The saved Dock preferences could not be validated; they have "
            "been preserved at @BACKUP@."},
        DamageCase{
            "damaged_backup_at_a_start_without_take_over", DamageCase::Damage::backup, false,
            "The system Dock's saved preferences need attention: The saved Dock preferences could not be "
            "validated; they have been preserved at @BACKUP@."},
        DamageCase{"lock_path_is_a_folder", DamageCase::Damage::lockFolder, true,
                   "Could not hide the system Dock: Could not open the Dock recovery lock at @LOCK@: Is a "
                   "directory."},
        DamageCase{
            "lock_path_is_a_dangling_link", DamageCase::Damage::lockDanglingLink, true,
            "Could not hide the system Dock: Could not open the Dock recovery lock at @LOCK@: No such file "
            "or directory."}),
    RowName());

// A folder stands for a file that cannot be read, also by the superuser.
TEST_F(DockLaunchTest, UnreadableOwnPreferencesLeaveTheSystemDockAlone) {
    // mkpath creates the last part as a folder too. An absent file means the default, a take-over;
    // one that exists but cannot be read must not, since the user may have turned the take-over
    // off in it.
    ASSERT_TRUE(QDir().mkpath(programPreferencesPath()));

    RunningDock dock(home_.path());
    ASSERT_TRUE(dock.waitForOutput(QStringLiteral("Pilvo ready."))) << dock.errors().toStdString();
    EXPECT_TRUE(dock.errors().contains(QStringLiteral("native Dock replaced: false")))
        << dock.errors().toStdString();
    EXPECT_TRUE(dock.errors().contains(QStringLiteral("The system Dock stays visible: Pilvo's preferences")))
        << dock.errors().toStdString();
    EXPECT_FALSE(QFile::exists(backupPath()));
    EXPECT_EQ(dockPreferences(), userDockPreferences());

    dock.signal(SIGTERM);
    ASSERT_TRUE(dock.waitForExit()) << dock.errors().toStdString();
    // The program must not have replaced the unreadable item with a file of its own by the time it
    // exits.
    EXPECT_TRUE(QFileInfo(programPreferencesPath()).isDir());
    EXPECT_EQ(dockPreferences(), userDockPreferences());
}

TEST_F(DockLaunchTest, ASignalAsSoonAsTheTakeOverBeganGivesTheUsersValuesBack) {
    RunningDock dock(home_.path());
    // The appearance of the backup marks the start of the take-over. The signal may land before or
    // after the values are hidden, and the end state must be the same either way.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(backupPath()); }, 30s)) << dock.errors().toStdString();
    dock.signal(SIGTERM);
    ASSERT_TRUE(dock.waitForExit());
    EXPECT_EQ(dock.process().exitStatus(), QProcess::NormalExit) << dock.errors().toStdString();

    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(backupPath()); }, 30s));
    EXPECT_EQ(dockPreferences(), userDockPreferences());
}

TEST_F(DockLaunchTest, TakesOverAndRestoresUnderATranslatedLocale) {
    QProcessEnvironment translated;
    translated.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de"));
    translated.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    {
        RunningDock dock(home_.path(), {QString(), translated, {}});
        ASSERT_TRUE(dock.waitForOutput(QStringLiteral("native Dock replaced: true")))
            << dock.errors().toStdString();
        dock.signal(SIGTERM);
        ASSERT_TRUE(dock.waitForExit());
        // No wait here: after an orderly end the backup must already be gone when the program
        // exits.
        EXPECT_FALSE(QFile::exists(backupPath())) << dock.errors().toStdString();
        EXPECT_EQ(dockPreferences(), userDockPreferences());
    }

    // Sets up what a killed program leaves behind: hidden values and a backup on disk. Its owner
    // is process 1, not the program, and the restore has to go ahead all the same.
    setDockPreferences(hiddenDockPreferences());
    writeBackupFile(backupOwnedBy(1, QStringLiteral("0:0")));
    RunningDock restore(home_.path(), {QString(), translated, {QStringLiteral("--restore-system-dock")}});
    ASSERT_TRUE(restore.waitForExit());
    EXPECT_EQ(restore.process().exitCode(), 0) << restore.errors().toStdString();
    EXPECT_EQ(dockPreferences(), userDockPreferences());
}

} // namespace
} // namespace pilvo
