/*
 * Turns a D-Bus signal into a callback: create subscribes the new object's slot, and
 * prepareForSleep calls onWake_ when the signal's argument is false.
 */
#include "platform/linux/wake_watcher.h"

namespace pilvo {

std::unique_ptr<WakeWatcher> WakeWatcher::create(const QDBusConnection& systemBus,
                                                 std::function<void()> onWake) {
    if (!systemBus.isConnected()) {
        return nullptr;
    }
    std::unique_ptr<WakeWatcher> watcher(new WakeWatcher(std::move(onWake)));
    // connect is not const, so it is called on a copy, which shares the same connection.
    QDBusConnection bus(systemBus);
    if (!bus.connect(loginService, loginPath, loginManagerInterface, prepareForSleepSignal, watcher.get(),
                     SLOT(prepareForSleep(bool)))) {
        return nullptr;
    }
    return watcher;
}

void WakeWatcher::prepareForSleep(bool sleeping) {
    if (!sleeping) {
        onWake_();
    }
}

} // namespace pilvo
