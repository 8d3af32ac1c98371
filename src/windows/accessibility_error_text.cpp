/*
 * Turns Accessibility error codes into short phrases that can stand inside a longer sentence, with
 * one shared wording for the unsupported and unimplemented cases.
 */
#include "windows/accessibility_error_text.h"

namespace pilvo {

QString accessibilityErrorText(AccessibilityError error) {
    switch (error) {
    case AccessibilityError::apiDisabled:
        return QStringLiteral("Accessibility access is disabled");
    case AccessibilityError::cannotComplete:
        return QStringLiteral("the application did not respond");
    case AccessibilityError::invalidElement:
        return QStringLiteral("the window has closed");
    case AccessibilityError::attributeUnsupported:
    case AccessibilityError::actionUnsupported:
    case AccessibilityError::notImplemented:
        return QStringLiteral("the application does not support this window action");
    // Codes without a wording of their own, success included, are shown by their integer value.
    default:
        return QStringLiteral("macOS reported Accessibility error ") +
               QString::number(static_cast<int>(error));
    }
}

} // namespace pilvo
