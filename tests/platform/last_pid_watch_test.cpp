/*
 * Covers how process ids are read from the proc file system and how new ones are derived from the
 * last id handed out. A LastPidWatch remembers the id of its previous look, and the next look
 * gives the ids from there up to the current one, or nothing when the range is too long, runs
 * backwards or has no known start. The order of looks therefore matters. The file-based tests feed
 * it a made-up load average, the others use real processes and threads.
 */
#include "platform/linux/last_pid_watch.h"
#include "platform/linux/proc_fs.h"
#include "support/test_process.h"

#include <QFile>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace pilvo {
namespace {

// An id counts only if the final field is wholly a positive number: "2/467" and "12a" are refused
// although both begin with digits.
TEST(LastPidTest, IsTheFinalFieldOfTheLoadAverage) {
    const struct {
        const char* name;
        const char* text;
        std::optional<pid_t> pid;
    } cases[] = {
        {"a whole line gives its last field", "0.52 0.58 0.59 2/467 12345\n", 12345},
        {"a line without its newline is read too", "0.52 0.58 0.59 2/467 12345", 12345},
        {"an empty text names no id", "", std::nullopt},
        {"a line lacking the id names none", "0.52 0.58 0.59 2/467\n", std::nullopt},
        {"a last field with letters names none", "0.52 0.58 0.59 2/467 12a\n", std::nullopt},
        {"id zero names none", "0.00 0.00 0.00 1/1 0\n", std::nullopt},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(ProcFs::parseLastPid(row.text), row.pid) << row.name;
    }
}

// Truncates and rewrites the same file instead of replacing it, so a watch that keeps the file
// open sees the new text.
void writeLastPid(const QString& path, const QByteArray& id) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("0.10 0.20 0.30 1/100 " + id + "\n");
}

using Ids = std::optional<std::vector<pid_t>>;

TEST(LastPidWatchTest, GivesTheIdsHandedOutSinceTheLastLookWhileFewAndKnown) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("loadavg"));
    writeLastPid(path, "500");
    LastPidWatch watch(path);
    // Low enough to test both sides: 503 to 507 hands out four ids and is known, 507 to 512 hands
    // out five and is not.
    constexpr std::size_t limit = 4;
    EXPECT_EQ(watch.idsSinceLastLook(limit), Ids()) << "the first look knows nothing earlier";
    const struct {
        const char* name;
        QByteArray lastId;
        Ids ids;
    } steps[] = {
        {"an id that stays gives none", "500", std::vector<pid_t>{}},
        {"a move gives the ids between, from the open file read anew", "503",
         std::vector<pid_t>{501, 502, 503}},
        {"exactly the limit is still known", "507", std::vector<pid_t>{504, 505, 506, 507}},
        {"more than the limit are not known", "512", std::nullopt},
        {"ids that wrapped around are not known", "300", std::nullopt},
        {"an unreadable id is not known", "x", std::nullopt},
        {"nor is the first id after it", "301", std::nullopt},
    };
    // The steps share one watch, so each starts from the id before it. Looks that give nothing
    // still move the start, except that an unreadable id clears it: after "x", 301 has nothing to
    // count from.
    for (const auto& step : steps) {
        writeLastPid(path, step.lastId);
        EXPECT_EQ(watch.idsSinceLastLook(limit), step.ids) << step.name;
    }
}

TEST(LastPidWatchTest, MissingFileKnowsNoIds) {
    LastPidWatch watch(QStringLiteral("/nonexistent/loadavg"));
    EXPECT_EQ(watch.idsSinceLastLook(100), Ids());
    // The second look matters: a first look knows nothing in any case, but a failed one must not
    // leave a start behind.
    EXPECT_EQ(watch.idsSinceLastLook(100), Ids());
}

TEST(LastPidWatchTest, StartingAProcessHandsOutItsId) {
    LastPidWatch watch;
    (void)watch.idsSinceLastLook(0);
    // Started after the look above, since ids are counted from that look.
    const TestProcess child(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    const Ids ids = watch.idsSinceLastLook(1000000);
    if (ids) { // a machine busier than the limit knows no ids
        EXPECT_NE(std::ranges::find(*ids, child.pid()), ids->end());
    }
}

// A thread has an id from the same number range as processes, and its Tgid names the process it
// belongs to. In the sample the Tgid 4242 differs from the Pid 4243, so that text describes a
// thread.
TEST(ProcessIdTest, TellsAProcessFromOneOfItsThreads) {
    EXPECT_EQ(ProcFs::parseThreadGroup("Name:\tsleep\nUmask:\t0022\nState:\tS\nTgid:\t4242\nPid:\t4243\n"),
              4242);
    EXPECT_EQ(ProcFs::parseThreadGroup("Name:\tx\nPid:\t1\n"), std::nullopt);
    EXPECT_EQ(ProcFs::parseThreadGroup("Tgid:\n"), std::nullopt);

    // One promise brings the thread's id out, the other keeps the thread alive until its id has
    // been checked.
    std::promise<pid_t> started;
    std::promise<void> finish;
    std::thread thread([&] {
        started.set_value(static_cast<pid_t>(::syscall(SYS_gettid)));
        finish.get_future().wait();
    });
    const pid_t threadId = started.get_future().get();
    EXPECT_FALSE(ProcFs::isProcess(threadId));
    EXPECT_TRUE(ProcFs::isProcess(getpid()));
    finish.set_value();
    thread.join();
    const auto ended = std::make_unique<TestProcess>(QStringLiteral("/bin/true"), QStringList{});
    const pid_t endedId = ended->pid();
    // A child that has ended keeps its id until its parent has waited for it, so the id is only
    // free after this.
    ended->reap();
    EXPECT_FALSE(ProcFs::isProcess(endedId)) << "an id no longer in use";
}

} // namespace
} // namespace pilvo
