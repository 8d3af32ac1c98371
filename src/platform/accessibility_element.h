#pragma once

#include "core/geometry.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <type_traits>
#include <variant>
#include <vector>

namespace pilvo {

/// Results of Accessibility calls. The numbers are the platform's own, so that texts and checks
/// keyed on them stay exact.
enum class AccessibilityError : int {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidElement = -25202,
    invalidObserver = -25203,
    cannotComplete = -25204,
    attributeUnsupported = -25205,
    actionUnsupported = -25206,
    notificationUnsupported = -25207,
    notImplemented = -25208,
    notificationAlreadyRegistered = -25209,
    notificationNotRegistered = -25210,
    apiDisabled = -25211,
    noValue = -25212,
};

/// An application or one of its windows as the Accessibility service sees it. A plain value:
/// it may be copied to and used on any thread.
struct AccessibilityElement {
    pid_t pid = 0;
    /// 0 for the application itself; for a window, a number unique among the host's live windows
    /// (the X window id on X11), so it also serves as the element's identity.
    std::uint64_t identifier = 0;
    /// Seconds a call on this element may wait for the application or window manager; 0 is the
    /// host's default. Not part of the element's identity.
    float messagingTimeout = 0;

    static AccessibilityElement application(pid_t pid) { return {pid, 0, 0}; }
    static AccessibilityElement window(pid_t pid, std::uint64_t identifier) { return {pid, identifier, 0}; }

    bool isApplication() const { return identifier == 0; }

    /// Gives later calls on this element at most `seconds` to complete.
    void setMessagingTimeout(float seconds) { messagingTimeout = seconds; }

    friend bool operator==(const AccessibilityElement& a, const AccessibilityElement& b) {
        return a.pid == b.pid && a.identifier == b.identifier;
    }
};

/// An attribute's value: Boolean, text, point, size or a list of elements.
using AccessibilityValue = std::variant<bool, QString, Point, Size, std::vector<AccessibilityElement>>;

/// The value of a call that answers one, or the error that kept it from answering.
template <class T> struct AccessibilityResult {
    AccessibilityError error = AccessibilityError::success;
    std::optional<T> value;

    static AccessibilityResult failed(AccessibilityError error) { return {error, std::nullopt}; }
    static AccessibilityResult of(T value) { return {AccessibilityError::success, std::move(value)}; }

    bool ok() const { return error == AccessibilityError::success && value.has_value(); }

    /// The value when the call succeeded and it holds a `V`; none otherwise.
    template <class V> std::optional<V> as() const {
        if (!ok()) {
            return std::nullopt;
        }
        if constexpr (std::is_same_v<T, V>) {
            return value;
        } else {
            if (const V* held = std::get_if<V>(&*value)) {
                return *held;
            }
            return std::nullopt;
        }
    }
};

/// Attribute, action and notification names the program uses.
namespace AccessibilityName {
inline const QString windows = QStringLiteral("AXWindows");
inline const QString role = QStringLiteral("AXRole");
inline const QString subrole = QStringLiteral("AXSubrole");
inline const QString title = QStringLiteral("AXTitle");
inline const QString minimized = QStringLiteral("AXMinimized");
inline const QString modal = QStringLiteral("AXModal");
inline const QString fullScreen = QStringLiteral("AXFullScreen");
inline const QString main = QStringLiteral("AXMain");
inline const QString position = QStringLiteral("AXPosition");
inline const QString size = QStringLiteral("AXSize");
inline const QString raise = QStringLiteral("AXRaise");

inline const QString roleApplication = QStringLiteral("AXApplication");
inline const QString roleWindow = QStringLiteral("AXWindow");
inline const QString subroleStandardWindow = QStringLiteral("AXStandardWindow");
inline const QString subroleDialog = QStringLiteral("AXDialog");
inline const QString subroleFloatingWindow = QStringLiteral("AXFloatingWindow");

inline const QString windowCreated = QStringLiteral("AXWindowCreated");
inline const QString focusedWindowChanged = QStringLiteral("AXFocusedWindowChanged");
inline const QString moved = QStringLiteral("AXMoved");
inline const QString resized = QStringLiteral("AXResized");
inline const QString windowDeminiaturized = QStringLiteral("AXWindowDeminiaturized");
inline const QString elementDestroyed = QStringLiteral("AXUIElementDestroyed");
} // namespace AccessibilityName

} // namespace pilvo
