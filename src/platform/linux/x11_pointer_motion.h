#pragma once

#include "platform/linux/x11_connection.h"

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace pilvo {

/// Tells when the pointer moves anywhere on the X screen, from the input extension's raw motion
/// events on the root window, read on a connection of its own. Carries no position: the events
/// only say that the pointer moved. Lives on the main thread, where it calls back.
class X11PointerMotion {
public:
    /// Null when the display cannot be reached or lacks version 2 of the input extension.
    static std::unique_ptr<X11PointerMotion> create(std::function<void()> moved);
    ~X11PointerMotion();
    X11PointerMotion(const X11PointerMotion&) = delete;
    X11PointerMotion& operator=(const X11PointerMotion&) = delete;

private:
    X11PointerMotion(std::unique_ptr<X11Connection> connection, std::uint8_t extensionOpcode,
                     std::function<void()> moved);

    void readEvents();

    std::unique_ptr<X11Connection> connection_;
    std::uint8_t extensionOpcode_;
    std::function<void()> moved_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace pilvo
