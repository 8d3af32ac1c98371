#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace pilvo {

/// A repeating timer whose ticks fall on multiples of its interval on the steady clock. The timers
/// of a thread share one toolkit timer, so every timer due at the same moment ticks in the same
/// wake of the thread instead of each waking it at a phase of its own: all timers of one period
/// share their wakes, and a timer of 2 s adds no wake to one of 1 s. The first tick comes at least
/// a second (or the interval, when shorter) and less than a second plus the interval after
/// `start()`; a thread busy past a tick skips it rather than catch up. Thread of its creation only.
class AlignedTimer {
public:
    /// A timer with a `prelude` ticks in two steps: its prelude runs before the actions of the
    /// other timers due on that second, its action after them. A prelude can so start a request
    /// whose answer the action reads once the others' work has given it time to arrive.
    explicit AlignedTimer(std::function<void()> action, std::function<void()> prelude = {});
    ~AlignedTimer();

    AlignedTimer(const AlignedTimer&) = delete;
    AlignedTimer& operator=(const AlignedTimer&) = delete;

    void start(std::chrono::milliseconds interval);
    void stop();
    bool isActive() const { return active_; }
    /// The interval of the latest `start()`.
    std::chrono::milliseconds interval() const { return interval_; }

    /// Milliseconds on the steady clock.
    using Time = std::chrono::milliseconds;

private:
    friend class AlignedTicker;

    std::function<void()> action_;
    std::function<void()> prelude_;
    std::chrono::milliseconds interval_{0};
    bool active_ = false;
    /// When the next tick is due.
    Time due_{0};
    /// Tells one start from the next, so that a tick that was due for an earlier start is dropped.
    std::uint64_t start_ = 0;
};

} // namespace pilvo
