#pragma once

#include <QTimer>
#include <chrono>
#include <functional>

namespace pilvo {

/// Runs an action at most once per interval however often it is asked for: the first request
/// starts the wait and later ones join it. Main thread only.
class CoalescedCall {
public:
    CoalescedCall(std::chrono::milliseconds interval, std::function<void()> action);

    void request();

    /// Drops a pending run.
    void cancel() { timer_.stop(); }

    bool isPending() const { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> action_;
};

} // namespace pilvo
