/*
 * The fallback for hosts that cannot see presses elsewhere: each call logs that, drops the
 * callback and returns null.
 */
#include "platform/global_click_monitor.h"

#include "core/logger.h"

namespace pilvo {

std::unique_ptr<GlobalClickObservation> GlobalClickMonitor::observePresses(std::function<void()>) {
    static const Logger logger(programSubsystem, QStringLiteral("pointer"));
    logger.info(QStringLiteral("Clicks in other programs are not reported here"));
    return nullptr;
}

} // namespace pilvo
