/*
 * Starts Xvfb, splits its screen into two monitors with xrandr and runs openbox on it, each step
 * only if the one before succeeded. The steps are linked by the DISPLAY variable: the server's
 * number goes into it, the programs started later inherit it, and the destructor puts the old
 * value back. Readiness is read from the root window, and a probe window then shows that the
 * manager really takes windows. DISPLAY belongs to the whole process, so objects that overlap have
 * to end in the reverse order of their start.
 */
#include "private_display.h"

#include "platform/linux/x11_connection.h"
#include "platform/linux/x11_desktops.h"
#include "platform/linux/x11_window_snapshot.h"

#include <QStringList>
#include <algorithm>

namespace pilvo {

namespace {

using namespace std::chrono_literals;

// Only a failsafe for a broken machine: the server prints its number as soon as it listens, and
// the window manager announces itself on the root window when it is ready.
constexpr int startFailsafeMilliseconds = 10000;
constexpr auto managerFailsafe = 10s;

constexpr uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;

// The geometry gives pixels/millimetres for each side and then the position, so the right monitor
// becomes 1920/508x1080/286+1920+0. A missing xrandr, a crash and a non-zero exit code all give
// false.
bool setMonitor(const QString& name, const Rect& area, const QString& output) {
    const QString geometry = QStringLiteral("%1/508x%2/286+%3+%4")
                                 .arg(area.width())
                                 .arg(area.height())
                                 .arg(area.minX())
                                 .arg(area.minY());
    QProcess xrandr;
    xrandr.setStandardOutputFile(QProcess::nullDevice());
    xrandr.setStandardErrorFile(QProcess::nullDevice());
    xrandr.start(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), name, geometry, output});
    return xrandr.waitForFinished() && xrandr.exitStatus() == QProcess::NormalExit && xrandr.exitCode() == 0;
}

// How long to wait for the window manager to take the probe window before waking it again.
constexpr auto nudgeInterval = 50ms;

bool managerReady(X11Connection& connection) {
    return X11Root::hasWindowManager(connection) && X11Desktops::current(connection) &&
           X11Desktops::workArea(connection);
}

bool lists(X11Connection& connection, xcb_window_t window) {
    const auto clients = X11Root::clientList(connection);
    return std::find(clients.begin(), clients.end(), window) != clients.end();
}

bool propertyChanged(const xcb_generic_event_t& event) {
    return x11EventType(event) == XCB_PROPERTY_NOTIFY;
}

// A window manager that is still starting can leave a window's map request unread until some
// other event wakes it; a root property change is such an event. Waits until it manages windows.
bool managesWindows(X11Connection& connection, std::chrono::steady_clock::time_point deadline) {
    const xcb_window_t probe = xcb_generate_id(connection.raw());
    xcb_create_window(connection.raw(), XCB_COPY_FROM_PARENT, probe, connection.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(connection.raw(), probe);
    bool managed = false;
    while (!(managed = lists(connection, probe)) && std::chrono::steady_clock::now() < deadline) {
        // Appending zero bytes leaves the property's content as it was, yet the server still
        // reports a property change for it.
        xcb_change_property(connection.raw(), XCB_PROP_MODE_APPEND, connection.root(), XCB_ATOM_CUT_BUFFER0,
                            XCB_ATOM_STRING, 8, 0, nullptr);
        connection.waitForEvent(propertyChanged, std::chrono::steady_clock::now() + nudgeInterval);
    }
    xcb_destroy_window(connection.raw(), probe);
    // The answer is true only once the probe has left the client list again, so that a test does
    // not find it there; a wait past the deadline turns it into false.
    while (managed && lists(connection, probe)) {
        managed = connection.waitForEvent(propertyChanged, deadline);
    }
    return managed;
}

} // namespace

PrivateDisplay::PrivateDisplay() : previousDisplay_(qgetenv("DISPLAY")) {
    running_ = startServer() && setMonitor(QString::fromLatin1(leftName), left, QStringLiteral("screen")) &&
               setMonitor(QString::fromLatin1(rightName), right, QStringLiteral("none")) &&
               startWindowManager();
}

PrivateDisplay::~PrivateDisplay() {
    // The window manager goes first, as it is a client of the server.
    for (QProcess* process : {&windowManager_, &server_}) {
        process->terminate();
        process->waitForFinished();
    }
    qputenv("DISPLAY", previousDisplay_);
}

bool PrivateDisplay::startServer() {
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.setStandardErrorFile(QProcess::nullDevice());
    // `-displayfd 1` lets the server pick a free number and print it on standard output.
    // `-noreset` keeps it from resetting when its last client leaves, as after an xrandr run,
    // which would drop the monitors. The screen is 3840 wide to hold two monitors of 1920.
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("3840x1080x24")});
    while (!server_.canReadLine() && server_.waitForReadyRead(startFailsafeMilliseconds)) {
    }
    const QByteArray number = server_.readLine().trimmed();
    if (number.isEmpty()) {
        return false;
    }
    qputenv("DISPLAY", ":" + number);
    return true;
}

bool PrivateDisplay::startWindowManager() {
    const auto connection = X11Connection::open();
    if (!connection) {
        return false;
    }
    // Selected before the manager starts, so that no property it sets goes unnoticed between a
    // check and the next wait.
    xcb_change_window_attributes(connection->raw(), connection->root(), XCB_CW_EVENT_MASK, &rootEvents);
    windowManager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    windowManager_.setStandardOutputFile(QProcess::nullDevice());
    windowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // One deadline covers both the announcement and the probe window, so the two share the 10
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + managerFailsafe;
    while (!managerReady(*connection)) {
        if (!connection->waitForEvent(propertyChanged, deadline)) {
            return false;
        }
    }
    return managesWindows(*connection, deadline);
}

} // namespace pilvo
