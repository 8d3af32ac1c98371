#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace pilvo {

/// Files and folders that only the user may read: folders are created with mode 0700, files with
/// mode 0600. Failures throw `Error::posix`.
class OwnerOnlyFiles {
public:
    virtual ~OwnerOnlyFiles() = default;

    /// Creates `path` and any missing parent folders, each with mode 0700. An existing folder is
    /// success.
    virtual void makeDirectory(const QString& path) = 0;

    virtual bool exists(const QString& path) = 0;

    /// The whole file; none when nothing is at `path`.
    virtual std::optional<QByteArray> read(const QString& path) = 0;

    /// Replaces the file at `path` atomically with `bytes`. The new file has mode 0600 from its
    /// creation on, so it never exists with wider permissions; readers see the old or the new
    /// file, never a part.
    virtual void writeAtomically(const QString& path, const QByteArray& bytes) = 0;

    virtual void remove(const QString& path) = 0;
};

} // namespace pilvo
