#pragma once

#include <QString>
#include <memory>

namespace pilvo {

/// An open lock file. Destroying it releases the lock (when held) and closes the file.
class LockFile {
public:
    virtual ~LockFile() = default;

    /// Blocks until this process holds the exclusive advisory lock on the file. The lock is shared
    /// by every process of the user that opens the same path. Throws `Error::posix` on failure.
    virtual void lockExclusive() = 0;
};

/// Opens lock files.
class LockFileService {
public:
    virtual ~LockFileService() = default;

    /// Opens `path` read-write, creating it with mode 0600 when missing; the descriptor is not
    /// inherited by launched processes. The file is never written. Throws `Error::posix` on failure.
    virtual std::unique_ptr<LockFile> open(const QString& path) = 0;
};

} // namespace pilvo
