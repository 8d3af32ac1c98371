/*
 * Runs LinuxFileManager on a small folder tree that holds the awkward cases: a hidden file, an
 * empty folder, a link and unusual permissions. The tree is built by makeDocs, moved or copied,
 * and then compared by expectDocsAt, at the destination and, where it must survive, at the source.
 * Moves are tried within one file system and, where the machine offers a second one, across two,
 * because there a plain rename cannot do the work.
 */
#include "core/error.h"
#include "platform/linux/file_manager_linux.h"
#include "support/qt_printing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pilvo {
namespace {

// Creates missing parent folders as well. The file is closed when the function returns, so its
// contents are on hand for the next read.
void write(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// The marker tells a file that cannot be opened from an empty one, so a comparison with the
// expected text fails with a clear message.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Gives 0 if the path cannot be examined.
dev_t deviceOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_dev : 0;
}

class LinuxFileManagerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(here.isValid());
        // The temporary folder may be reached through a link, so the tests work with its real
        // path.
        root = QDir(here.path()).canonicalPath();
    }

    // A folder on another file system than `root`, when the machine has one (its shared memory).
    std::optional<QString> otherFileSystem() {
        // The second folder may be impossible to create, or may lie on the same device; either way
        // there is no other file system to test, and callers leave that part out.
        if (!elsewhere.isValid() || deviceOf(elsewhere.path()) == deviceOf(root)) {
            return std::nullopt;
        }
        return elsewhere.path();
    }

    // Docs/ with a file, a hidden file, an empty folder and a link pointing outside.
    QString makeDocs(const QString& folder) {
        const QString docs = QDir(folder).filePath(QStringLiteral("Docs"));
        write(docs + QStringLiteral("/report.txt"), "report");
        write(docs + QStringLiteral("/.hidden"), "hidden");
        QDir().mkpath(docs + QStringLiteral("/empty"));
        ::chmod(QFile::encodeName(docs + QStringLiteral("/report.txt")).constData(), 0640);
        QFile::link(QStringLiteral("/etc/hostname"), docs + QStringLiteral("/link"));
        return docs;
    }

    static void expectDocsAt(const QString& docs) {
        EXPECT_EQ(read(docs + QStringLiteral("/report.txt")), "report");
        EXPECT_EQ(read(docs + QStringLiteral("/.hidden")), "hidden");
        EXPECT_TRUE(QFileInfo(docs + QStringLiteral("/empty")).isDir());
        // Reading the link's target proves that the link itself was carried over and not the file
        // it points to.
        EXPECT_EQ(QFileInfo(docs + QStringLiteral("/link")).symLinkTarget(), QStringLiteral("/etc/hostname"));
        struct stat status {};
        ::lstat(QFile::encodeName(docs + QStringLiteral("/report.txt")).constData(), &status);
        // The mask drops the file type and keeps the permission bits along with set-user-ID,
        // set-group-ID and sticky. lstat reports on the item itself, so a link put in the file's
        // place would not pass.
        EXPECT_EQ(status.st_mode & 07777, 0640u);
    }

    QTemporaryDir here;
    QTemporaryDir elsewhere{QStringLiteral("/dev/shm/pilvo-test-XXXXXX")};
    QString root;
    LinuxFileManager files;
};

TEST_F(LinuxFileManagerTest, MovesAFolderWithinAndAcrossFileSystemsKeepingLinksAsLinks) {
    std::vector<QString> targets{root};
    if (const auto other = otherFileSystem()) {
        targets.push_back(*other);
    }
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        // Built afresh in each round, because the move of the round before took the folder away.
        const QString docs = makeDocs(root);
        const QString destination = QDir(target).filePath(QStringLiteral("Moved"));
        files.moveItem(docs, destination);
        EXPECT_FALSE(QFileInfo::exists(docs));
        expectDocsAt(destination);
    }
}

