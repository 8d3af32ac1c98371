/*
 * Implements file operations with POSIX calls that keep new files and folders to their owner and
 * turn failures into `Error`. A write goes to a temporary file beside the target, which is synced,
 * closed and renamed over it, so a reader finds either the old content or the new. If a step
 * before the rename fails, the temporary file's destructor removes it and the target stays as it
 * was.
 */
#include "platform/linux/owner_only_files_linux.h"

#include "core/error.h"
#include "platform/linux/file_descriptor.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace pilvo {

namespace {

constexpr mode_t folderMode = 0700;
constexpr mode_t fileMode = 0600;

// A folder that is already there counts as success and keeps its mode; `stat` follows links, so a
// link to a folder passes too. Anything else under that name is reported as ENOTDIR.
void makeOneDirectory(const QByteArray& path) {
    if (::mkdir(path.constData(), folderMode) == 0) {
        return;
    }
    // Saved first, because the `stat` below may overwrite errno.
    const int error = errno;
    struct stat status {};
    if (error == EEXIST && ::stat(path.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return;
        }
        throw Error::posix(ENOTDIR, QFile::decodeName(path));
    }
    throw Error::posix(error, QFile::decodeName(path));
}

// A write may take only part of the bytes, so the loop goes on from where it stopped: if 4096 of
// 10000 are taken, the next call offers 5904. An interrupted call adds nothing and is tried again.
void writeAll(int descriptor, const QByteArray& bytes, const QString& path) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            ::write(descriptor, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (count < 0 && errno != EINTR) {
            throw Error::posix(errno, path);
        }
        written += count > 0 ? count : 0;
    }
}

QByteArray readAll(int descriptor, const QString& path) {
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count == 0) {
            return bytes;
        }
        if (count < 0 && errno != EINTR) {
            throw Error::posix(errno, path);
        }
        if (count > 0) {
            bytes.append(buffer, count);
        }
    }
}

// The temporary file next to the target; removed unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const QByteArray& target) : path_(target + ".XXXXXX") {
        // mkostemp creates the file with mode 0600, so the data never sits in a wider file.
        descriptor_.reset(::mkostemp(path_.data(), O_CLOEXEC));
        // When a constructor throws, its destructor does not run, which fits here: no file was
        // made, so there is nothing to unlink.
        if (!descriptor_.isValid()) {
            throw Error::posix(errno, QFile::decodeName(target));
        }
    }
    ~TemporaryFile() {
        if (!committed_) {
            ::unlink(path_.constData());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int descriptor() const { return descriptor_.get(); }

    void commit(const QByteArray& target) {
        const QString name = QFile::decodeName(target);
        // Synced before the rename, so that after a crash the target's name does not lead to data
        // that never reached the disk.
        if (::fsync(descriptor_.get()) != 0) {
            throw Error::posix(errno, name);
        }
        // `release` gives up ownership first, so the descriptor is not closed a second time by its
        // owner; close errors still count as a failed write.
        if (::close(descriptor_.release()) != 0) {
            throw Error::posix(errno, name);
        }
        if (::rename(path_.constData(), target.constData()) != 0) {
            throw Error::posix(errno, name);
        }
        // From here the temporary name no longer exists, and the destructor must leave it alone.
        committed_ = true;
    }

private:
    QByteArray path_;
    FileDescriptor descriptor_;
    bool committed_ = false;
};

} // namespace

void LinuxOwnerOnlyFiles::makeDirectory(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    // Starts at index 1 to pass over the root. `/a/b/c` makes `/a` and `/a/b` here and `/a/b/c`
    // below; with a trailing slash the loop has already made the last folder.
    for (qsizetype slash = encoded.indexOf('/', 1); slash > 0; slash = encoded.indexOf('/', slash + 1)) {
        makeOneDirectory(encoded.left(slash));
    }
    if (!encoded.endsWith('/')) {
        makeOneDirectory(encoded);
    }
}

// Any failure of `stat` gives false, including a link without a target or a parent folder that may
// not be searched.
bool LinuxOwnerOnlyFiles::exists(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}

std::optional<QByteArray> LinuxOwnerOnlyFiles::read(const QString& path) {
    const FileDescriptor descriptor(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!descriptor.isValid()) {
        // Only a missing file gives no value; an empty file gives an empty array, and other
        // failures throw.
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw Error::posix(errno, path);
    }
    return readAll(descriptor.get(), path);
}

void LinuxOwnerOnlyFiles::writeAtomically(const QString& path, const QByteArray& bytes) {
    const QByteArray target = QFile::encodeName(path);
    TemporaryFile temporary(target);
    // The umask may have narrowed the mode further; the file gets exactly 0600 before any data.
    if (::fchmod(temporary.descriptor(), fileMode) != 0) {
        throw Error::posix(errno, path);
    }
    writeAll(temporary.descriptor(), bytes, path);
    temporary.commit(target);
}

// Unlike `read`, this treats a missing file as an error.
void LinuxOwnerOnlyFiles::remove(const QString& path) {
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        throw Error::posix(errno, path);
    }
}

} // namespace pilvo
