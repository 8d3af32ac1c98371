#pragma once

#include "platform/accessibility.h"
#include "platform/accessibility_observer_registry.h"
#include "platform/linux/x11_connection_pool.h"
#include "platform/linux/x11_event_monitor.h"
#include "platform/linux/x11_window_snapshot.h"
#include "platform/window_server.h"

#include <memory>

namespace pilvo {

/// Accessibility on X11 through the running EWMH window manager. Applications are the X clients
/// grouped by _NET_WM_PID; a window element's identifier is its X window id. Frames include the
/// decorations (_NET_FRAME_EXTENTS); writes go through the window manager and wait for it to act.
/// Trusted exactly while a window manager runs. Each thread uses its own connection.
class AccessibilityX11 final : public Accessibility {
public:
    /// Must be made on the main thread, where observers deliver; null without a display.
    static std::shared_ptr<AccessibilityX11> create();

    /// The window list and mouse buttons of the same display, on the same connections.
    std::shared_ptr<WindowServer> windowServer() const;

    bool isProcessTrusted() override;
    bool requestTrust() override;
    NotificationCenter* trustNotifications() override { return &trust_; }
    AccessibilityResult<AccessibilityValue> copyAttributeValue(const AccessibilityElement& element,
                                                               const QString& attribute) override;
    AccessibilityError setAttributeValue(const AccessibilityElement& element, const QString& attribute,
                                         const AccessibilityValue& value) override;
    AccessibilityResult<bool> isAttributeSettable(const AccessibilityElement& element,
                                                  const QString& attribute) override;
    AccessibilityError performAction(const AccessibilityElement& element, const QString& action) override;
    std::unique_ptr<AccessibilityObserver> createObserver(pid_t pid,
                                                          AccessibilityObserver::Callback callback) override;
    bool hasWindowNumbers() const override { return true; }
    AccessibilityResult<std::uint32_t> windowNumber(const AccessibilityElement& element) override;

private:
    AccessibilityX11(std::shared_ptr<X11ConnectionPool> pool,
                     std::shared_ptr<AccessibilityObserverRegistry> registry,
                     std::unique_ptr<X11EventMonitor> monitor);

    AccessibilityResult<AccessibilityValue> applicationAttribute(X11Connection& connection,
                                                                 const AccessibilityElement& element,
                                                                 const QString& attribute);
    AccessibilityResult<AccessibilityValue>
    windowAttribute(X11Connection& connection, const AccessibilityElement& element, const QString& attribute);
    AccessibilityError activate(X11Connection& connection, const AccessibilityElement& element);

    std::shared_ptr<X11ConnectionPool> pool_;
    std::shared_ptr<AccessibilityObserverRegistry> registry_;
    // Outlives the monitor, which posts to it.
    NotificationCenter trust_;
    std::unique_ptr<X11EventMonitor> monitor_;
};

} // namespace pilvo
