/*
 * Checks what is read from /proc about live, ended and kernel processes. The parameterized test
 * runs copies of `sleep` under awkward file names and follows each child from running through
 * zombie to reaped. The other tests use the runner's own process and fixed stat lines, in which
 * the command name, the number of fields and their positions are what a parser can get wrong.
 */
#include "platform/linux/proc_fs.h"
#include "platform/linux/process_info_linux.h"
#include "support/event_wait.h"
#include "support/qt_printing.h"
#include "support/test_process.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pilvo {
namespace {

const QString sleepProgram = QStringLiteral("/bin/sleep");

// "seconds:microseconds" as ticks of 1 µs; none for another text.
std::optional<unsigned long long> microsecondsOf(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    const QStringList parts = text->split(QLatin1Char(':'));
    bool secondsOK = false;
    bool microsecondsOK = false;
    const unsigned long long seconds = parts.value(0).toULongLong(&secondsOK);
    const unsigned long long microseconds = parts.value(1).toULongLong(&microsecondsOK);
    // A missing part reads as an empty text and fails as a number, so the count is there to catch
    // extra parts. "12:345" gives 12000345, while "12:1000000" is refused because a full second
    // belongs before the colon.
    if (parts.size() != 2 || !secondsOK || !microsecondsOK || microseconds >= 1000000) {
        return std::nullopt;
    }
    return seconds * 1000000 + microseconds;
}

double uptimeSeconds() {
    QFile file(QStringLiteral("/proc/uptime"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().split(' ').value(0).toDouble();
}

// `name` is separate from `fileName` because gtest allows only letters, digits and underscores in
// the name of a test.
struct CommandCase {
    const char* name;
    const char* fileName;
};

class ProcessInfoLinuxTest : public testing::TestWithParam<CommandCase> {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    // A copy of sleep under the name the parameter gives; the kernel shows it as the command name.
    QString sleepCopy() {
        const QString path = folder_.filePath(QString::fromUtf8(GetParam().fileName));
        EXPECT_TRUE(QFile::copy(sleepProgram, path));
        EXPECT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
        return path;
    }

    QTemporaryDir folder_;
    LinuxProcessInfo info_;
};

TEST_P(ProcessInfoLinuxTest, LiveChildHasAStartTextUntilItEnds) {
    const auto ownStart = microsecondsOf(info_.startText(getpid()));
    ASSERT_TRUE(ownStart);
    TestProcess child(sleepCopy(), {QStringLiteral("60")});
    const auto text = info_.startText(child.pid());
    const auto childStart = microsecondsOf(text);

    // A misread field would give a time outside this window (zero, or a memory size).
    ASSERT_TRUE(childStart) << text.value_or(QStringLiteral("none")).toStdString();
    EXPECT_GE(*childStart, *ownStart);
    // Both times count from boot; the extra second leaves room for rounding in either of them.
    EXPECT_LE(*childStart, static_cast<unsigned long long>((uptimeSeconds() + 1) * 1000000));
    EXPECT_EQ(info_.startText(child.pid()), text);

    child.kill();
    // A killed child stays a zombie until it is reaped, but the signal may take a moment to act,
    // so the state is polled.
    ASSERT_TRUE(waitUntil([&] {
        const auto stat = ProcFs::stat(child.pid());
        return stat && stat->state == 'Z';
    }));
    EXPECT_EQ(info_.startText(child.pid()), std::nullopt) << "a zombie counts as gone";
    const pid_t pid = child.pid();
    child.reap();
    EXPECT_EQ(info_.startText(pid), std::nullopt);
}

// The kernel puts the name in parentheses without escaping it. A parser that stopped at the first
// `)` would take the third name for a process in state Z, and so for one that is gone.
INSTANTIATE_TEST_SUITE_P(CommandNames, ProcessInfoLinuxTest,
                         testing::Values(CommandCase{"plain_name", "sleep"},
                                         CommandCase{"name_with_parentheses", "a) (b"},
                                         CommandCase{"name_that_mimics_a_zombie_state", "x) Z 1 2 3 (y"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ProcessInfoLinuxFactsTest, OwnExecutableAndBundle) {
    const LinuxProcessInfo info;
    EXPECT_EQ(info.processIdentifier(), getpid());
    EXPECT_EQ(info.executablePath(), QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    EXPECT_EQ(info.mainBundleIdentifier(), std::nullopt);
    EXPECT_EQ(info.mainBundlePath(), QFileInfo(info.executablePath()).absolutePath());
    EXPECT_FALSE(info.userName().isEmpty());
    EXPECT_EQ(info.startText(0), std::nullopt);
    EXPECT_EQ(info.startText(-1), std::nullopt);
}

TEST(ProcStatTest, RejectsMalformedText) {
    // The last row has all 19 numbers, so its two-letter state alone makes it fail; the others
    // lack the end of the name or enough fields.
    for (const char* text : {"", "12 (sleep", "12 (sleep) S 1 2",
                             "12 (sleep) SS 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19"}) {
        EXPECT_EQ(ProcFs::parseStat(text).has_value(), false) << text;
    }
    // The command name here is `a) (b`. The start time is the 19th number after the state, hence
    // 777 after 1 to 18.
    const auto stat =
        ProcFs::parseStat("12 (a) (b) Z 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 777 0 0\n");
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->state, 'Z');
    EXPECT_EQ(stat->startTicks, 777u);
    EXPECT_FALSE(stat->isKernelThread());
}

TEST(ProcStatTest, KernelThreadsAreToldByTheirFlags) {
    // Flags 0x208040 (PF_KTHREAD among others), as kthreadd shows them.
    const auto kernel =
        ProcFs::parseStat("2 (kthreadd) S 0 0 0 0 -1 2129984 0 0 0 0 0 0 0 0 20 0 1 0 5 0 0\n");
    // The flags are the sixth number after the state, 2129984 here, and the bit 0x200000 in them
    // marks a kernel thread.
    ASSERT_TRUE(kernel);
    EXPECT_TRUE(kernel->isKernelThread());
    const auto own = ProcFs::stat(getpid());
    ASSERT_TRUE(own);
    EXPECT_FALSE(own->isKernelThread());
}

} // namespace
} // namespace pilvo
