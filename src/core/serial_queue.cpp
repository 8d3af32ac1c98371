/*
 * Runs jobs one at a time on a worker thread, each no earlier than its due time. `async`,
 * `asyncAfter` and `sync` all go through `enqueue`, which wakes the worker; the mutex guards the
 * job queue and the stop flag.
 */
#include "core/serial_queue.h"

#include <pthread.h>

namespace pilvo {

namespace {

// Linux thread names hold at most 15 bytes; keep the most specific end of the label.
void nameCurrentThread(const QString& label) {
    QByteArray name = label.toUtf8();
    constexpr int maximum = 15;
    if (name.size() > maximum) {
        // "pilvo.window.control" becomes ".window.control"; a longer name would be refused by the
        // system.
        name = name.right(maximum);
    }
    pthread_setname_np(pthread_self(), name.constData());
}

} // namespace

SerialQueue::SerialQueue(QString label) : label_(std::move(label)), worker_([this] { run(); }) {}

// A running job is finished before the join returns, but jobs still waiting are dropped.
SerialQueue::~SerialQueue() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void SerialQueue::async(Job job) {
    enqueue(std::chrono::steady_clock::now(), std::move(job));
}

void SerialQueue::asyncAfter(Duration delay, Job job) {
    enqueue(std::chrono::steady_clock::now() + delay, std::move(job));
}

// Must not be called from a job of this same queue, since the worker would wait for itself.
void SerialQueue::sync(const Job& job) {
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    async([&] {
        job();
        // Notifying under the lock keeps the caller from returning and destroying these locals
        // while they are still in use.
        const std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_all();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

void SerialQueue::enqueue(std::chrono::steady_clock::time_point due, Job job) {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        jobs_.push(Entry{due, nextSequence_++, std::move(job)});
    }
    wake_.notify_all();
}

void SerialQueue::run() {
    nameCurrentThread(label_);
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (jobs_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const auto due = jobs_.top().due;
        if (due > std::chrono::steady_clock::now()) {
            // The loop then looks at the top again, as an earlier job may have arrived meanwhile.
            wake_.wait_until(lock, due);
            continue;
        }
        Job job = std::move(const_cast<Entry&>(jobs_.top()).job);
        jobs_.pop();
        // Unlocked while the job runs, so that it can enqueue further jobs without deadlock.
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace pilvo
