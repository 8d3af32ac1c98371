#pragma once

#include "platform/bookmarks.h"

#include <QHash>
#include <mutex>

namespace pilvo {

/// Bookmarks on the Linux host: the bytes are a binary property list holding the path with the
/// device and inode numbers of the item it named. Resolving gives that path; it is stale when the
/// path now names another item, and fails when nothing is there. Linux needs no permission to
/// read a folder again, so access only counts its starts and stops, which must balance.
class LinuxBookmarkService final : public BookmarkService {
public:
    QByteArray create(const QString& path) override;
    ResolvedBookmark resolve(const QByteArray& bookmark) override;

    /// Starts access when something exists at `path`.
    bool startAccessing(const QString& path) override;

    /// Ends one started access; a stop without a start is ignored.
    void stopAccessing(const QString& path) override;

    /// The accesses started for `path` and not yet stopped.
    int accessCount(const QString& path) const;

    /// The accesses started for any path and not yet stopped.
    int openAccesses() const;

private:
    mutable std::mutex mutex_;
    QHash<QString, int> accesses_;
};

} // namespace pilvo
