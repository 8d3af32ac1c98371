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
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(backupPath()); }, 60s));

    const QVariantMap restored = dockPreferences();
    EXPECT_EQ(restored, userDockPreferences());
    for (const QString& key : restored.keys()) {
        EXPECT_EQ(restored.value(key).typeId(), userDockPreferences().value(key).typeId())
            << key.toStdString();
    }
}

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
        return PropertyList::decode(file.readAll())
            .toMap()
            .value(QStringLiteral("replaceSystemDock"), true)
            .toBool();
    }

    static bool holdsOpen(QProcess& process, const QString& path) {
        const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(process.processId()));
        const QStringList names =
            descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        return std::ranges::any_of(names, [&](const QString& name) {
            return QFile::symLinkTarget(descriptors.filePath(name)) == path;
        });
    }

    void expectEndedInOrder(RunningDock& dock) {
        ASSERT_TRUE(dock.waitForExit()) << dock.errors().toStdString();
        EXPECT_EQ(dock.process().exitStatus(), QProcess::NormalExit) << dock.errors().toStdString();
        EXPECT_EQ(dock.process().exitCode(), 0) << dock.errors().toStdString();
        EXPECT_FALSE(dock.errors().contains(QStringLiteral("Pilvo ready."))) << dock.errors().toStdString();
    }
};

TEST_F(DockLaunchTest, ASignalWhileWaitingForTheDockLockEndsTheProgramAndChangesNothing) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lockPath()).absolutePath()));
    const int lock = ::open(QFile::encodeName(lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    RunningDock dock(home_.path());
    ASSERT_TRUE(waitUntil([&] { return holdsOpen(dock.process(), lockPath()); }, 30s))
        << dock.errors().toStdString();
    dock.signal(SIGTERM);
    expectEndedInOrder(dock);
    ::close(lock);

    EXPECT_EQ(dockPreferences(), userDockPreferences());
    EXPECT_FALSE(QFile::exists(backupPath()));
    EXPECT_TRUE(replacesSystemDockNextTime()) << "a signal is no failure of the take-over";
}

TEST_F(DockLaunchTest, ASignalWhileTheTakeOverAlertIsOpenEndsTheProgram) {
    const QByteArray damaged("not a backup");
    QDir().mkpath(QFileInfo(backupPath()).absolutePath());
    QFile backup(backupPath());
    ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
    backup.write(damaged);
    backup.close();

    RunningDock dock(home_.path());
    ASSERT_TRUE(dock.waitForOutput(QStringLiteral("Could not hide the system Dock")))
        << dock.errors().toStdString();
    dock.signal(SIGTERM);
    expectEndedInOrder(dock);

    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), damaged);
    EXPECT_EQ(dockPreferences(), userDockPreferences());
}

TEST_F(DockLaunchTest, ASignalAsSoonAsTheTakeOverBeganGivesTheUsersValuesBack) {
    RunningDock dock(home_.path());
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
        EXPECT_FALSE(QFile::exists(backupPath())) << dock.errors().toStdString();
        EXPECT_EQ(dockPreferences(), userDockPreferences());
    }

    setDockPreferences(hiddenDockPreferences());
    writeBackupFile(backupOwnedBy(1, QStringLiteral("0:0")));
    RunningDock restore(home_.path(), {QString(), translated, {QStringLiteral("--restore-system-dock")}});
    ASSERT_TRUE(restore.waitForExit());
    EXPECT_EQ(restore.process().exitCode(), 0) << restore.errors().toStdString();
    EXPECT_EQ(dockPreferences(), userDockPreferences());
}

} // namespace
} // namespace pilvo
