/*
 * Copies and moves files, links and folders, and throws an Error when a step fails. copyTree picks
 * a copy function by the item's type, and copyFolder calls copyTree again for what it holds.
 * copyAndSync wraps a whole copy: it syncs the parent folder at the end and, on failure, removes
 * the destination if the `made` flag says this copy created it. A move is one rename where
 * possible; only across file systems does it become copyAndSync followed by removeTree on the
 * source.
 */
#include "platform/linux/file_manager_linux.h"

#include "core/error.h"
#include "platform/file_system.h"
#include "platform/linux/file_descriptor.h"
#include "platform/linux/tree_removal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace pilvo {

namespace {

// One mebibyte: the most one copy_file_range call is asked for, and the size of the fallback
// buffer.
constexpr std::size_t copyChunk = 1 << 20;
// Keeps the access bits with set-user-ID, set-group-ID and sticky, and drops the file type that
// st_mode also holds: 0100644 becomes 0644.
constexpr mode_t permissionBits = 07777;

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

[[noreturn]] void fail(int error, const QString& path) {
    if (error == EEXIST) {
        throw Error(QStringLiteral("An item named “%1” already exists in this location.")
                        .arg(FileSystem::displayName(path)),
                    posixErrorDomain, EEXIST);
    }
    throw Error::posix(error, FileSystem::displayName(path));
}

// lstat describes a link itself, not its target; copyTree depends on this to copy links as links.
struct stat statusOf(const QString& path) {
    struct stat status {};
    if (::lstat(encoded(path).constData(), &status) != 0) {
        fail(errno, path);
    }
    return status;
}

void syncDescriptor(int descriptor, const QString& path) {
    if (::fsync(descriptor) != 0) {
        fail(errno, path);
    }
}

// Null offsets make the kernel advance both descriptors' own positions, so when the first loop
// gives up, the buffer loop carries on from where it stopped.
void copyBytes(int from, int to, const QString& path) {
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, copyChunk, 0);
        if (copied == 0) {
            return;
        }
        if (copied > 0) {
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            fail(errno, path);
        }
        break; // the kernel cannot copy between these files: copy through a buffer
    }
    std::vector<char> buffer(copyChunk);
    for (;;) {
        const ssize_t count = ::read(from, buffer.data(), buffer.size());
        if (count == 0) {
            return;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno, path);
        }
        // A write may take fewer bytes than offered: of 1000, a step of 600 leaves 400 to write
        // from offset 600. An interrupted write returns -1, which counts as 0, so the same bytes
        // are tried again.
        for (ssize_t written = 0; written < count;) {
            const ssize_t step =
                ::write(to, buffer.data() + written, static_cast<std::size_t>(count - written));
            if (step < 0 && errno != EINTR) {
                fail(errno, path);
            }
            written += std::max<ssize_t>(step, 0);
        }
    }
}

