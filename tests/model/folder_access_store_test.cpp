/*
 * Checks how folders are remembered as bookmarks in the preferences and later leased again.
 * remember stores a bookmark under the cleaned folder path; lease looks for a remembered folder
 * that contains the requested path, resolves its bookmark and starts access, which ends when the
 * lease is released. The tests watch this from three sides: the stored property list, the journal
 * of bookmark calls and the host's count of open accesses. That count has to return to zero after
 * failures as well.
 */
#include "model/folder_access_error.h"
#include "model/folder_access_store.h"
#include "model/recording_bookmarks.h"
#include "platform/property_list.h"
#include "support/fake_preference_service.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

class FolderAccess : public testing::Test {
protected:
    // Makes missing parents too. The check is an EXPECT because ASSERT can't be used in a function
    // that returns a value.
    QString folder(const QString& relative) {
        const QString path = root.filePath(relative);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // Reads the preferences rather than asking the store, so it shows what was really saved:
    // folder paths as keys, bookmark bytes as values. No stored data gives an empty map.
    QVariantMap storedBookmarks() const {
        const std::optional<QByteArray> bytes = defaults.dataValue(FolderAccessStore::bookmarksKey);
        return bytes ? PropertyList::decode(*bytes).toMap() : QVariantMap();
    }

    QTemporaryDir root;
    std::shared_ptr<FakePreferenceDomain> domain =
        std::make_shared<FakePreferenceDomain>("com.quorvalen.Pilvo");
    UserDefaults defaults{domain};
    std::shared_ptr<RecordingBookmarks> bookmarks = std::make_shared<RecordingBookmarks>();
    FolderAccessStore store{defaults, bookmarks};
};

TEST_F(FolderAccess, LeaseComesFromTheDeepestRememberedFolder) {
    const QString projects = folder(QStringLiteral("Projects"));
    const QString app = folder(QStringLiteral("Projects/App"));
    store.remember(projects);
    store.remember(app);
    // Remembering a folder must not leave access to it open.
    EXPECT_EQ(bookmarks->host.openAccesses(), 0);

    std::shared_ptr<FolderAccessLease> lease = store.lease(app + QStringLiteral("/src/main"));

    ASSERT_NE(lease, nullptr);
    EXPECT_EQ(lease->url(), app + QStringLiteral("/src/main"));
    // Both folders contain the requested path, but access starts on Projects/App alone. The path
    // below it was never created: the lease carries it, while the access belongs to the remembered
    // folder.
    EXPECT_EQ(bookmarks->host.accessCount(app), 1);
    EXPECT_EQ(bookmarks->host.accessCount(projects), 0);
    lease.reset();
    EXPECT_EQ(bookmarks->host.openAccesses(), 0);
}

TEST_F(FolderAccess, WholeComponentsAreCompared) {
    store.remember(folder(QStringLiteral("Pro")));
    const QString inside = folder(QStringLiteral("Projects/App"));
    // Dropping the calls made by remember lets the empty journal below prove that no bookmark was
    // even resolved. "Pro" is a prefix of "Projects" as text, yet not a parent folder of it.
    bookmarks->calls.clear();

    EXPECT_EQ(store.lease(inside), nullptr);
    EXPECT_EQ(store.lease(QStringLiteral("/elsewhere")), nullptr);
    EXPECT_TRUE(bookmarks->calls.isEmpty());
}

TEST_F(FolderAccess, FolderItselfIsLeasedThroughAnUnstandardisedPath) {
    const QString projects = folder(QStringLiteral("Projects"));
    store.remember(projects + QStringLiteral("/./"));

    // App does not exist here, so "App/.." has to be reduced as text, without help from the file
    // system.
    const auto lease = store.lease(projects + QStringLiteral("/App/.."));

    ASSERT_NE(lease, nullptr);
    EXPECT_EQ(lease->url(), projects);
    EXPECT_EQ(storedBookmarks().keys(), QStringList{projects});
}

TEST_F(FolderAccess, StaleBookmarkIsRenewed) {
    const QString projects = folder(QStringLiteral("Projects"));
    store.remember(projects);
    // The same path now names another folder (made before the old one goes, so its inode differs).
    const QString replacement = folder(QStringLiteral("Replacement"));
    ASSERT_TRUE(QDir(projects).removeRecursively());
    ASSERT_TRUE(QDir().rename(replacement, projects));

    const auto lease = store.lease(projects);

    ASSERT_NE(lease, nullptr);
    const QByteArray renewed = storedBookmarks().value(projects).toByteArray();
    // Asks the host directly whether the bytes now in storage fit the folder that is there now.
    EXPECT_FALSE(bookmarks->host.resolve(renewed).isStale);
}

TEST_F(FolderAccess, FailuresEndTheAccessTheyStarted) {
    const QString projects = folder(QStringLiteral("Projects"));
    store.remember(projects);
    const QString replacement = folder(QStringLiteral("Replacement"));
    ASSERT_TRUE(QDir(projects).removeRecursively());
    ASSERT_TRUE(QDir().rename(replacement, projects));

    bookmarks->failCreate = true;
    // Renewing a stale bookmark goes through create, which is set to fail.
    EXPECT_THROW(store.lease(projects), Error); // stale and cannot be renewed
    EXPECT_THROW(store.remember(folder(QStringLiteral("Other"))), Error);
    EXPECT_EQ(bookmarks->host.openAccesses(), 0);
    // Neither failure may change the storage: Other is not added, and the old entry for Projects
    // stays.
    EXPECT_EQ(storedBookmarks().keys(), QStringList{projects});

    bookmarks->failCreate = false;
    ASSERT_TRUE(QDir(projects).removeRecursively());
    EXPECT_THROW(store.lease(projects + QStringLiteral("/file")), Error); // nothing there any more
    EXPECT_EQ(bookmarks->host.openAccesses(), 0);
}

TEST_F(FolderAccess, AccessThatDidNotStartIsNotStopped) {
    bookmarks->refuseStart = true;
    const QString projects = folder(QStringLiteral("Projects"));
    store.remember(projects);

    // A refused start still yields a lease, but one with nothing to undo. Calling stop here would
    // end an access that was never begun.
    const auto lease = store.lease(projects);

    ASSERT_NE(lease, nullptr);
    EXPECT_FALSE(lease->hasStop());
    EXPECT_FALSE(bookmarks->calls.join(' ').contains(QStringLiteral("stop")));
}

TEST_F(FolderAccess, RelativePathIsNoFolderToRemember) {
    try {
        store.remember(QStringLiteral("Projects"));
        FAIL() << "remembered a relative path";
    } catch (const FolderAccessError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Choose the requested folder to allow Pilvo to remember access."));
    }
    // The path is turned down before any bookmark call is made.
    EXPECT_TRUE(bookmarks->calls.isEmpty());
}

TEST_F(FolderAccess, RememberedFoldersOutliveTheStore) {
    const QString projects = folder(QStringLiteral("Projects"));
    store.remember(projects);

    // This store shares only the preferences and the bookmark service with the first, so it can
    // find the folder through the saved data alone.
    FolderAccessStore later(defaults, bookmarks);

    EXPECT_NE(later.lease(projects), nullptr);
}

TEST_F(FolderAccess, CorruptStorageCountsAsNoBookmarksAndIsOverwritten) {
    const QString projects = folder(QStringLiteral("Projects"));
    const QString other = folder(QStringLiteral("Other"));
    // The three values fail at different depths: bytes that can't be decoded, a map whose entry is
    // text instead of data, and a list in place of the map.
    for (const QVariant& corrupt :
         {QVariant(QByteArray("not a property list")),
          QVariant(PropertyList::encodeBinary(QVariantMap{{projects, QStringLiteral("no data")}})),
          QVariant(PropertyList::encodeBinary(QVariantList{}))}) {
        defaults.setValue(FolderAccessStore::bookmarksKey, corrupt);
        FolderAccessStore reopened(defaults, bookmarks);

        EXPECT_EQ(reopened.lease(projects), nullptr);
        reopened.remember(other);
        // In the second round the bad entry for Projects must vanish as well, not be carried along
        // beside the new one.
        EXPECT_EQ(storedBookmarks().keys(), QStringList{other});
    }
}

} // namespace
} // namespace pilvo
