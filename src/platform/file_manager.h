#pragma once

#include <QString>

namespace pilvo {

/// Copies and moves files. Nothing is ever replaced: a destination that exists is a failure, and
/// so is a destination at or below the source (an item copied or moved into itself).
class FileManager {
public:
    virtual ~FileManager() = default;

    /// Copies the file or folder at `source` to the new path `destination`. Throws `Error`.
    virtual void copyItem(const QString& source, const QString& destination) = 0;

    /// Moves the file or folder at `source` to the new path `destination`; across file systems it
    /// is copied, synced, and only then removed. Throws `Error`.
    virtual void moveItem(const QString& source, const QString& destination) = 0;

    /// Throws the error every file manager gives for a `destination` at or below `source`.
    static void refuseIntoItself(const QString& source, const QString& destination);
};

} // namespace pilvo
