#pragma once

#include "platform/cached_preference_domain.h"
#include "platform/linux/file_stamp.h"
#include "platform/linux/lock_file_linux.h"
#include "platform/linux/owner_only_files_linux.h"

namespace pilvo {

/// A preference domain in the property-list file `<folder>/<name>.plist`, shared with other
/// processes. Reading accepts any property-list format. Writing creates the folder when missing
/// and, under an exclusive lock shared by every writer of the folder, rereads the file, applies
/// the pending changes and replaces the file atomically with a binary property list (mode 0600).
/// When the file is a symbolic link, the file it leads to is read and replaced, and the link stays.
///
/// A file that exists but holds no property-list dictionary reads as empty; the next write keeps
/// it under a name of its own (`<name>.plist.corrupt`, then `.corrupt-2`, `.corrupt-3`, …; an
/// earlier copy is never replaced) before it writes the new file, and logs that. A file that
/// cannot be read is never replaced: writes fail and stay pending until it can (see
/// `CachedPreferenceDomain`). Pending changes are written once more when the domain is
/// destroyed. An invalid name gives an always empty domain. Loading a file whose stamp (see
/// `FileStamp`) is the one of the last load, and had settled then, gives what that load read.
class LinuxPreferenceDomain final : public CachedPreferenceDomain {
public:
    LinuxPreferenceDomain(QString name, QString folder);
    ~LinuxPreferenceDomain() override;
    LinuxPreferenceDomain(const LinuxPreferenceDomain&) = delete;
    LinuxPreferenceDomain& operator=(const LinuxPreferenceDomain&) = delete;

    /// The domain's file.
    QString path() const;

    /// The first name a damaged file is kept under.
    QString corruptPath() const;

    /// The lock file that serialises writers of every domain in the folder.
    QString lockPath() const;

protected:
    QVariantMap load() override;
    QVariantMap commit(const PreferenceChanges& changes) override;

private:
    struct Loaded {
        FileStamp stamp;
        QVariantMap content;
    };

    std::optional<QVariantMap> readFile(const QString& file);

    QString folder_;
    std::optional<Loaded> loaded_;
    LinuxOwnerOnlyFiles files_;
    LinuxLockFileService locks_;
};

} // namespace pilvo
