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

} // namespace
} // namespace pilvo
