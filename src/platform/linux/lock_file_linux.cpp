/*
 * Opens lock files and holds them through flock. Without an interruption descriptor, locking
 * blocks in the kernel; with one, it alternates between a non-blocking attempt and a short sleep
 * that a signal cuts off. System errors are thrown as Error.
 */
#include "platform/linux/lock_file_linux.h"

#include "core/error.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace pilvo {

LinuxLockFile::~LinuxLockFile() {
    if (locked_) {
        ::flock(descriptor_.get(), LOCK_UN);
    }
}

void LinuxLockFile::lockExclusive() {
    if (interruption_) {
        waitInterruptibly();
    } else {
        while (::flock(descriptor_.get(), LOCK_EX) != 0) {
            // A signal handler ending the call is no failure here; the wait just starts again.
            if (errno != EINTR) {
                throw Error::posix(errno, QStringLiteral("flock"));
            }
        }
    }
    locked_ = true;
}

// flock cannot be polled: try, then sleep on the signal descriptor, which wakes at once.
void LinuxLockFile::waitInterruptibly() {
    while (::flock(descriptor_.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            throw Error::posix(errno, QStringLiteral("flock"));
        }
        // Sleeps up to 20 ms between attempts, so a freed lock may be noticed that much later.
        if (waitReadable(interruption_->descriptor(), retryInterval, nullptr) == WaitResult::ready) {
            throw Error::posix(EINTR, QStringLiteral("Waiting for the lock was interrupted"));
        }
    }
}

std::unique_ptr<LockFile> LinuxLockFileService::open(const QString& path) {
    // Creates the file if it is missing, readable and writable by its owner only.
    FileDescriptor descriptor(
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!descriptor.isValid()) {
        throw Error::posix(errno, path);
    }
    return std::make_unique<LinuxLockFile>(std::move(descriptor), interruption_);
}

} // namespace pilvo
