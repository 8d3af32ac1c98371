/*
 * Refuses every listing with ENOTSUP after logging it, so a usable reader has to override list().
 */
#include "platform/directory_reader.h"

#include "core/error.h"
#include "core/logger.h"

#include <cerrno>

namespace pilvo {

std::vector<DirectoryItem> DirectoryReader::list(const QString& path) {
    systemLog(QStringLiteral("Listing folders is not supported here."));
    throw Error::posix(ENOTSUP, path);
}

} // namespace pilvo
