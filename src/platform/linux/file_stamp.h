#pragma once

#include <QString>
#include <algorithm>
#include <optional>
#include <sys/types.h>

namespace pilvo {

/// What tells one version of a file from another: identity, size, modification and status change
/// time (which every write, rename onto it and change of mode also moves, and no one can set).
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNanoseconds = 0;
    long long changedNanoseconds = 0;

    /// The stamp of the file at `path` (links followed); none when nothing is there, with the
    /// reason (an errno value) in `error` when one is given.
    static std::optional<FileStamp> of(const QString& path, int* error = nullptr);

    /// True when the file last changed at least `age` before `now` (nanoseconds since the epoch).
    /// A file changes within one tick of the file system's clock without changing its stamp, so
    /// only a settled stamp vouches for the content read with it.
    bool isSettled(long long nowNanoseconds, long long ageNanoseconds) const {
        return nowNanoseconds - std::max(modifiedNanoseconds, changedNanoseconds) >= ageNanoseconds;
    }

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

} // namespace pilvo