TEST_F(LinuxFileManagerTest, CopiesAFolderAndLeavesTheOriginal) {
    const QString docs = makeDocs(root);
    files.copyItem(docs, QDir(root).filePath(QStringLiteral("Copy")));
    expectDocsAt(docs);
    expectDocsAt(QDir(root).filePath(QStringLiteral("Copy")));
}

TEST_F(LinuxFileManagerTest, NeverReplacesAnExistingItem) {
    struct Row {
        const char* name;
        bool copy;
        bool acrossFileSystems;
    };
    const Row rows[] = {{"a move on one file system", false, false},
                        {"a move to another file system", false, true},
                        {"a copy", true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto other = otherFileSystem();
        if (row.acrossFileSystems && !other) {
            continue;
        }
        // Only the destination's folder varies; the source stays in root, so the second row really
        // crosses from one device to the other.
        const QString folder = row.acrossFileSystems ? *other : root;
        const QString source = QDir(root).filePath(QStringLiteral("a.txt"));
        const QString existing = QDir(folder).filePath(QStringLiteral("b.txt"));
        write(source, "new");
        write(existing, "old");
        try {
            row.copy ? files.copyItem(source, existing) : files.moveItem(source, existing);
            // ADD_FAILURE does not leave the test, so the contents of both files are still
            // compared below.
            ADD_FAILURE() << "replaced";
        } catch (const Error& error) {
            // The message names the item in the way, b.txt, and not the a.txt being moved.
            EXPECT_EQ(error.message(),
                      QStringLiteral("An item named “b.txt” already exists in this location."));
            EXPECT_EQ(error.code(), EEXIST);
        }
        EXPECT_EQ(read(existing), "old");
        // A refused move must not have removed its source.
        EXPECT_EQ(read(source), "new");
    }
}

TEST_F(LinuxFileManagerTest, RefusesAFolderIntoItselfAlsoThroughALink) {
    const QString docs = makeDocs(root);
    const QString alias = QDir(root).filePath(QStringLiteral("alias"));
    ASSERT_TRUE(QFile::link(docs, alias));
    // The first destination lies inside the source by its text. The second does so only once the
    // link is resolved: alias/Docs means Docs/Docs, although its text does not begin with the path
    // of Docs. The third is the source itself.
    for (const QString& destination :
         {docs + QStringLiteral("/empty/Docs"), alias + QStringLiteral("/Docs"), docs}) {
        SCOPED_TRACE(destination.toStdString());
        EXPECT_THROW(files.copyItem(docs, destination), Error);
        EXPECT_THROW(files.moveItem(docs, destination), Error);
    }
    expectDocsAt(docs);
    EXPECT_FALSE(QFileInfo::exists(docs + QStringLiteral("/empty/Docs")));
}

TEST_F(LinuxFileManagerTest, ACopyThatFailsMidwayLeavesNothingBehindAndAMoveKeepsTheOriginal) {
    const QString docs = makeDocs(root);
    // The named pipe makes the copy fail. Entries handled before it may already have been copied,
    // and these must be cleared away again.
    ASSERT_EQ(::mkfifo(QFile::encodeName(docs + QStringLiteral("/pipe")).constData(), 0600), 0);
    const QString copy = QDir(root).filePath(QStringLiteral("Copy"));
    EXPECT_THROW(files.copyItem(docs, copy), Error);
    EXPECT_FALSE(QFileInfo::exists(copy));
    // Within one file system a move is a rename and would take the pipe along, so a move can only
    // fail midway when it has to copy.
    if (const auto other = otherFileSystem()) {
        const QString moved = QDir(*other).filePath(QStringLiteral("Moved"));
        EXPECT_THROW(files.moveItem(docs, moved), Error);
        EXPECT_FALSE(QFileInfo::exists(moved));
        // The original may only be removed once the whole copy has succeeded.
        expectDocsAt(docs);
    }
}

} // namespace
} // namespace pilvo