// Each copy function sets `made` once it created `destination`, so that a failure removes only what
// the copy made.
void copyFile(const QString& source, const QString& destination, mode_t mode, bool& made) {
    const FileDescriptor from(::open(encoded(source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!from.isValid()) {
        fail(errno, source);
    }
    // O_EXCL fails with EEXIST when anything has this name, even a dangling link, and `made` then
    // stays false, so an item that was there before is not removed.
    const FileDescriptor to(::open(encoded(destination).constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                   mode & permissionBits));
    if (!to.isValid()) {
        fail(errno, destination);
    }
    // Set before any byte is copied, so that a copy failing halfway has its partial file removed.
    made = true;
    copyBytes(from.get(), to.get(), source);
    syncDescriptor(to.get(), destination);
}

void copyLink(const QString& source, const QString& destination, bool& made) {
    // readlink writes no terminator and cuts off what does not fit; the extra byte leaves room for
    // the terminator set below.
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t length = ::readlink(encoded(source).constData(), target.data(), target.size() - 1);
    if (length < 0) {
        fail(errno, source);
    }
    target[static_cast<std::size_t>(length)] = '\0';
    if (::symlink(target.data(), encoded(destination).constData()) != 0) {
        fail(errno, destination);
    }
    made = true;
}

void copyTree(const QString& source, const QString& destination, bool& made);

void copyFolder(const QString& source, const QString& destination, mode_t mode, bool& made) {
    // The owner gets full access while the folder is filled, and the source's mode follows at the
    // end. With a source of 0555 set at once, an ordinary user could not create the entries
    // inside.
    if (::mkdir(encoded(destination).constData(), S_IRWXU) != 0) {
        fail(errno, destination);
    }
    made = true;
    // Hidden brings in dot files; System brings in dangling links and special files, which would
    // otherwise be left out without an error.
    const QStringList names =
        QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        // Not read afterwards: the caller's `made` already covers this folder, and removing it
        // takes the entries inside along.
        bool madeInside = false;
        copyTree(QDir(source).filePath(name), QDir(destination).filePath(name), madeInside);
    }
    const FileDescriptor folder(::open(encoded(destination).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid() || ::fchmod(folder.get(), mode & permissionBits) != 0) {
        fail(errno, destination);
    }
    syncDescriptor(folder.get(), destination);
}

void copyTree(const QString& source, const QString& destination, bool& made) {
    const struct stat status = statusOf(source);
    if (S_ISREG(status.st_mode)) {
        copyFile(source, destination, status.st_mode, made);
    } else if (S_ISLNK(status.st_mode)) {
        copyLink(source, destination, made);
    } else if (S_ISDIR(status.st_mode)) {
        copyFolder(source, destination, status.st_mode, made);
    } else {
        // Pipes, sockets and devices are not copied; one of them anywhere in a tree fails the
        // whole copy.
        fail(ENOTSUP, source);
    }
}

FileDescriptor openParent(const QString& path) {
    FileDescriptor parent(
        ::open(encoded(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.isValid()) {
        fail(errno, path);
    }
    return parent;
}

// Removes `path` and all below it; the failures that were left are returned.
std::vector<TreeRemoval::Failure> removeTree(const QString& path) {
    std::vector<TreeRemoval::Failure> failures;
    const FileDescriptor parent = openParent(path);
    TreeRemoval::removeEntry(parent.get(), FileSystem::displayName(path), failures);
    return failures;
}

// The copy syncs its files and folders; its parent learns of it only when synced too.
void copyAndSync(const QString& source, const QString& destination) {
    // Checked before anything is created: copyFolder lists the source after making the
    // destination, so a destination inside the source would be found and copied into itself over
    // and over.
    FileManager::refuseIntoItself(source, destination);
    bool made = false;
    try {
        copyTree(source, destination, made);
        syncDescriptor(openParent(destination).get(), destination);
    } catch (const Error&) {
        if (made) {
            removeTree(destination);
        }
        throw;
    }
}

} // namespace

void LinuxFileManager::copyItem(const QString& source, const QString& destination) {
    copyAndSync(source, destination);
}

void LinuxFileManager::moveItem(const QString& source, const QString& destination) {
    refuseIntoItself(source, destination);
    // RENAME_NOREPLACE checks for an existing item and renames in one step, so an item created in
    // between is not overwritten.
    if (::renameat2(AT_FDCWD, encoded(source).constData(), AT_FDCWD, encoded(destination).constData(),
                    RENAME_NOREPLACE) == 0) {
        return;
    }
    if (errno != EXDEV) {
        fail(errno, errno == EEXIST ? destination : source);
    }
    copyAndSync(source, destination);
    // Reached only once the copy is complete and synced. If part of the original stays, the copy
    // is kept, and the error carries the code of the first failure.
    if (const auto left = removeTree(source); !left.empty()) {
        throw Error(QStringLiteral("The item was copied, but some of the original couldn’t be removed: ") +
                        TreeRemoval::describe(left),
                    posixErrorDomain, left.front().error);
    }
}

} // namespace pilvo
