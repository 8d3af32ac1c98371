#include "core/aligned_timer.h"

#include "core/period_grid.h"

#include <QTimer>
#include <algorithm>
#include <vector>

namespace pilvo {

namespace {

using Time = AlignedTimer::Time;

constexpr Time second{1000};
/// The toolkit counts its waits in whole milliseconds: a wake this early is the tick.
constexpr Time earlyWake{2};

// The toolkit's timers run on the monotonic clock, which is the steady clock here.
Time steadyNow() {
    return std::chrono::duration_cast<Time>(std::chrono::steady_clock::now().time_since_epoch());
}

// The first tick of a timer started at `now`: at least a second, or the interval when shorter,
// later.
Time firstDue(Time now, Time interval) {
    return PeriodGrid::firstAfter(now + std::min(interval, second) - Time{1}, interval);
}

} // namespace

/// The timers of one thread and the one toolkit timer that wakes the thread for the earliest of
/// them.
class AlignedTicker {
public:
    // Never destroyed: timers of objects that outlive the thread's other objects, such as those of
    // static ones, still find it when they stop.
    static AlignedTicker& ofThisThread() {
        thread_local auto* const ticker = new AlignedTicker;
        return *ticker;
    }

    AlignedTicker() {
        wake_.setSingleShot(true);
        wake_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&wake_, &QTimer::timeout, [this] { tick(); });
    }

    void add(AlignedTimer& timer) {
        if (std::ranges::find(timers_, &timer) == timers_.end()) {
            timers_.push_back(&timer);
        }
        arm();
    }

    void remove(AlignedTimer& timer) {
        std::erase(timers_, &timer);
        arm();
    }

private:
    struct Due {
        AlignedTimer* timer;
        std::uint64_t start;
    };

    void arm() {
        if (timers_.empty()) {
            wake_.stop();
            return;
        }
        const Time earliest = (*std::ranges::min_element(timers_, {}, &AlignedTimer::due_))->due_;
        wake_.start(std::max(Time{0}, earliest - steadyNow()));
    }

    // Every step checks that its timer still runs the same start: an earlier action may have
    // stopped, restarted or destroyed it.
    void tick() {
        const Time now = steadyNow();
        std::vector<Due> due;
        for (AlignedTimer* timer : timers_) {
            if (timer->due_ <= now + earlyWake) {
                due.push_back({timer, timer->start_});
                timer->due_ = PeriodGrid::next(timer->due_, timer->interval_, now);
            }
        }
        const auto run = [&](auto step) {
            for (const Due& entry : due) {
                if (std::ranges::find(timers_, entry.timer) != timers_.end() &&
                    entry.timer->start_ == entry.start) {
                    step(*entry.timer);
                }
            }
        };
        run([](AlignedTimer& timer) {
            if (timer.prelude_) {
                timer.prelude_();
            }
        });
        run([](AlignedTimer& timer) {
            if (!timer.prelude_) {
                timer.action_();
            }
        });
        run([](AlignedTimer& timer) {
            if (timer.prelude_) {
                timer.action_();
            }
        });
        arm();
    }

    std::vector<AlignedTimer*> timers_;
    QTimer wake_;
};

AlignedTimer::AlignedTimer(std::function<void()> action, std::function<void()> prelude)
    : action_(std::move(action)), prelude_(std::move(prelude)) {}

AlignedTimer::~AlignedTimer() {
    stop();
}

void AlignedTimer::start(std::chrono::milliseconds interval) {
    thread_local std::uint64_t starts = 0;
    interval_ = std::max(interval, Time{1});
    due_ = firstDue(steadyNow(), interval_);
    start_ = ++starts;
    active_ = true;
    AlignedTicker::ofThisThread().add(*this);
}

void AlignedTimer::stop() {
    if (active_) {
        active_ = false;
        AlignedTicker::ofThisThread().remove(*this);
    }
}

} // namespace pilvo
