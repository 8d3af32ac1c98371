/*
 * Rejects a destination at or below its source with EINVAL, comparing resolved paths so that
 * symbolic links cannot hide the overlap.
 */
#include "platform/file_manager.h"

#include "core/error.h"
#include "platform/file_system.h"

#include <cerrno>

namespace pilvo {

void FileManager::refuseIntoItself(const QString& source, const QString& destination) {
    if (FileSystem::isAtOrBelow(destination, source)) {
        throw Error(QStringLiteral("An item can’t be copied or moved into itself."), posixErrorDomain,
                    EINVAL);
    }
}

} // namespace pilvo
