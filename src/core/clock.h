#pragma once

#include <QDateTime>

namespace pilvo {

/// Time as the program reads it. Animation, cool-downs and debounces use `uptime()`; only the
/// auto-hide idle time uses `now()`. Tests pass a clock they step by hand.
class Clock {
public:
    virtual ~Clock() = default;

    /// Monotonic seconds since an arbitrary origin (system uptime).
    virtual double uptime() const = 0;

    /// The wall-clock date.
    virtual QDateTime now() const = 0;

    /// The real clock, shared by the whole program.
    static const Clock& system();
};

class SystemClock final : public Clock {
public:
    double uptime() const override;
    QDateTime now() const override;
};

} // namespace pilvo
