/*
 * Deletes trees depth first through open folder descriptors and single names, so that a folder
 * renamed along the way does not redirect the work. removeEntry and removeContents both lead to
 * remove, which calls removeContents again for a subfolder. Failures are collected instead of
 * thrown, and the remaining siblings are still tried. The paths built on the way serve only these
 * reports.
 */
#include "platform/linux/tree_removal.h"

#include "platform/linux/file_descriptor.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#ifndef STATX_ATTR_MOUNT_ROOT
#define STATX_ATTR_MOUNT_ROOT 0x00002000
#endif

namespace pilvo::TreeRemoval {

namespace {

QString joined(const QString& prefix, const QString& name) {
    return prefix.isEmpty() ? name : prefix + QLatin1Char('/') + name;
}

// Collects the names before anything is deleted, so that deletions do not disturb the reading. The
// duplicate shares its read position with the caller's descriptor, hence the rewind. When no
// stream can be opened, `error` is set and the list is empty.
std::vector<QByteArray> entryNames(int directory, int& error) {
    std::vector<QByteArray> names;
    // fdopendir owns the descriptor it is given; the caller keeps its own.
    const int copy = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
    DIR* stream = copy < 0 ? nullptr : ::fdopendir(copy);
    if (stream == nullptr) {
        error = errno;
        if (copy >= 0) {
            ::close(copy);
        }
        return names;
    }
    ::rewinddir(stream);
    while (const dirent* entry = ::readdir(stream)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(stream);
    error = 0;
    return names;
}

dev_t deviceOf(int descriptor) {
    struct stat status {};
    // A failed fstat gives 0, which differs from the entry's device and makes `remove` leave the
    // folder in place.
    return ::fstat(descriptor, &status) == 0 ? status.st_dev : 0;
}

void remove(int parent, const QByteArray& name, const QString& path, std::vector<Failure>& failures) {
    struct statx status {};
    if (::statx(parent, name.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO, &status) != 0) {
        failures.push_back({path, errno});
        return;
    }
    if (!S_ISDIR(status.stx_mode)) {
        if (::unlinkat(parent, name.constData(), 0) != 0) {
            failures.push_back({path, errno});
        }
        return;
    }
    const dev_t device = makedev(status.stx_dev_major, status.stx_dev_minor);
    // Comparing devices alone would miss a bind mount of the same file system; the mount root
    // attribute shows it.
    if ((status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0 || device != deviceOf(parent)) {
        failures.push_back({path, EXDEV});
        return;
    }
    // The recursion works on this descriptor and not on the name, so what is checked below is the
    // very folder that gets emptied. O_NOFOLLOW refuses a link put in its place.
    FileDescriptor child(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (!child.isValid() || ::fstat(child.get(), &opened) != 0) {
        failures.push_back({path, errno});
        return;
    }
    // The entry may have been swapped for another folder between the look and the open.
    if (opened.st_dev != device || opened.st_ino != status.stx_ino) {
        failures.push_back({path, EXDEV});
        return;
    }
    // If the count grows from 1 to 3 inside, a refused removal of the folder adds nothing; if it
    // stays 1, the folder's own error is recorded.
    const std::size_t before = failures.size();
    removeContents(child.get(), path, failures);
    // A folder whose contents partly stayed is reported through them.
    if (::unlinkat(parent, name.constData(), AT_REMOVEDIR) != 0 && failures.size() == before) {
        failures.push_back({path, errno});
    }
}

} // namespace

QString Failure::description() const {
    return path + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char(')');
}

void removeContents(int directory, const QString& prefix, std::vector<Failure>& failures) {
    int error = 0;
    const std::vector<QByteArray> names = entryNames(directory, error);
    if (error != 0) {
        failures.push_back({prefix, error});
        return;
    }
    for (const QByteArray& name : names) {
        remove(directory, name, joined(prefix, QFile::decodeName(name)), failures);
    }
}

void removeEntry(int parent, const QString& name, std::vector<Failure>& failures) {
    remove(parent, QFile::encodeName(name), name, failures);
}

QString describe(const std::vector<Failure>& failures) {
    QStringList parts;
    for (const Failure& failure : failures) {
        parts.append(failure.description());
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace pilvo::TreeRemoval
