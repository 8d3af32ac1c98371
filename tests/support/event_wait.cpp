#include "support/event_wait.h"

#include <QEventLoop>
#include <QTimer>

namespace pilvo {

namespace {

// How often the condition is checked while nothing else wakes the loop.
constexpr std::chrono::milliseconds pollInterval(10);

} // namespace

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(pollInterval, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace pilvo
