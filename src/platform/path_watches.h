#pragma once

#include <QString>
#include <functional>

namespace pilvo {

/// Watches files and folders for changes: of the file or folder itself (written, attributes
/// changed, deleted, moved, unmounted) and of a folder's entries (created, deleted, moved in or
/// out). Changes of an entry's own contents or attributes are not reported for its folder.
class PathWatches {
public:
    /// Called with the id of the watch that saw a change, or with `allWatches` when changes were
    /// lost; on a thread of the watches' own, never after the watches are destroyed.
    using Handler = std::function<void(int watch)>;

    static constexpr int allWatches = -1;

    virtual ~PathWatches() = default;

    /// Starts watching `path`: the watch's id (paths naming the same file share one), or the
    /// negated errno of the failure.
    virtual int add(const QString& path) = 0;

    /// Stops the watch `watch`; changes it saw but has not reported yet may still be reported.
    virtual void remove(int watch) = 0;
};

} // namespace pilvo
