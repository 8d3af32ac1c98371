#pragma once

#include <chrono>

namespace pilvo {

/// Due times of periodic work on the grid of multiples of its period on the steady clock. Work of
/// one period, or of periods that divide one another, falls due at the same moments and so shares
/// its wakes. Times are durations since the clock's epoch.
namespace PeriodGrid {

/// The first multiple of `period` later than `time`.
template <typename Duration> Duration firstAfter(Duration time, Duration period) {
    return (time / period + 1) * period;
}

/// The due time after `due` on the grid, and when that is not later than `now`, the first one
/// after `now`: a tick that came late skips what it missed rather than catch up.
template <typename Duration> Duration next(Duration due, Duration period, Duration now) {
    due += period;
    return due > now ? due : firstAfter(now, period);
}

} // namespace PeriodGrid

} // namespace pilvo
