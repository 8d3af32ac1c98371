/*
 * Keeps handlers in a registry keyed by id and calls the matching ones on each post. The centre
 * owns the registry through a shared pointer, while an `Observation` holds only a weak one with
 * its id, so it can outlive the centre. Destroying or resetting the observation removes the
 * handler. Nothing here locks, so callers must stay on one thread.
 */
#include "core/notification_center.h"

#include <vector>

namespace pilvo {

class NotificationRegistry {
public:
    struct Entry {
        QString name;
        std::shared_ptr<NotificationCenter::Handler> handler;
    };

    std::uint64_t add(const QString& name, NotificationCenter::Handler handler) {
        // Ids start at 1, which leaves 0 to mean that an observation holds nothing; the map's
        // order makes delivery follow registration.
        const std::uint64_t id = ++lastID_;
        entries_.emplace(id, Entry{name, std::make_shared<NotificationCenter::Handler>(std::move(handler))});
        return id;
    }

    void remove(std::uint64_t id) { entries_.erase(id); }

    // Handlers are collected first so that observers added or removed during delivery do not
    // disturb the walk; a removed observer is not called afterwards.
    void post(const Notification& notification) {
        std::vector<std::pair<std::uint64_t, std::weak_ptr<NotificationCenter::Handler>>> targets;
        // With observers 1, 2 and 3, if the first handler removes 2 and adds 4, this post still
        // reaches 3, skips 2 and leaves 4 for the next post.
        for (const auto& [id, entry] : entries_) {
            if (entry.name.isEmpty() || entry.name == notification.name) {
                targets.emplace_back(id, entry.handler);
            }
        }
        for (const auto& [id, weakHandler] : targets) {
            if (entries_.contains(id)) {
                // The locked pointer keeps the handler alive while it runs, even when it removes
                // its own observation.
                if (const auto handler = weakHandler.lock()) {
                    (*handler)(notification);
                }
            }
        }
    }

private:
    std::map<std::uint64_t, Entry> entries_;
    std::uint64_t lastID_ = 0;
};

NotificationCenter::Observation::Observation(std::weak_ptr<NotificationRegistry> registry, std::uint64_t id)
    : registry_(std::move(registry)), id_(id) {}

NotificationCenter::Observation::Observation(Observation&& other) noexcept
    : registry_(std::move(other.registry_)), id_(other.id_) {
    other.id_ = 0;
}

NotificationCenter::Observation& NotificationCenter::Observation::operator=(Observation&& other) noexcept {
    // Without this check a self-move would unregister the observer.
    if (this != &other) {
        reset();
        registry_ = std::move(other.registry_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

NotificationCenter::Observation::~Observation() {
    reset();
}

void NotificationCenter::Observation::reset() {
    // The registry is gone once the centre has been destroyed, and then there is nothing to
    // remove.
    if (const auto registry = registry_.lock(); registry && id_ != 0) {
        registry->remove(id_);
    }
    registry_.reset();
    id_ = 0;
}

NotificationCenter::NotificationCenter() : registry_(std::make_shared<NotificationRegistry>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Observation NotificationCenter::observe(const QString& name, Handler handler) {
    return Observation(registry_, registry_->add(name, std::move(handler)));
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo) {
    // Keep the registry alive even if a handler destroys this centre's owner.
    const auto registry = registry_;
    registry->post(Notification{name, userInfo});
}

} // namespace pilvo
