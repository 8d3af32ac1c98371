#pragma once

#include "platform/accessibility_element.h"

#include <QString>

namespace pilvo {

/// The program's wording of an Accessibility error, without a closing period.
QString accessibilityErrorText(AccessibilityError error);

} // namespace pilvo
