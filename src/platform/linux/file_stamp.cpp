/*
 * Builds a FileStamp from a single stat call, so all its values describe the same moment.
 */
#include "platform/linux/file_stamp.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>

namespace pilvo {

namespace {

constexpr long long nanosecondsPerSecond = 1000000000;

} // namespace

std::optional<FileStamp> FileStamp::of(const QString& path, int* error) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        if (error != nullptr) {
            *error = errno;
        }
        return std::nullopt;
    }
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    return FileStamp{status.st_dev, status.st_ino, status.st_size,
                     status.st_mtim.tv_sec * nanosecondsPerSecond + status.st_mtim.tv_nsec,
                     status.st_ctim.tv_sec * nanosecondsPerSecond + status.st_ctim.tv_nsec};
}

} // namespace pilvo
