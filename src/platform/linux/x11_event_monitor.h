#pragma once

#include "platform/accessibility_observer_registry.h"
#include "platform/linux/x11_connection.h"

#include <QSocketNotifier>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace pilvo {

/// Watches the client windows on a connection of its own and turns their X events into
/// Accessibility notifications for the observers of the owning process: new windows, focus,
/// moves, resizes, restores and destruction. Also follows whether a window manager runs. Lives on
/// the main thread, where it delivers.
class X11EventMonitor {
public:
    /// Must be made on the main thread; null when the display cannot be reached.
    static std::unique_ptr<X11EventMonitor> create(std::shared_ptr<AccessibilityObserverRegistry> registry);
    ~X11EventMonitor();
    X11EventMonitor(const X11EventMonitor&) = delete;
    X11EventMonitor& operator=(const X11EventMonitor&) = delete;

    /// Whether an EWMH window manager runs, as the main thread's events last told: looked at again
    /// when the root's _NET_SUPPORTING_WM_CHECK changes or the check window goes away. Any thread.
    bool hasWindowManager() const { return hasWindowManager_.load(); }

    /// Called on the main thread when `hasWindowManager` changes.
    std::function<void()> onWindowManagerChange;

private:
    struct Client {
        std::optional<pid_t> pid;
        bool mappedBefore = false;
        bool hidden = false;
        std::optional<xcb_configure_notify_event_t> lastReal;
        std::optional<xcb_configure_notify_event_t> lastSent;
    };

    X11EventMonitor(std::unique_ptr<X11Connection> connection,
                    std::shared_ptr<AccessibilityObserverRegistry> registry);

    void readEvents();
    void handle(const xcb_generic_event_t& event);
    void rootPropertyChanged(xcb_atom_t atom);
    void clientPropertyChanged(xcb_window_t window, xcb_atom_t atom);
    void configured(const xcb_configure_notify_event_t& event);
    void mapped(xcb_window_t window);
    void destroyed(xcb_window_t window);
    void lookForWindowManager();
    Client& track(xcb_window_t window);
    void deliver(xcb_window_t window, const QString& notification);
    void deliverToApplication(xcb_window_t window, const QString& notification);

    std::unique_ptr<X11Connection> connection_;
    std::shared_ptr<AccessibilityObserverRegistry> registry_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<xcb_window_t, Client> clients_;
    xcb_window_t checkWindow_ = XCB_WINDOW_NONE;
    std::atomic<bool> hasWindowManager_{false};
};

} // namespace pilvo
