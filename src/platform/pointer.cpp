/*
 * Default for pointer services that cannot report motion: it drops the handler, and false tells
 * callers to poll.
 */
#include "platform/pointer.h"

#include "core/logger.h"

namespace pilvo {

bool PointerService::observeMotion(std::function<void()>) {
    static const Logger logger(programSubsystem, QStringLiteral("pointer"));
    logger.info(QStringLiteral("Pointer motion is not reported here; docks poll for the pointer"));
    return false;
}

} // namespace pilvo
