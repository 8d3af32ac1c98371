/*
 * Matches incoming accessibility notifications to the observers registered for them and runs their
 * callbacks on the thread that calls `deliver`. Creating an observer stores an entry under a new
 * number and returns a handle that knows only that number, the process and a weak link back.
 * Registrations go through the handle, and destroying it removes the entry. One mutex guards the
 * entries and the number counter.
 */
#include "platform/accessibility_observer_registry.h"

#include <algorithm>

namespace pilvo {

// The weak link lets a handle outlive the registry: its destructor then does nothing and
// `addNotification` answers `invalidObserver`.
class RegisteredObserver final : public AccessibilityObserver {
public:
    RegisteredObserver(std::weak_ptr<AccessibilityObserverRegistry> registry, std::uint64_t id, pid_t pid)
        : registry_(std::move(registry)), id_(id), pid_(pid) {}

    ~RegisteredObserver() override {
        if (const auto registry = registry_.lock()) {
            registry->remove(id_);
        }
    }

    AccessibilityError addNotification(const AccessibilityElement& element,
                                       const QString& notification) override {
        // Checked before the registry is looked up, so an element of another process gives
        // `illegalArgument` even when the registry is gone.
        if (element.pid != pid_) {
            return AccessibilityError::illegalArgument;
        }
        const auto registry = registry_.lock();
        return registry ? registry->add(id_, element, notification) : AccessibilityError::invalidObserver;
    }

private:
    std::weak_ptr<AccessibilityObserverRegistry> registry_;
    std::uint64_t id_;
    pid_t pid_;
};

std::unique_ptr<AccessibilityObserver>
AccessibilityObserverRegistry::create(pid_t pid, AccessibilityObserver::Callback callback) {
    const std::lock_guard lock(mutex_);
    const std::uint64_t id = ++lastID_;
    entries_.emplace(id,
                     Entry{pid, std::make_shared<AccessibilityObserver::Callback>(std::move(callback)), {}});
    // `weak_from_this` needs the registry to be owned by a `shared_ptr`; otherwise the link is
    // empty and registrations fail.
    return std::make_unique<RegisteredObserver>(weak_from_this(), id, pid);
}

AccessibilityError AccessibilityObserverRegistry::add(std::uint64_t id, const AccessibilityElement& element,
                                                      const QString& notification) {
    // Runs before the lock is taken, so the check does not hold up deliveries. The entry is looked
    // up only afterwards, as the observer may have been removed in between.
    if (const AccessibilityError error = check_(element, notification);
        error != AccessibilityError::success) {
        return error;
    }
    const std::lock_guard lock(mutex_);
    const auto entry = entries_.find(id);
    if (entry == entries_.end()) {
        return AccessibilityError::invalidObserver;
    }
    auto& registrations = entry->second.registrations;
    // Only this observer's own registrations count as duplicates; another observer may register
    // the same pair.
    const bool known =
        std::any_of(registrations.begin(), registrations.end(), [&](const Registration& registration) {
            return registration.matches(element, notification);
        });
    if (known) {
        return AccessibilityError::notificationAlreadyRegistered;
    }
    registrations.push_back({element, notification});
    return AccessibilityError::success;
}

void AccessibilityObserverRegistry::remove(std::uint64_t id) {
    const std::lock_guard lock(mutex_);
    // Drops just the registry's share of the callback, and an unknown number is ignored.
    entries_.erase(id);
}

std::size_t AccessibilityObserverRegistry::registrationCount() {
    const std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const auto& [id, entry] : entries_) {
        count += entry.registrations.size();
    }
    return count;
}

// Callbacks are copied out under the lock and run outside it: an observer dropped on another
// thread meanwhile leaves the running closure intact.
void AccessibilityObserverRegistry::deliver(const AccessibilityElement& element,
                                            const QString& notification) {
    std::vector<std::shared_ptr<AccessibilityObserver::Callback>> callbacks;
    {
        const std::lock_guard lock(mutex_);
        for (const auto& [id, entry] : entries_) {
            const bool wanted = std::any_of(entry.registrations.begin(), entry.registrations.end(),
                                            [&](const Registration& registration) {
                                                return registration.matches(element, notification);
                                            });
            // An observer is added at most once per notification, however many of its
            // registrations match.
            if (entry.pid == element.pid && wanted) {
                callbacks.push_back(entry.callback);
            }
        }
        // Comes after the callbacks are collected, so observers of the destruction still hear of
        // it. The element's registrations then go from all entries, whichever notification they
        // were for; other windows of the process keep theirs.
        if (notification == AccessibilityName::elementDestroyed) {
            for (auto& [id, entry] : entries_) {
                std::erase_if(entry.registrations, [&](const Registration& registration) {
                    return registration.element == element;
                });
            }
        }
    }
    // With the mutex released, a callback may itself register notifications or drop an observer
    // without deadlock.
    for (const auto& callback : callbacks) {
        (*callback)(element, notification);
    }
}

} // namespace pilvo
