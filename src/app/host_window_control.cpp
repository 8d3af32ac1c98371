/*
 * Fills the window-control services from the platform's objects and an X11 accessibility object.
 */
#include "app/host_window_control.h"

#include "core/logger.h"
#include "platform/linux/accessibility_x11.h"

#include <QDesktopServices>
#include <QUrl>

namespace pilvo {

WindowControlServices hostWindowControl(const Platform& platform) {
    WindowControlServices services;
    const std::shared_ptr<AccessibilityX11> accessibility = AccessibilityX11::create();
    services.accessibility = accessibility;
    // Without accessibility both this and the field above are null; the remaining services are
    // filled in all the same.
    services.windowServer = accessibility ? accessibility->windowServer() : nullptr;
    services.workspace = platform.workspace;
    services.spaces = platform.fullScreenSpaces;
    // The process service is used unchecked, so the platform must have one.
    services.processIdentifier = platform.process->processIdentifier();
    services.logSubsystem = platform.process->mainBundleIdentifier().value_or(programSubsystem);
    services.openURL = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    return services;
}

} // namespace pilvo
