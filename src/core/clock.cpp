/*
 * Reads uptime from the steady clock, which never runs backwards, and the date from the system's
 * adjustable local time.
 */
#include "core/clock.h"

#include <chrono>

namespace pilvo {

const Clock& Clock::system() {
    static const SystemClock clock;
    return clock;
}

double SystemClock::uptime() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

} // namespace pilvo
