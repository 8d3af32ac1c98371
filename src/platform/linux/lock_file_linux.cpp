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
    while (::flock(descriptor_.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            throw Error::posix(errno, QStringLiteral("flock"));
        }
    }
    locked_ = true;
}

std::unique_ptr<LockFile> LinuxLockFileService::open(const QString& path) {
    FileDescriptor descriptor(
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!descriptor.isValid()) {
        throw Error::posix(errno, path);
    }
    return std::make_unique<LinuxLockFile>(std::move(descriptor));
}

} // namespace pilvo
