#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>

namespace pilvo {

struct Notification {
    QString name;
    QVariantMap userInfo;
};

/// Delivers named notifications to observers synchronously, on the thread that posts (the main
/// thread, by the program's convention). Observers may be added or removed during delivery.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    /// Keeps an observer registered while it lives; move-only.
    class Observation {
    public:
        Observation() = default;
        Observation(Observation&& other) noexcept;
        Observation& operator=(Observation&& other) noexcept;
        Observation(const Observation&) = delete;
        Observation& operator=(const Observation&) = delete;
        ~Observation();

        void reset();

    private:
        friend class NotificationCenter;
        Observation(std::weak_ptr<class NotificationRegistry> registry, std::uint64_t id);

        std::weak_ptr<NotificationRegistry> registry_;
        std::uint64_t id_ = 0;
    };

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    /// The program's default centre.
    static NotificationCenter& defaultCenter();

    /// Observes `name`; an empty name observes every notification.
    [[nodiscard]] Observation observe(const QString& name, Handler handler);

    void post(const QString& name, const QVariantMap& userInfo = {});

private:
    std::shared_ptr<NotificationRegistry> registry_;
};

} // namespace pilvo
