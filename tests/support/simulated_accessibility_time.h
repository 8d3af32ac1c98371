#pragma once

#include "core/clock.h"
#include "core/work_queue.h"

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace pilvo {

/// Virtual time for the simulated desktop: a clock that moves only when the test says so, and
/// work queues whose jobs run when their due time is reached.
class SimulatedAccessibilityTime final : public Clock {
public:
    SimulatedAccessibilityTime();
    ~SimulatedAccessibilityTime() override;

    double uptime() const override { return now_; }
    QDateTime now() const override;

    /// A queue whose jobs wait for `advance`; dropping it drops its jobs.
    std::unique_ptr<WorkQueue> makeQueue(const QString& label);

    /// Runs every job due within `seconds` from now in due order, the clock showing each job's
    /// time while it runs; then leaves the clock at the end.
    void advance(double seconds);

    /// Moves only the wall clock, as a user setting the date does.
    void setWallClockOffset(double seconds) { wallClockOffset_ = seconds; }

private:
    class Queue;
    struct Job {
        int queue;
        WorkQueue::Job work;
    };

    void schedule(int queue, double due, WorkQueue::Job work);
    void drop(int queue);

    double now_ = 1000;
    double wallClockOffset_ = 0;
    std::multimap<std::pair<double, std::uint64_t>, Job> jobs_;
    std::uint64_t sequence_ = 0;
    int nextQueue_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace pilvo
