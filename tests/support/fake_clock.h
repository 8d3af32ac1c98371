#pragma once

#include "core/clock.h"

namespace pilvo {

/// A clock that moves only when the test moves it. Uptime and date advance together; the date can
/// also be set on its own, as when the user changes the system time.
class FakeClock final : public Clock {
public:
    double uptime() const override { return uptime_; }
    QDateTime now() const override { return now_; }

    void advance(double seconds) {
        uptime_ += seconds;
        now_ = now_.addMSecs(static_cast<qint64>(seconds * 1000));
    }

    /// Moves the uptime back by `seconds`, as a broken time source would.
    void stepBack(double seconds) { uptime_ -= seconds; }

    void setNow(QDateTime date) { now_ = std::move(date); }

private:
    double uptime_ = 1000;
    QDateTime now_ = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
};

} // namespace pilvo
