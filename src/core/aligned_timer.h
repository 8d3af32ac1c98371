#pragma once

#include <QTimer>
#include <chrono>
#include <functional>

namespace pilvo {

/// A repeating timer whose ticks fall on whole seconds of the steady clock. Every such timer of a
/// thread whose period is whole seconds then ticks in the same wake of the thread as the others,
/// instead of each waking it at a phase of its own. The first tick comes one period after the
/// whole second that follows `start()`. Thread of its creation only.
class AlignedTimer {
public:
    explicit AlignedTimer(std::function<void()> action);

    void start(std::chrono::milliseconds interval);
    void stop();
    bool isActive() const { return phase_.isActive() || ticks_.isActive(); }
    /// The interval of the latest `start()`.
    std::chrono::milliseconds interval() const { return ticks_.intervalAsDuration(); }

private:
    std::function<void()> action_;
    /// Waits for the next whole second; then `ticks_` starts.
    QTimer phase_;
    /// Coarse: the toolkit keeps a coarse timer started on a whole second on whole seconds,
    /// within 5 % of its period, however late each tick is handled.
    QTimer ticks_;
};

} // namespace pilvo
