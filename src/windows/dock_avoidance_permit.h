#pragma once

#include <mutex>

namespace pilvo {

/// The one switch the avoidance controller and its worker share: the controller sets it, the
/// worker reads it before every Accessibility step. Every access takes the lock.
class DockAvoidancePermit {
public:
    bool isActive() const {
        const std::lock_guard lock(mutex_);
        return active_;
    }

    void setActive(bool active) {
        const std::lock_guard lock(mutex_);
        active_ = active;
    }

private:
    mutable std::mutex mutex_;
    bool active_ = false;
};

} // namespace pilvo
