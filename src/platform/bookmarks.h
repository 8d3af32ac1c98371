#pragma once

#include <QByteArray>
#include <QString>

namespace pilvo {

/// What a bookmark resolves to: the item's path now, and whether the bookmark should be made anew
/// because the item it recorded changed.
struct ResolvedBookmark {
    QString path;
    bool isStale = false;
};

/// Bookmarks that let the program reach a file or folder again in a later run, and the scoped
/// access that reading through one needs. Safe to use from any thread.
class BookmarkService {
public:
    virtual ~BookmarkService() = default;

    /// A bookmark of the item at `path`. Throws `Error` when there is nothing to bookmark.
    virtual QByteArray create(const QString& path) = 0;

    /// The item a bookmark names. Throws `Error` when the bytes are no bookmark or the item is gone.
    virtual ResolvedBookmark resolve(const QByteArray& bookmark) = 0;

    /// Starts access to `path`; true when access was started, and must then be stopped once.
    virtual bool startAccessing(const QString& path) = 0;

    /// Ends one access started by `startAccessing`.
    virtual void stopAccessing(const QString& path) = 0;
};

} // namespace pilvo
