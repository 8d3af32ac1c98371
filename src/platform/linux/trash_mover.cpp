/*
 * Tries one name after another in the Trash until the kernel accepts one, so that the check for a
 * taken name and the move are a single step. moveToTrash asks candidateName for the next name
 * after each EEXIST and gives up at any other error.
 */
#include "platform/linux/trash_mover.h"

#include "core/error.h"
#include "platform/file_system.h"
#include "platform/linux/file_descriptor.h"
#include "platform/linux/trash_folders.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace pilvo::TrashMover {

namespace {

// Far more than a Trash holds of one name; the bound only keeps a broken folder from looping.
constexpr int maximumAttempts = 10000;

} // namespace

QString candidateName(const QString& name, bool isFolder, int attempt) {
    if (attempt <= 1) {
        return name;
    }
    // A dot in first place starts no extension: "notes.txt" gives "notes 2.txt", but ".profile"
    // gives ".profile 2". Dots in a folder's name do not count, so "a.b" gives "a.b 2".
    const qsizetype dot = isFolder ? -1 : name.lastIndexOf(QLatin1Char('.'));
    const QString number = QStringLiteral(" %1").arg(attempt);
    return dot > 0 ? name.left(dot) + number + name.mid(dot) : name + number;
}

QString moveToTrash(const QString& path) {
    const QString name = FileSystem::displayName(path);
    const QString trash = TrashFolders::forItem(path);
    const FileDescriptor folder(
        ::open(QFile::encodeName(trash).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isValid()) {
        throw Error::posix(errno, trash);
    }
    struct stat status {};
    // A link to a folder is named like a file, as lstat looks at the link itself; so is an item
    // that lstat cannot read.
    const bool isFolder =
        ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
    for (int attempt = 1; attempt <= maximumAttempts; ++attempt) {
        const QString candidate = candidateName(name, isFolder, attempt);
        if (::renameat2(AT_FDCWD, QFile::encodeName(path).constData(), folder.get(),
                        QFile::encodeName(candidate).constData(), RENAME_NOREPLACE) == 0) {
            return QDir(trash).filePath(candidate);
        }
        if (errno != EEXIST) {
            throw Error::posix(errno, name);
        }
    }
    throw Error::posix(EEXIST, name);
}

} // namespace pilvo::TrashMover
