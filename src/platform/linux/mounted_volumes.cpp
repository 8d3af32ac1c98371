#include "platform/linux/mounted_volumes.h"

#include "core/error.h"
#include "platform/linux/mount_table.h"
#include "platform/linux/proc_fs.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace pilvo {

namespace {

const QString mountInfoPath = QStringLiteral("/proc/self/mountinfo");

// "." inside the path resolves only where the path is a folder this user may search.
bool isEnterableFolder(const QString& path) {
    return ::access(QFile::encodeName(path + QStringLiteral("/.")).constData(), X_OK) == 0;
}

} // namespace

// Who may enter a mount point can change without a change of the table: that is asked each time.
std::vector<MountedVolume> MountedVolumes::current() {
    const std::lock_guard lock(mutex_);
    if (!mounted_ || tableChanged()) {
        read();
    }
    std::vector<MountedVolume> volumes = *mounted_;
    std::erase_if(volumes, [](const MountedVolume& volume) { return !isEnterableFolder(volume.path); });
    return volumes;
}

// The kernel flags a change of the mount table as an exceptional condition (POLLPRI) until it is
// polled once; the reading that follows sees the change.
bool MountedVolumes::tableChanged() {
    pollfd watched{mountInfo_.get(), POLLPRI, 0};
    return ::poll(&watched, 1, 0) != 0;
}

void MountedVolumes::read() {
    mounted_.reset();
    if (!mountInfo_.isValid()) {
        FileDescriptor opened(::open(QFile::encodeName(mountInfoPath).constData(), O_RDONLY | O_CLOEXEC));
        const int openError = errno;
        if (!opened.isValid()) {
            throw Error::posix(openError, mountInfoPath);
        }
        mountInfo_ = std::move(opened);
    }
    const auto text = ProcFs::readAll(mountInfo_.get());
    if (!text) {
        throw Error(QStringLiteral("/proc/self/mountinfo could not be read."), posixErrorDomain, EIO);
    }
    mounted_ = MountTable::parse(*text).volumes();
}

} // namespace pilvo
