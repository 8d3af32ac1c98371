/*
 * Puts an action off by one interval with a single-shot timer.
 */
#include "app/coalesced_call.h"

namespace pilvo {

CoalescedCall::CoalescedCall(std::chrono::milliseconds interval, std::function<void()> action)
    : action_(std::move(action)) {
    timer_.setSingleShot(true);
    timer_.setInterval(interval);
    QObject::connect(&timer_, &QTimer::timeout, [this] { action_(); });
}

void CoalescedCall::request() {
    // Restarting a running timer would postpone the action for as long as requests keep coming.
    if (!timer_.isActive()) {
        timer_.start();
    }
}

} // namespace pilvo
