#pragma once

#include "core/notification_center.h"
#include "platform/accessibility_element.h"
#include "platform/accessibility_observer.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace pilvo {

/// Other applications' windows through the Accessibility interface: attribute reads and writes,
/// settable checks, actions, observers and the trust check. Calls may come from any thread; each
/// call on an element waits at most the element's messaging time-out for the application.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    /// True when this process may control other applications' windows.
    virtual bool isProcessTrusted() = 0;

    /// Lets the system ask the user for trust when the process lacks it; answers the trust state.
    virtual bool requestTrust() = 0;

    /// Where `trustDidChange` is posted, on the main thread, whenever `isProcessTrusted` answers
    /// otherwise; null where the host cannot tell, and callers ask again from time to time.
    virtual NotificationCenter* trustNotifications() { return nullptr; }
    static inline const QString trustDidChange = QStringLiteral("AccessibilityTrustDidChange");

    virtual AccessibilityResult<AccessibilityValue> copyAttributeValue(const AccessibilityElement& element,
                                                                       const QString& attribute) = 0;

    virtual AccessibilityError setAttributeValue(const AccessibilityElement& element,
                                                 const QString& attribute,
                                                 const AccessibilityValue& value) = 0;

    virtual AccessibilityResult<bool> isAttributeSettable(const AccessibilityElement& element,
                                                          const QString& attribute) = 0;

    virtual AccessibilityError performAction(const AccessibilityElement& element, const QString& action) = 0;

    /// An observer of the application `pid` whose notifications run `callback` on the main
    /// thread; null when none can be made.
    virtual std::unique_ptr<AccessibilityObserver>
    createObserver(pid_t pid, AccessibilityObserver::Callback callback) = 0;

    /// True when `windowNumber` can answer; an optional feature of the host.
    virtual bool hasWindowNumbers() const { return false; }

    /// The window server's number of a window element (the `number` of its `WindowServerRow`).
    virtual AccessibilityResult<std::uint32_t> windowNumber(const AccessibilityElement&) {
        return AccessibilityResult<std::uint32_t>::failed(AccessibilityError::notImplemented);
    }
};

} // namespace pilvo
