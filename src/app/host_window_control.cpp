#include "app/host_window_control.h"

#include "core/logger.h"
#include "platform/linux/accessibility_x11.h"
#include "platform/platform.h"
#include "windows/window_control_services.h"

#include <QDesktopServices>
#include <QUrl>

namespace pilvo {

void installHostWindowControl() {
    Platform& platform = Platform::current();
    WindowControlServices services;
    const std::shared_ptr<AccessibilityX11> accessibility = AccessibilityX11::create();
    services.accessibility = accessibility;
    services.windowServer = accessibility ? accessibility->windowServer() : nullptr;
    services.workspace = platform.workspace;
    services.processIdentifier = platform.process->processIdentifier();
    services.logSubsystem = platform.process->mainBundleIdentifier().value_or(programSubsystem);
    services.openURL = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    WindowControlServices::install(std::move(services));
}

} // namespace pilvo
