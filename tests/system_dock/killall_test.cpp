/*
 * Checks how LinuxKillall runs killall and what it makes of the answer. Two tests use the
 * installed killall, with a fake Dock process or a name that matches nothing; the others pass the
 * path of a shell script that prints prepared lines. No-match lines must get one fixed wording
 * under the tested languages, and a scan spoilt by a vanished process must be repeated, though not
 * without limit.
 */
#include "system_dock/system_dock_fixture.h"

#include <gmock/gmock.h>

namespace pilvo {
namespace {

using namespace std::chrono_literals;

using KillallTest = SystemDockTest;

TEST_F(KillallTest, EndsTheUsersDock) {
    const std::unique_ptr<ChildProcess> dock = startFakeDock();
    const CompletedProcess completed =
        LinuxKillall(std::make_shared<LinuxProcessLauncher>())
            .run({QStringLiteral("-u"), LinuxProcessInfo().userName(), QStringLiteral("Dock")});
    EXPECT_EQ(completed.exitStatus, 0);
    EXPECT_EQ(dock->exitWatch().wait(20s), ProcessExitWatch::Wait::ended);
}

// killall's own messages are translated.
TEST_F(KillallTest, NoMatchingProcessReadsAsThePlatformsTextInEveryLocale) {
    // An optional keeps unset apart from set but empty, so the loop after the checks can unset a
    // variable that was not there before.
    const std::optional<QByteArray> savedLanguage =
        qEnvironmentVariableIsSet("LANGUAGE") ? std::optional(qgetenv("LANGUAGE")) : std::nullopt;
    const std::optional<QByteArray> savedLocale =
        qEnvironmentVariableIsSet("LC_ALL") ? std::optional(qgetenv("LC_ALL")) : std::nullopt;
    for (const char* language : {"", "de", "fr"}) {
        qputenv("LANGUAGE", language);
        qputenv("LC_ALL", "C.UTF-8");
        const CompletedProcess completed = LinuxKillall(std::make_shared<LinuxProcessLauncher>())
                                               .run({QStringLiteral("-u"), LinuxProcessInfo().userName(),
                                                     QStringLiteral("PilvoNoSuchProcess")});
        EXPECT_NE(completed.exitStatus, 0) << language;
        EXPECT_THAT(completed.output.toStdString(), ::testing::HasSubstr("No matching processes"))
            << language;
    }
    for (const auto& [name, saved] :
         {std::pair{"LANGUAGE", savedLanguage}, std::pair{"LC_ALL", savedLocale}}) {
        saved ? qputenv(name, *saved) : qunsetenv(name);
    }
}

TEST_F(KillallTest, EachLineOfANameThatMatchedNothingIsReworded) {
    // Two no-match lines surround one of another kind, which must pass through unchanged and in
    // its place.
    const QString script =
        writeScript(QStringLiteral("killall"), QStringLiteral(R"(printf 'killall: Dock: no process found\n'
printf 'Dock(42) is not yours\n'
printf 'killall: Finder: no process found\n'
exit 1)"));
    const CompletedProcess completed =
        LinuxKillall(std::make_shared<LinuxProcessLauncher>(), script).run({QStringLiteral("Dock")});
    EXPECT_EQ(completed.output.toStdString(), "No matching processes belonging to you were found\n"
                                              "Dock(42) is not yours\n"
                                              "No matching processes belonging to you were found\n");
    EXPECT_EQ(completed.exitStatus, 1);
}

TEST_F(KillallTest, AScanSpoiltByAProcessThatEndedMeanwhileIsRunAgain) {
    struct Case {
        const char* name;
        int spoiltScans;
        int exitStatus;
    };
    for (const Case& row : {Case{"one spoilt scan is followed by a good one", 1, 0},
                            Case{"a scan that keeps failing is reported", 100, 1}}) {
        SCOPED_TRACE(row.name);
        failKillall(row.spoiltScans);
        // The script counts down in a file: with 1 it prints the error, stores 0 and exits with 1,
        // then the repeated run reads 0 and exits with 0. With 100 the retries run out first, so
        // the last status, 1, is reported.
        const QString script = writeScript(QStringLiteral("killall"), QStringLiteral(R"(left=$(cat '%1')
if [ "$left" -gt 0 ]; then echo $((left - 1)) > '%1'; echo 'killall: Cannot get UID from process status'; exit 1; fi
exit 0)")
                                                                          .arg(killallFailuresPath()));
        const CompletedProcess completed =
            LinuxKillall(std::make_shared<LinuxProcessLauncher>(), script).run({QStringLiteral("Dock")});
        EXPECT_EQ(completed.exitStatus, row.exitStatus);
    }
}

} // namespace
} // namespace pilvo
