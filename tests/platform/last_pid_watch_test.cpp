#include "platform/linux/last_pid_watch.h"
#include "platform/linux/proc_fs.h"
#include "support/test_process.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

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

void writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

TEST(LastPidWatchTest, MovesWhenTheFileNamesAnotherId) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("loadavg"));
    writeText(path, "0.10 0.20 0.30 1/100 500\n");
    LastPidWatch watch(path);
    EXPECT_TRUE(watch.moved()) << "the first look knows nothing earlier";
    EXPECT_FALSE(watch.moved());
    writeText(path, "0.10 0.20 0.30 1/100 501\n");
    EXPECT_TRUE(watch.moved()) << "the open file is read anew";
    EXPECT_FALSE(watch.moved());
    writeText(path, "garbage");
    EXPECT_TRUE(watch.moved()) << "an unreadable id counts as moved";
    EXPECT_TRUE(watch.moved());
}

TEST(LastPidWatchTest, MissingFileAlwaysCountsAsMoved) {
    LastPidWatch watch(QStringLiteral("/nonexistent/loadavg"));
    EXPECT_TRUE(watch.moved());
    EXPECT_TRUE(watch.moved());
}

TEST(LastPidWatchTest, StartingAProcessMovesTheKernelsLastId) {
    LastPidWatch watch;
    watch.moved();
    const TestProcess child(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    EXPECT_TRUE(watch.moved());
}

} // namespace
} // namespace pilvo
