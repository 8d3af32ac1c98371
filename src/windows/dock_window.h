#pragma once

#include "platform/accessibility_element.h"

#include <QString>
#include <sys/types.h>

namespace pilvo {

/// Another application's window as window control reports it.
struct DockWindow {
    /// The process id, ":" and the element's identifier; unique per window.
    QString id;
    /// The trimmed title, or the application's name when the window has none.
    QString title;
    pid_t pid = 0;
    AccessibilityElement element;
    QString appName;
    /// Whether the window was minimised when the record was made.
    bool isMinimized = false;

    /// The id of a window element: "pid:identifier". Cool-downs key their windows the same way.
    static QString identifier(const AccessibilityElement& element) {
        return QString::number(element.pid) + QLatin1Char(':') + QString::number(element.identifier);
    }
};

} // namespace pilvo
