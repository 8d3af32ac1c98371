#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace pilvo {

/// Where a subsystem runs its background jobs: one after another, in order of their due time.
/// The program uses a serial queue on a thread of its own; tests step a queue by hand.
class WorkQueue {
public:
    using Job = std::function<void()>;

    virtual ~WorkQueue() = default;

    virtual void async(Job job) = 0;
    virtual void asyncAfter(double seconds, Job job) = 0;

    /// A serial queue with its own thread named after `label`.
    static std::unique_ptr<WorkQueue> serial(const QString& label);
};

} // namespace pilvo
