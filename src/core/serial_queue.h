#pragma once

#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace pilvo {

/// A serial dispatch queue: one worker thread, named after the queue's label, runs the jobs one
/// at a time in the order of their due time (FIFO for equal times). Destroying the queue lets the
/// running job finish and drops the jobs not yet started.
class SerialQueue {
public:
    using Job = std::function<void()>;
    using Duration = std::chrono::steady_clock::duration;

    explicit SerialQueue(QString label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const { return label_; }

    void async(Job job);
    void asyncAfter(Duration delay, Job job);

    /// Runs `job` on the queue after every job queued before it and waits for it to finish.
    /// Must not be called from the queue's own thread.
    void sync(const Job& job);

    /// True on this queue's worker thread.
    bool isCurrent() const { return std::this_thread::get_id() == worker_.get_id(); }

private:
    struct Entry {
        std::chrono::steady_clock::time_point due;
        std::uint64_t sequence;
        Job job;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };

    void enqueue(std::chrono::steady_clock::time_point due, Job job);
    void run();

    QString label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::priority_queue<Entry, std::vector<Entry>, Later> jobs_;
    std::uint64_t nextSequence_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace pilvo
