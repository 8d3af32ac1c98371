/*
 * Encodes a path together with the identity of the item found there, and later compares that
 * identity with what the path names then. create() and resolve() both rely on identity() for the
 * numbers and on its errno for the failure. Separately, the service counts accesses per path in
 * accesses_, which is touched under mutex_ only, so the counting methods may be called from
 * several threads.
 */
#include "platform/linux/bookmarks_linux.h"

#include "core/error.h"
#include "platform/property_list.h"

#include <QFile>
#include <QVariantMap>
#include <cerrno>
#include <numeric>
#include <optional>
#include <sys/stat.h>

namespace pilvo {

namespace {

const QString pathKey = QStringLiteral("path");
const QString deviceKey = QStringLiteral("device");
const QString inodeKey = QStringLiteral("inode");

struct FileIdentity {
    qlonglong device = 0;
    qlonglong inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// stat follows symbolic links, so the identity of a link is that of its target, and a dangling
// link gives none. On failure errno keeps the reason, which create() and resolve() read right
// after the call; no other system call may come between.
std::optional<FileIdentity> identity(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    // Stored as the property list's signed integers; the bits round-trip.
    return FileIdentity{static_cast<qlonglong>(status.st_dev), static_cast<qlonglong>(status.st_ino)};
}

Error notABookmark() {
    return Error(QStringLiteral("The data is not a bookmark."));
}

struct Bookmark {
    QString path;
    FileIdentity recorded;
};

Bookmark decodeBookmark(const QByteArray& bytes) {
    QVariant decoded;
    try {
        decoded = PropertyList::decode(bytes);
    } catch (const Error&) {
        throw notABookmark();
    }
    // toMap() gives an empty map for any other type, so the lookups below then find invalid values
    // and the check rejects them.
    const QVariantMap fields = decoded.toMap();
    const QVariant path = fields.value(pathKey), device = fields.value(deviceKey),
                   inode = fields.value(inodeKey);
    // The exact types are checked because QVariant would otherwise convert quietly: a text "12"
    // would pass as a device number, and a missing field would read as 0.
    if (decoded.typeId() != QMetaType::QVariantMap || path.typeId() != QMetaType::QString ||
        device.typeId() != QMetaType::LongLong || inode.typeId() != QMetaType::LongLong) {
        throw notABookmark();
    }
    return {path.toString(), {device.toLongLong(), inode.toLongLong()}};
}

} // namespace

QByteArray LinuxBookmarkService::create(const QString& path) {
    const std::optional<FileIdentity> recorded = identity(path);
    if (!recorded) {
        throw Error::posix(errno, QStringLiteral("Cannot bookmark “%1”").arg(path));
    }
    return PropertyList::encodeBinary(
        QVariantMap{{pathKey, path}, {deviceKey, recorded->device}, {inodeKey, recorded->inode}});
}

ResolvedBookmark LinuxBookmarkService::resolve(const QByteArray& bookmark) {
    const Bookmark decoded = decodeBookmark(bookmark);
    const std::optional<FileIdentity> current = identity(decoded.path);
    if (!current) {
        throw Error::posix(errno, QStringLiteral("Cannot resolve the bookmark of “%1”").arg(decoded.path));
    }
    // A file replaced by renaming a new one over it keeps its path but gets another inode:
    // recorded 100, now 200, so the bookmark resolves and is marked stale.
    return {decoded.path, *current != decoded.recorded};
}

bool LinuxBookmarkService::startAccessing(const QString& path) {
    // The file system is asked before the lock is taken, so a slow disk does not hold up other
    // threads.
    if (!identity(path)) {
        return false;
    }
    const std::lock_guard lock(mutex_);
    ++accesses_[path];
    return true;
}

void LinuxBookmarkService::stopAccessing(const QString& path) {
    const std::lock_guard lock(mutex_);
    const auto found = accesses_.find(path);
    // The entry goes with its last access, so accesses_ holds counts of 1 or more. Paths are
    // compared as text: a stop must use the same spelling as its start.
    if (found != accesses_.end() && --*found == 0) {
        accesses_.erase(found);
    }
}

int LinuxBookmarkService::accessCount(const QString& path) const {
    const std::lock_guard lock(mutex_);
    return accesses_.value(path);
}

int LinuxBookmarkService::openAccesses() const {
    const std::lock_guard lock(mutex_);
    return std::accumulate(accesses_.cbegin(), accesses_.cend(), 0);
}

} // namespace pilvo
