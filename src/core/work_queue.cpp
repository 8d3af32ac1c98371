/*
 * Adapts SerialQueue to the WorkQueue interface: serial() hands out an object that owns its queue,
 * so destroying that object also ends the queue and its worker thread.
 */
#include "core/work_queue.h"

#include "core/serial_queue.h"

#include <chrono>

namespace pilvo {

namespace {

class SerialWorkQueue final : public WorkQueue {
public:
    explicit SerialWorkQueue(const QString& label) : queue_(label) {}

    void async(Job job) override { queue_.async(std::move(job)); }

    void asyncAfter(double seconds, Job job) override {
        // The cast truncates toward zero, so a fraction of a clock tick is dropped.
        queue_.asyncAfter(
            std::chrono::duration_cast<SerialQueue::Duration>(std::chrono::duration<double>(seconds)),
            std::move(job));
    }

private:
    SerialQueue queue_;
};

} // namespace

std::unique_ptr<WorkQueue> WorkQueue::serial(const QString& label) {
    return std::make_unique<SerialWorkQueue>(label);
}

} // namespace pilvo
