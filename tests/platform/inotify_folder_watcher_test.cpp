/*
 * Checks folder watching against real file changes in a temporary home. A watch lasts as long as
 * the object that watch() returns, and its reports arrive later through the event loop, so the
 * tests make a change and then wait for a counter or pointer to move. The two last tests cover the
 * delicate moments: a watch dropped while its report is under way, and one dropped from inside its
 * own handler.
 */
#include "platform/linux/inotify_folder_watcher.h"
#include "support/event_wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

class InotifyFolderWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        folder = makeFolder(QStringLiteral("Stack"));
        ASSERT_FALSE(folder.isEmpty());
    }

    // A folder of the home with one file, "present.txt"; empty when it cannot be made.
    QString makeFolder(const QString& name) {
        const QString path = home.filePath(name);
        return QDir().mkpath(path) && write(path, QStringLiteral("present.txt")) ? path : QString();
    }

    // True only when the file opened and took all four bytes of "text", so a failed setup cannot
    // pass for a change without a report.
    static bool write(const QString& folder, const QString& name) {
        QFile file(QDir(folder).filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write("text") == 4;
    }

    QTemporaryDir home;
    QString folder;
    InotifyFolderWatcher watcher;
};

TEST_F(InotifyFolderWatcherTest, reportsEachKindOfChangeOnTheMainThread) {
    const struct {
        const char* description;
        std::function<bool(const QString& folder)> change;
    } cases[] = {
        {"a file created", [](const QString& f) { return QFile(f + "/new.txt").open(QIODevice::WriteOnly); }},
        {"a file renamed",
         [](const QString& f) { return QFile::rename(f + "/present.txt", f + "/moved.txt"); }},
        {"a file deleted", [](const QString& f) { return QFile::remove(f + "/present.txt"); }},
        {"a folder made inside", [](const QString& f) { return QDir(f).mkdir(QStringLiteral("inner")); }},
        {"the folder's permissions changed",
         [](const QString& f) { return QFile::setPermissions(f, QFile::ReadOwner | QFile::ExeOwner); }},
    };
    for (const auto& row : cases) {
        // Each row gets a folder of its own, named after its description, so what one row changes
        // cannot trigger the next row's handler.
        const QString changed = makeFolder(QString::fromUtf8(row.description));
        int calls = 0;
        bool onMainThread = true;
        // The handler holds references to calls and onMainThread. They are declared before the
        // watch and therefore outlive it.
        const auto watch = watcher.watch(changed, [&] {
            ++calls;
            // Once a call comes on another thread the flag stays false, whatever later calls do.
            onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        });
        ASSERT_TRUE(watch) << row.description;
        ASSERT_TRUE(row.change(changed)) << row.description;
        EXPECT_TRUE(waitUntil([&] { return calls > 0; })) << row.description;
        EXPECT_TRUE(onMainThread) << row.description;
        // The last row takes the owner's write permission away; it is given back so that the
        // temporary home can be deleted.
        QFile::setPermissions(changed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST_F(InotifyFolderWatcherTest, aMissingFolderIsNotWatched) {
    EXPECT_EQ(watcher.watch(home.filePath(QStringLiteral("Gone")), [] {}), nullptr);
}

TEST_F(InotifyFolderWatcherTest, aWatchEndedBeforeItsReportArrivesCallsNothing) {
    int dropped = 0;
    int kept = 0;
    // Both watches see the same new file. The second one's report proves that the event was
    // delivered, which makes the zero count of the first meaningful without a fixed delay.
    auto early = watcher.watch(folder, [&] { ++dropped; });
    const auto later = watcher.watch(folder, [&] { ++kept; });
    ASSERT_TRUE(write(folder, QStringLiteral("new.txt")));
    early.reset();
    ASSERT_TRUE(waitUntil([&] { return kept > 0; }));
    EXPECT_EQ(dropped, 0);
}

TEST_F(InotifyFolderWatcherTest, aHandlerMayEndItsOwnWatch) {
    // Declared apart from its assignment because the handler refers to this very pointer.
    std::unique_ptr<FolderWatch> watch;
    int calls = 0;
    watch = watcher.watch(folder, [&] {
        ++calls;
        // Destroys the watch whose handler is running, so the watcher must not touch it once the
        // call returns.
        watch.reset();
    });
    ASSERT_TRUE(write(folder, QStringLiteral("new.txt")));
    ASSERT_TRUE(waitUntil([&] { return watch == nullptr; }));
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace pilvo
