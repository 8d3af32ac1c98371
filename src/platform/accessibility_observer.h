#pragma once

#include "platform/accessibility_element.h"

#include <QString>
#include <functional>

namespace pilvo {

/// Notifications of one application's elements, delivered on the main thread. Destroying the
/// observer stops delivery; a callback already running keeps its own copy of the closure, so the
/// closure's captures stay valid until it returns.
class AccessibilityObserver {
public:
    using Callback = std::function<void(const AccessibilityElement& element, const QString& notification)>;

    virtual ~AccessibilityObserver() = default;

    /// Delivers `notification` of `element` (the application or one of its windows) from now on.
    /// Registering the same pair twice answers `notificationAlreadyRegistered`.
    virtual AccessibilityError addNotification(const AccessibilityElement& element,
                                               const QString& notification) = 0;
};

} // namespace pilvo
