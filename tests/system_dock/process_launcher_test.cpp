#include "core/error.h"
#include "platform/linux/lock_file_linux.h"
#include "platform/linux/process_exit_watch_linux.h"
#include "platform/linux/process_launcher_linux.h"
#include "system_dock/system_dock_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <pthread.h>

namespace pilvo {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

struct RunCase {
    const char* name;
    const char* script;
    int exitStatus;
    qsizetype outputSize;
};

class ProcessLauncherRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(ProcessLauncherRunTest, ReportsStatusAndAllOutput) {
    const RunCase& row = GetParam();
    const CompletedProcess completed =
        LinuxProcessLauncher().run(QStringLiteral("/bin/sh"), {"-c", row.script});
    EXPECT_EQ(completed.exitStatus, row.exitStatus);
    EXPECT_EQ(completed.output.size(), row.outputSize);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProcessLauncherRunTest,
                         ::testing::Values(
                             // Far more than a pipe holds: the output must be read while the child runs.
                             RunCase{"output_larger_than_a_pipe_then_error_text",
                                     "head -c 1000000 /dev/zero; echo tail >&2; exit 3", 3, 1000005},
                             RunCase{"a_signal_ends_the_child", "echo x; kill -KILL $$", 128 + SIGKILL, 2},
                             RunCase{"nothing_written", "exit 0", 0, 0}),
                         RowName());

TEST(ProcessLauncherTest, ChildrenStartWithAnEmptySignalMaskAndDefaultActions) {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousTerm {};
    struct sigaction previousInt {};
    sigaction(SIGTERM, &ignore, &previousTerm);
    sigaction(SIGINT, &ignore, &previousInt);

    const CompletedProcess completed =
        LinuxProcessLauncher().run(QStringLiteral("/bin/cat"), {"/proc/self/status"});

    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    const QString status = QString::fromUtf8(completed.output);
    EXPECT_THAT(status.toStdString(), HasSubstr("SigBlk:\t0000000000000000"));
    const qsizetype at = status.indexOf(QStringLiteral("SigIgn:\t"));
    ASSERT_GE(at, 0);
    const qulonglong ignored = status.mid(at + 8, 16).toULongLong(nullptr, 16);
    EXPECT_EQ(ignored & ((1ULL << (SIGTERM - 1)) | (1ULL << (SIGINT - 1))), 0U);
}

TEST(ProcessLauncherTest, StartedChildHasOnlyItsStandardStreamsAndAGroupOfItsOwn) {
    QTemporaryDir folder;
    // A descriptor of this process, like the held lock file, must not reach the child.
    const std::unique_ptr<LockFile> lock =
        LinuxLockFileService().open(folder.filePath(QStringLiteral("lock")));
    LinuxProcessLauncher launcher;

    // ls lists its own descriptors: the three streams and the folder it reads.
    const std::unique_ptr<ChildProcess> lister = launcher.start(QStringLiteral("/bin/ls"), {"/proc/self/fd"});
    EXPECT_EQ(readToEnd(*lister), QByteArray("0\n1\n2\n3\n"));

    const std::unique_ptr<ChildProcess> sleeper = launcher.start(QStringLiteral("/bin/sleep"), {"600"});
    const QString proc = QStringLiteral("/proc/%1/").arg(sleeper->processIdentifier());
    EXPECT_EQ(QFileInfo(proc + "fd/0").symLinkTarget(), "/dev/null");
    EXPECT_EQ(QFileInfo(proc + "fd/2").symLinkTarget(), "/dev/null");
    QFile stat(proc + "stat");
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    EXPECT_EQ(fields.value(2).toInt(), sleeper->processIdentifier());
    sleeper->terminate();
}

TEST(ProcessLauncherTest, ExitWatchSeesATerminatedChildEnd) {
    const std::unique_ptr<ChildProcess> child =
        LinuxProcessLauncher().start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
    EXPECT_EQ(child->exitWatch().wait(0ms), ProcessExitWatch::Wait::timedOut);
    EXPECT_TRUE(child->isRunning());
    child->terminate();
    EXPECT_EQ(child->exitWatch().wait(20s), ProcessExitWatch::Wait::ended);
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(child->readOutput(16, 20s), QByteArray());
}

TEST(ProcessLauncherTest, WatchingAProcessThatIsGoneFails) {
    EXPECT_THROW(LinuxProcessExitWatcher().watch(std::numeric_limits<pid_t>::max()), Error);
}

TEST(ProcessLauncherTest, AMissingExecutableFailsToStart) {
    EXPECT_THROW(LinuxProcessLauncher().run(QStringLiteral("/nonexistent/program"), {}), Error);
    EXPECT_THROW(LinuxProcessLauncher().start(QStringLiteral("/nonexistent/program"), {}), Error);
}

} // namespace
} // namespace pilvo
