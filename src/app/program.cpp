/*
 * Brings the process up: chooses the Qt platform, creates the application, builds the host
 * services, moves them into the delegate and runs the event loop until exit.
 */
#include "app/program.h"

#include "app/app_delegate.h"
#include "app/host_window_control.h"
#include "platform/linux/host_platform.h"

#include <QApplication>
#include <QTimer>

namespace pilvo {

namespace {

// Without any display the dock still runs, headless, on Qt's offscreen platform.
void chooseOffscreenWithoutDisplay() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

} // namespace

int runDock(int argc, char** argv) {
    // Has to precede the QApplication, which reads QT_QPA_PLATFORM while it is being constructed.
    chooseOffscreenWithoutDisplay();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pilvo"));
    QApplication::setQuitOnLastWindowClosed(false);
    Platform platform = makeHostPlatform();
    WindowControlServices windowControl = hostWindowControl(platform);

    AppDelegate delegate(std::move(platform), std::move(windowControl));
    // Queued, so launching starts only once exec() is processing events.
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
}

} // namespace pilvo
