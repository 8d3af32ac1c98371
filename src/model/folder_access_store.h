#pragma once

#include "model/folder_access_lease.h"
#include "platform/bookmarks.h"
#include "platform/user_defaults.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace pilvo {

/// Folders the program may read again in later runs, kept as bookmarks in the user defaults, and
/// the leases through which such folders (or anything inside them) are read. Main thread only;
/// leases may be released on any thread.
class FolderAccessStore {
public:
    /// Loads the remembered folders from `defaults`, which must outlive the store; bytes that are
    /// not such a map count as none.
    FolderAccessStore(UserDefaults& defaults, std::shared_ptr<BookmarkService> operations);

    /// Remembers the folder at the absolute `path` under its standardised path. Throws
    /// `FolderAccessError` for a path that is not absolute, and passes on bookmark and storage
    /// failures (a bookmark that could not be stored stays remembered in memory).
    void remember(const QString& path);

    /// A lease for `path` through the deepest remembered folder that contains it, pointing into
    /// that folder's current location; null when no remembered folder contains it. Throws when the
    /// bookmark cannot be resolved, or is stale and cannot be renewed.
    std::shared_ptr<FolderAccessLease> lease(const QString& path);

    /// Asks the user to grant the folder at `path` in a panel that accepts only that folder, as a
    /// sheet on `window` or free-standing when it is null. `completion` runs exactly once, with
    /// true when access was granted and remembered.
    void requestAccess(const QString& path, QWidget* window, std::function<void(bool)> completion);

    static inline const QString bookmarksKey = QStringLiteral("Pilvo.folderBookmarks.v1");

private:
    struct SavedFolder {
        QString path;
        QByteArray bookmark;
    };

    std::optional<SavedFolder> savedAncestor(const QString& path) const;
    std::shared_ptr<FolderAccessLease> resolve(const SavedFolder& saved, const QString& requestedPath);
    void store(const QString& path, QByteArray bookmark);
    void persist();

    UserDefaults& defaults_;
    std::shared_ptr<BookmarkService> operations_;
    QMap<QString, QByteArray> bookmarks_;
    /// Open grant panels hold this weakly, so that they outlive a destroyed store harmlessly.
    std::shared_ptr<FolderAccessStore*> self_;
};

} // namespace pilvo
