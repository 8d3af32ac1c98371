#pragma once

#include <QString>
#include <optional>
#include <sys/types.h>

namespace pilvo {

/// What tells one version of a file from another: identity, size and modification time.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNanoseconds = 0;

    /// The stamp of the file at `path` (links followed); none when nothing is there.
    static std::optional<FileStamp> of(const QString& path);

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

} // namespace pilvo
