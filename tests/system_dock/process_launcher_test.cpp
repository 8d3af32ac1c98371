/*
 * Starts real system programs through LinuxProcessLauncher and checks what the child inherits,
 * what comes back and how waits end. run collects the whole output and the exit status, while
 * start returns a ChildProcess whose output, exit and process id the caller follows. A
 * SignalDescriptor given to the launcher or the lock service makes a pending signal cut their
 * waits short without consuming it. Tests that change the signal state of this process put it
 * back, since later tests share it.
 */
#include "core/error.h"
#include "platform/linux/lock_file_linux.h"
#include "platform/linux/process_exit_watch_linux.h"
#include "platform/linux/process_launcher_linux.h"
#include "platform/linux/signal_descriptor.h"
#include "platform/termination_signal_set.h"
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
    // Counts both output streams: 1000000 bytes plus the 5 of "tail" and its newline make 1000005.
    // A signal shows as 128 plus its number, so SIGKILL gives 137.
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
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    const sigset_t blocked = terminationSignalSet();
    sigset_t previousMask;
    // A child inherits the blocked mask, and ignored signals stay ignored across exec, so both are
    // set here to show that the launcher resets them.
    pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous[std::size(signals)]{};
    for (std::size_t index = 0; index < std::size(signals); ++index) {
        sigaction(signals[index], &ignore, &previous[index]);
    }

    const CompletedProcess completed =
        LinuxProcessLauncher().run(QStringLiteral("/bin/cat"), {"/proc/self/status"});

    // Restored before the checks, because a failing ASSERT returns and would leave the signals
    // ignored for later tests.
    for (std::size_t index = 0; index < std::size(signals); ++index) {
        sigaction(signals[index], &previous[index], nullptr);
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    const QString status = QString::fromUtf8(completed.output);
    EXPECT_THAT(status.toStdString(), HasSubstr("SigBlk:\t0000000000000000"));
    const qsizetype at = status.indexOf(QStringLiteral("SigIgn:\t"));
    ASSERT_GE(at, 0);
    // The label with its tab is 8 characters long, followed by 16 hexadecimal digits. Bit n - 1
    // stands for signal n, so SIGTERM, 15, is bit 14 or 0x4000.
    const qulonglong ignored = status.mid(at + 8, 16).toULongLong(nullptr, 16);
    for (const int signal : signals) {
        EXPECT_EQ(ignored & (1ULL << (signal - 1)), 0U) << signal;
    }
}

TEST(ProcessLauncherTest, OnlyTheNamedVariablesDifferForTheChild) {
    qputenv("PILVO_KEPT", "kept");
    qputenv("PILVO_REMOVED", "removed");
    qputenv("PILVO_CHANGED", "before");
    const CompletedProcess completed = LinuxProcessLauncher().run(
        QStringLiteral("/usr/bin/env"), {},
        {{QStringLiteral("PILVO_REMOVED")}, {{QStringLiteral("PILVO_CHANGED"), QStringLiteral("after")}}});
    for (const char* name : {"PILVO_KEPT", "PILVO_REMOVED", "PILVO_CHANGED"}) {
        qunsetenv(name);
    }
    const QList<QByteArray> lines = completed.output.split('\n');
    EXPECT_TRUE(lines.contains("PILVO_KEPT=kept"));
    EXPECT_TRUE(lines.contains("PILVO_CHANGED=after"));
    EXPECT_FALSE(lines.contains("PILVO_CHANGED=before"));
    EXPECT_FALSE(completed.output.contains("PILVO_REMOVED"));
}

// A signal blocked in this thread and raised here waits at the descriptor, as a termination signal
// waits for the dock.
class PendingSignal {
public:
    PendingSignal() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGUSR1);
        // Blocked before the first raise: the default action of SIGUSR1 would end the test
        // program.
        pthread_sigmask(SIG_BLOCK, &set_, &previous_);
        descriptor_ = std::make_shared<SignalDescriptor>(set_);
    }
    ~PendingSignal() {
        // The pending signal is taken from the descriptor before the old mask returns; unblocked
        // while still pending, it would be delivered and end the test program.
        descriptor_->readPending();
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    void raise() const { ::raise(SIGUSR1); }
    std::shared_ptr<const SignalDescriptor> descriptor() const { return descriptor_; }

private:
    sigset_t set_;
    sigset_t previous_;
    std::shared_ptr<SignalDescriptor> descriptor_;
};

TEST(ProcessLauncherTest, APendingSignalCutsTheWaitForALockAndForOutputShort) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lock"));
    const std::unique_ptr<LockFile> holder = LinuxLockFileService().open(path);
    holder->lockExclusive();
    PendingSignal signal;
    // Opening the file again gives a lock separate from the holder's, so the two exclude each
    // other even inside one process.
    const std::unique_ptr<LockFile> waiter = LinuxLockFileService(signal.descriptor()).open(path);
    const std::unique_ptr<ChildProcess> silent =
        LinuxProcessLauncher(signal.descriptor()).start(QStringLiteral("/bin/sleep"), {"600"});
    signal.raise();

    try {
        waiter->lockExclusive();
        ADD_FAILURE() << "the lock was taken although another holds it";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), EINTR);
    }
    // No value means the wait was cut short; an empty array would mean the end of the output. The
    // signal is already pending, so the 60 seconds are not used up.
    EXPECT_EQ(silent->readOutput(16, 60s), std::nullopt);
    EXPECT_TRUE(signal.descriptor()->isPending()) << "the signal is left for the program to read";
    silent->terminate();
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
    // start sends error text to /dev/null, unlike run, which returns it with the output.
    EXPECT_EQ(QFileInfo(proc + "fd/0").symLinkTarget(), "/dev/null");
    EXPECT_EQ(QFileInfo(proc + "fd/2").symLinkTarget(), "/dev/null");
    QFile stat(proc + "stat");
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    // The program name stands in parentheses and may contain spaces, so the split begins after the
    // last one. Then come state, parent and process group, which puts the group at index 2; equal
    // to the process id, it shows that the child leads its own group.
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    EXPECT_EQ(fields.value(2).toInt(), sleeper->processIdentifier());
    sleeper->terminate();
}

TEST(ProcessLauncherTest, ExitWatchSeesATerminatedChildEnd) {
    const std::unique_ptr<ChildProcess> child =
        LinuxProcessLauncher().start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
    // A wait of 0 ms is a poll: it returns at once while the child still runs.
    EXPECT_EQ(child->exitWatch().wait(0ms), ProcessExitWatch::Wait::timedOut);
    EXPECT_TRUE(child->isRunning());
    child->terminate();
    EXPECT_EQ(child->exitWatch().wait(20s), ProcessExitWatch::Wait::ended);
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(child->readOutput(16, 20s), QByteArray());
}

TEST(ProcessLauncherTest, WatchingAProcessThatIsGoneFails) {
    // 2147483647 lies above the largest process id Linux gives out, so no process can have it.
    EXPECT_THROW(LinuxProcessExitWatcher().watch(std::numeric_limits<pid_t>::max()), Error);
}

TEST(ProcessLauncherTest, AMissingExecutableFailsToStart) {
    EXPECT_THROW(LinuxProcessLauncher().run(QStringLiteral("/nonexistent/program"), {}), Error);
    EXPECT_THROW(LinuxProcessLauncher().start(QStringLiteral("/nonexistent/program"), {}), Error);
}

} // namespace
} // namespace pilvo
