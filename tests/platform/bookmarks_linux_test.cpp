/*
 * Bookmarks real folders in a temporary directory, changes the file system underneath them and
 * resolves the bytes again. Resolving can end in a current path, a path marked stale, or an Error,
 * and the tests pin down which change leads to which. The last test covers the separate count of
 * accesses per path.
 */
#include "core/error.h"
#include "platform/linux/bookmarks_linux.h"
#include "platform/property_list.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

class LinuxBookmarks : public testing::Test {
protected:
    QString makeFolder(const QString& name) {
        const QString path = root.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    QTemporaryDir root;
    LinuxBookmarkService service;
};

TEST_F(LinuxBookmarks, ResolvesToTheBookmarkedPath) {
    const QString folder = makeFolder(QStringLiteral("Projects"));

    const ResolvedBookmark resolved = service.resolve(service.create(folder));

    EXPECT_EQ(resolved.path, folder);
    EXPECT_FALSE(resolved.isStale);
}

TEST_F(LinuxBookmarks, IsStaleWhenThePathNowNamesAnotherItem) {
    const QString folder = makeFolder(QStringLiteral("Projects"));
    const QByteArray bookmark = service.create(folder);
    // The replacement exists before the original goes, so it cannot reuse the inode.
    const QString replacement = makeFolder(QStringLiteral("Replacement"));
    // The original has to go before the rename, because the old name must be free for the
    // replacement.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QDir().rename(replacement, folder));

    const ResolvedBookmark resolved = service.resolve(bookmark);

    // A stale bookmark still yields its path: staleness is a flag on the result and not an error.
    EXPECT_EQ(resolved.path, folder);
    EXPECT_TRUE(resolved.isStale);
}

TEST_F(LinuxBookmarks, FailsWhenNothingIsThere) {
    const QString folder = makeFolder(QStringLiteral("Projects"));
    const QByteArray bookmark = service.create(folder);
    ASSERT_TRUE(QDir(folder).removeRecursively());

    try {
        service.resolve(bookmark);
        FAIL() << "resolved a bookmark of a removed folder";
    } catch (const Error& error) {
        // The system's error number has to survive inside Error, so that a caller can tell a
        // missing item from malformed bytes.
        EXPECT_TRUE(error.is(posixErrorDomain, ENOENT));
    }
    EXPECT_THROW(service.create(folder), Error);
}

TEST_F(LinuxBookmarks, RejectsBytesThatAreNoBookmark) {
    // This encodes as a property list, but its path is a number, so turning it down takes a check
    // of the value's type as well as of the format.
    const QByteArray wrongShape = PropertyList::encodeBinary(QVariantMap{{QStringLiteral("path"), 7LL}});

    for (const QByteArray& bytes : {QByteArray("garbage"), QByteArray(), wrongShape}) {
        EXPECT_THROW(service.resolve(bytes), Error) << bytes.toHex().constData();
    }
}

TEST_F(LinuxBookmarks, AccessIsCountedAndBalanced) {
    const QString folder = makeFolder(QStringLiteral("Projects"));
    const QString missing = root.filePath(QStringLiteral("Missing"));

    EXPECT_TRUE(service.startAccessing(folder));
    EXPECT_TRUE(service.startAccessing(folder));
    EXPECT_FALSE(service.startAccessing(missing));
    EXPECT_EQ(service.accessCount(folder), 2);
    // The refused start of the missing folder adds nothing: two successful starts give two open
    // accesses.
    EXPECT_EQ(service.openAccesses(), 2);

    service.stopAccessing(folder);
    service.stopAccessing(folder);
    service.stopAccessing(folder); // unmatched: ignored
    service.stopAccessing(missing);
    EXPECT_EQ(service.openAccesses(), 0);
    // Starting once more shows that the surplus stop left no debt. Had the count dropped to -1, it
    // would now be 0 instead of 1.
    EXPECT_TRUE(service.startAccessing(folder));
    EXPECT_EQ(service.accessCount(folder), 1);
}

} // namespace
} // namespace pilvo
