/*
 * Runs the built dock as a child process against temporary home directories and judges it by its
 * printed ready line, its exit status and whether it is still running. Each test waits for a
 * dock's ready line before it signals that dock or starts a rival copy. The home directory carries
 * the preferences and also decides which copies compete, so cases that must not affect each other
 * get separate homes.
 */
#include "platform/property_list.h"
#include "support/running_dock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

// A failed assertion here leaves only this helper, and the calling test goes on. The file is
// flushed and closed on return, so a dock started afterwards finds the complete property list.
void writeProgramDefaults(const QString& home, const QVariantMap& values) {
    ASSERT_TRUE(QDir(home).mkpath(QStringLiteral("Library/Preferences")));
    QFile file(home + QStringLiteral("/Library/Preferences/com.quorvalen.Pilvo.plist"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PropertyList::encodeBinary(values));
}

TEST(ProgramTest, ReportsReadyAndEndsInOrderOnTerminationSignals) {
    struct Case {
        int signal;
        bool replaceSystemDock;
    };
    // A session that ends hangs up.
    for (const Case c :
         {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGTERM, true}, Case{SIGHUP, true}}) {
        // A new home for each case keeps one case's preferences from the next. Declared before the
        // dock, it is also removed after it.
        QTemporaryDir home;
        writeProgramDefaults(home.path(), {{QStringLiteral("replaceSystemDock"), c.replaceSystemDock}});
        RunningDock dock(home.path());
        const int signal = c.signal;
        // The offscreen platform has one screen.
        const QString ready =
            QStringLiteral("Pilvo ready. Displays: 1, native Dock replaced: %1")
                .arg(c.replaceSystemDock ? QStringLiteral("true") : QStringLiteral("false"));
        // A signal sent before the program handles it would kill the process by default action.
        ASSERT_TRUE(dock.waitForOutput(ready)) << ready.toStdString() << "\n" << dock.errors().toStdString();
        dock.signal(signal);
        ASSERT_TRUE(dock.waitForExit()) << signal;
        // QProcess reports death by an unhandled signal as CrashExit, and the exit code means
        // something only after NormalExit.
        EXPECT_EQ(dock.process().exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(dock.process().exitCode(), 0) << dock.errors().toStdString();
    }
}

TEST(ProgramTest, ASecondCopyQuitsAndTheFirstKeepsRunning) {
    QTemporaryDir home;
    RunningDock first(home.path());
    // Without this wait, either copy could turn out to be the one that stays.
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("Pilvo ready.")));

    RunningDock second(home.path());
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.process().exitCode(), 0);
    // Exit code 0 would also fit a copy that had started fully and then ended.
    EXPECT_FALSE(second.errors().contains(QStringLiteral("Pilvo ready."))) << second.errors().toStdString();
    EXPECT_EQ(first.process().state(), QProcess::Running);

    first.signal(SIGTERM);
    ASSERT_TRUE(first.waitForExit());
    EXPECT_EQ(first.process().exitCode(), 0);
}

// Copies are matched by what the program is, not by where its file lies; one dock per home.
TEST(ProgramTest, ACopyElsewhereQuitsForTheSameHomeAndRunsForAnother) {
    QTemporaryDir home;
    QTemporaryDir otherHome;
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("dock-copy"));
    // QFile::copy carries the permissions over, so the copy can be executed.
    ASSERT_TRUE(QFile::copy(RunningDock::builtExecutable(), copy));
    RunningDock first(home.path());
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("Pilvo ready.")));

    RunningDock sameHome(home.path(), {copy, {}, {}});
    ASSERT_TRUE(sameHome.waitForExit());
    EXPECT_FALSE(sameHome.errors().contains(QStringLiteral("Pilvo ready.")))
        << sameHome.errors().toStdString();

    // The same executable as the copy that just quit, so only the home differs.
    RunningDock elsewhere(otherHome.path(), {copy, {}, {}});
    EXPECT_TRUE(elsewhere.waitForOutput(QStringLiteral("Pilvo ready."))) << elsewhere.errors().toStdString();
    EXPECT_EQ(first.process().state(), QProcess::Running);
    for (RunningDock* dock : {&first, &elsewhere}) {
        dock->signal(SIGTERM);
        ASSERT_TRUE(dock->waitForExit());
        EXPECT_EQ(dock->process().exitCode(), 0) << dock->errors().toStdString();
    }
}

} // namespace
} // namespace pilvo
