#include "core/aligned_timer.h"

namespace pilvo {

namespace {

constexpr std::chrono::milliseconds second{1000};

// The toolkit's timers run on the monotonic clock, which is the steady clock here.
std::chrono::milliseconds untilNextWholeSecond() {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return second - now % second;
}

} // namespace

AlignedTimer::AlignedTimer(std::function<void()> action) : action_(std::move(action)) {
    phase_.setSingleShot(true);
    phase_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&phase_, &QTimer::timeout, [this] { ticks_.start(); });
    ticks_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&ticks_, &QTimer::timeout, [this] { action_(); });
}

void AlignedTimer::start(std::chrono::milliseconds interval) {
    ticks_.stop();
    ticks_.setInterval(interval);
    phase_.start(untilNextWholeSecond());
}

void AlignedTimer::stop() {
    phase_.stop();
    ticks_.stop();
}

} // namespace pilvo
