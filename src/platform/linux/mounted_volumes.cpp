#include "platform/linux/mounted_volumes.h"

#include "core/error.h"
#include "platform/linux/file_descriptor.h"
#include "platform/linux/mount_table.h"
#include "platform/linux/proc_fs.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pilvo {

namespace {

bool isEnterableFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    return ::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(name.constData(), X_OK) == 0;
}

} // namespace

std::vector<MountedVolume> mountedVolumes() {
    const FileDescriptor mountInfo(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    const int openError = errno;
    if (!mountInfo.isValid()) {
        throw Error::posix(openError, QStringLiteral("/proc/self/mountinfo"));
    }
    const auto text = ProcFs::readAll(mountInfo.get());
    if (!text) {
        throw Error(QStringLiteral("/proc/self/mountinfo could not be read."), posixErrorDomain, EIO);
    }
    std::vector<MountedVolume> volumes = MountTable::parse(*text).volumes();
    std::erase_if(volumes, [](const MountedVolume& volume) { return !isEnterableFolder(volume.path); });
    return volumes;
}

} // namespace pilvo
