#pragma once

#include "core/work_queue.h"

#include <deque>
#include <mutex>

namespace pilvo {

/// A queue whose jobs run only when the test says, on the test's thread, in the order given
/// (delays are ignored). Thread-safe to fill.
class FakeWorkQueue final : public WorkQueue {
public:
    void async(Job job) override {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    void asyncAfter(double, Job job) override { async(std::move(job)); }

    std::size_t pending() const {
        const std::lock_guard lock(mutex_);
        return jobs_.size();
    }

    /// Runs the oldest job; false when there is none.
    bool runNext() {
        Job job;
        {
            const std::lock_guard lock(mutex_);
            if (jobs_.empty()) {
                return false;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
        return true;
    }

    /// Runs the newest job, leaving older ones waiting; false when there is none.
    bool runLast() {
        Job job;
        {
            const std::lock_guard lock(mutex_);
            if (jobs_.empty()) {
                return false;
            }
            job = std::move(jobs_.back());
            jobs_.pop_back();
        }
        job();
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::deque<Job> jobs_;
};

} // namespace pilvo
