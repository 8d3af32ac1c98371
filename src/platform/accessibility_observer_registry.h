#pragma once

#include "platform/accessibility_observer.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace pilvo {

/// The observers of all applications and the notifications each asked for, for a host to
/// deliver its events to. Observers are made and dropped on any thread; delivery runs on the
/// thread that calls `deliver`, the main thread.
class AccessibilityObserverRegistry : public std::enable_shared_from_this<AccessibilityObserverRegistry> {
public:
    /// Answers whether the host can deliver a notification of an element: success, or the error
    /// that `addNotification` reports.
    using Check =
        std::function<AccessibilityError(const AccessibilityElement& element, const QString& notification)>;

    explicit AccessibilityObserverRegistry(Check check) : check_(std::move(check)) {}

    std::unique_ptr<AccessibilityObserver> create(pid_t pid, AccessibilityObserver::Callback callback);

    /// Runs the callback of every observer that registered `notification` for `element`. After
    /// `elementDestroyed`, no registration for the element is left: window ids are many over a
    /// session and may be given to new windows.
    void deliver(const AccessibilityElement& element, const QString& notification);

    /// How many notifications of elements all observers hold together.
    std::size_t registrationCount();

private:
    friend class RegisteredObserver;
    struct Registration {
        AccessibilityElement element;
        QString notification;

        bool matches(const AccessibilityElement& other, const QString& name) const {
            return element == other && notification == name;
        }
    };
    struct Entry {
        pid_t pid = 0;
        std::shared_ptr<AccessibilityObserver::Callback> callback;
        std::vector<Registration> registrations;
    };

    AccessibilityError add(std::uint64_t id, const AccessibilityElement& element,
                           const QString& notification);
    void remove(std::uint64_t id);

    Check check_;
    std::mutex mutex_;
    std::map<std::uint64_t, Entry> entries_;
    std::uint64_t lastID_ = 0;
};

} // namespace pilvo
