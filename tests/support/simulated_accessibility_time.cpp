/*
 * Runs scheduled jobs against a clock that stands still until it is advanced. Queues hold no jobs
 * themselves: they forward each one, tagged with their own number, to a single map shared by all
 * queues and sorted by due time. Advancing the clock takes jobs from the front of that map, so
 * jobs of different queues interleave by due time.
 */
#include "support/simulated_accessibility_time.h"

#include <algorithm>

namespace pilvo {

class SimulatedAccessibilityTime::Queue final : public WorkQueue {
public:
    Queue(SimulatedAccessibilityTime& time, int id) : time_(time), alive_(time.alive_), id_(id) {}
    ~Queue() override {
        if (!alive_.expired()) {
            time_.drop(id_);
        }
    }

    void async(Job job) override { time_.schedule(id_, time_.now_, std::move(job)); }
    void asyncAfter(double seconds, Job job) override {
        time_.schedule(id_, time_.now_ + seconds, std::move(job));
    }

private:
    SimulatedAccessibilityTime& time_;
    // Expires with the time object, so a queue that outlives it skips `drop` instead of calling
    // into a destroyed object.
    std::weak_ptr<bool> alive_;
    int id_;
};

SimulatedAccessibilityTime::SimulatedAccessibilityTime() = default;

SimulatedAccessibilityTime::~SimulatedAccessibilityTime() {
    // Expires before `jobs_` is destroyed: a pending job may own a queue, whose destructor must
    // then leave the map alone.
    alive_.reset();
}

QDateTime SimulatedAccessibilityTime::now() const {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>((now_ + wallClockOffset_) * 1000));
}

std::unique_ptr<WorkQueue> SimulatedAccessibilityTime::makeQueue(const QString&) {
    return std::make_unique<Queue>(*this, nextQueue_++);
}

void SimulatedAccessibilityTime::schedule(int queue, double due, WorkQueue::Job work) {
    // The sequence number breaks ties, so jobs due at the same moment run in the order they were
    // scheduled.
    jobs_.emplace(std::make_pair(due, sequence_++), Job{queue, std::move(work)});
}

void SimulatedAccessibilityTime::drop(int queue) {
    std::erase_if(jobs_, [queue](const auto& entry) { return entry.second.queue == queue; });
}

void SimulatedAccessibilityTime::advance(double seconds) {
    const double end = now_ + seconds;
    // The front is looked up afresh each round because a job may schedule or drop others. After
    // `advance(5)` from 1000, a job at 1002 that asks for 2 more seconds runs again at 1004 in the
    // same call; one asking for 4 waits at 1006.
    while (!jobs_.empty() && jobs_.begin()->first.first <= end) {
        const auto first = jobs_.begin();
        const double due = first->first.first;
        WorkQueue::Job work = std::move(first->second.work);
        // Taken out of the map before it runs, so that a job which destroys its own queue cannot
        // invalidate what is being used here.
        jobs_.erase(first);
        // A negative delay gives a due time in the past; the clock does not step back for it.
        now_ = std::max(now_, due);
        work();
    }
    now_ = end;
}

} // namespace pilvo
