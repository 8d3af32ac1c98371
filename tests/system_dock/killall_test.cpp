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

TEST_F(KillallTest, NoMatchingProcessReadsAsThePlatformsText) {
    const CompletedProcess completed =
        LinuxKillall(std::make_shared<LinuxProcessLauncher>())
            .run({QStringLiteral("-u"), LinuxProcessInfo().userName(), QStringLiteral("PilvoNoSuchProcess")});
    EXPECT_NE(completed.exitStatus, 0);
    EXPECT_THAT(completed.output.toStdString(), ::testing::HasSubstr("No matching processes"));
}

} // namespace
} // namespace pilvo
