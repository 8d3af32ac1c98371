/*
 * Finds the user's Trash folders and makes the one an item needs. `existing` only looks and leaves
 * out what is not a folder of the effective user, while `forItem` makes missing folders and throws
 * when something else is in the way. Which Trash an item belongs to is decided by comparing device
 * numbers.
 */
#include "platform/linux/trash_folders.h"

#include "core/error.h"
#include "platform/file_system.h"
#include "platform/linux/mount_table.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace pilvo::TrashFolders {

namespace {

constexpr mode_t ownerOnly = 0700;
// Like a shared temporary folder: everyone may add a folder of their own, nobody removes another's.
constexpr mode_t sharedWithStickyBit = 01777;

// Uses `lstat`, so a link in place of a Trash folder does not count as a folder, and a trashed
// link is judged by its own file system, not its target's.
std::optional<struct stat> statusOf(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return status;
}

// For user 1000 and the mount "/media/disk" this is "/media/disk/.Trashes/1000".
QString volumeTrash(const QString& mountPoint) {
    return QDir(mountPoint).filePath(QStringLiteral(".Trashes/%1").arg(::geteuid()));
}

// The topmost folder above `path` on the same file system: its mount point.
QString mountPointOf(const QString& path, dev_t device) {
    // Starts at the item's folder and climbs while the device stays the same:
    // "/media/disk/a/b.txt" leads to "/media/disk" when "/media" is on another device.
    QString current = FileSystem::standardPath(QFileInfo(path).absolutePath());
    while (current != QStringLiteral("/")) {
        const QString parent = FileSystem::standardPath(current + QStringLiteral("/.."));
        const auto status = statusOf(parent);
        if (!status || status->st_dev != device) {
            break;
        }
        current = parent;
    }
    return current;
}

void makeFolder(const QString& path, mode_t mode, bool mustBeOwn) {
    const QByteArray encoded = QFile::encodeName(path);
    // Making the folder first and looking only after EEXIST means that two callers at once can
    // both succeed.
    if (::mkdir(encoded.constData(), mode) == 0) {
        ::chmod(encoded.constData(), mode); // past the umask
        return;
    }
    if (errno != EEXIST) {
        throw Error::posix(errno, path);
    }
    const auto status = statusOf(path);
    // A folder already there keeps its mode. The shared ".Trashes" may belong to another user; the
    // folder inside it may not.
    if (!status || !S_ISDIR(status->st_mode) || (mustBeOwn && status->st_uid != ::geteuid())) {
        throw Error(QStringLiteral("“%1” is not a Trash folder of this user.").arg(path), posixErrorDomain,
                    EPERM);
    }
}

} // namespace

QString home() {
    return QDir(FileSystem::homeDirectory()).filePath(QStringLiteral(".Trash"));
}

QStringList existing() {
    QStringList folders;
    const auto isOwnFolder = [](const QString& path) {
        const auto status = statusOf(path);
        return status && S_ISDIR(status->st_mode) && status->st_uid == ::geteuid();
    };
    if (isOwnFolder(home())) {
        folders.append(home());
    }
    for (const QString& mountPoint : MountTable::current().mountPoints()) {
        const QString folder = volumeTrash(mountPoint);
        // A mount point listed twice must not add its folder twice.
        if (!folders.contains(folder) && isOwnFolder(folder)) {
            folders.append(folder);
        }
    }
    return folders;
}

QString forItem(const QString& path) {
    const auto item = statusOf(path);
    if (!item) {
        throw Error::posix(errno, FileSystem::displayName(path));
    }
    const auto homeStatus = statusOf(FileSystem::homeDirectory());
    // When the home folder cannot be looked up, the item goes to its own volume's Trash.
    if (homeStatus && homeStatus->st_dev == item->st_dev) {
        makeFolder(home(), ownerOnly, true);
        return home();
    }
    const QString mountPoint = mountPointOf(path, item->st_dev);
    // Must come first, as `mkdir` makes one level only and the user's folder lies inside this one.
    makeFolder(QDir(mountPoint).filePath(QStringLiteral(".Trashes")), sharedWithStickyBit, false);
    const QString folder = volumeTrash(mountPoint);
    makeFolder(folder, ownerOnly, true);
    return folder;
}

} // namespace pilvo::TrashFolders
