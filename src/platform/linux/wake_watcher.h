#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <memory>

namespace pilvo {

/// Reports the machine's wake from sleep: logind's PrepareForSleep(false) on the system bus.
class WakeWatcher final : public QObject {
    Q_OBJECT

public:
    /// Null when `systemBus` is not connected or refuses the subscription.
    static std::unique_ptr<WakeWatcher> create(const QDBusConnection& systemBus,
                                               std::function<void()> onWake);

    static inline const QString loginService = QStringLiteral("org.freedesktop.login1");
    static inline const QString loginPath = QStringLiteral("/org/freedesktop/login1");
    static inline const QString loginManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
    static inline const QString prepareForSleepSignal = QStringLiteral("PrepareForSleep");

private Q_SLOTS:
    void prepareForSleep(bool sleeping);

private:
    explicit WakeWatcher(std::function<void()> onWake) : onWake_(std::move(onWake)) {}

    std::function<void()> onWake_;
};

} // namespace pilvo
