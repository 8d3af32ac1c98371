/*
 * Hands URLs to an opener function and asks the desktop's file manager over D-Bus to show an item.
 * reveal() sends its request and returns; the answer is handled later in the event loop, and both
 * a missing bus and an error answer end in opening the item's folder with the same opener.
 */
#include "platform/linux/desktop_opener.h"

#include "core/logger.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

namespace pilvo {

namespace {

const Logger& logger() {
    static const Logger instance(programSubsystem, QStringLiteral("workspace"));
    return instance;
}

} // namespace

DesktopOpener::DesktopOpener() : DesktopOpener(QDBusConnection::sessionBus(), &QDesktopServices::openUrl) {}

DesktopOpener::DesktopOpener(QDBusConnection bus, OpenURL openURL)
    : bus_(std::move(bus)), openURL_(std::move(openURL)) {}

bool DesktopOpener::open(const QUrl& url) const {
    return openURL_(url);
}

void DesktopOpener::reveal(const QString& path) const {
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    if (!bus_.isConnected()) {
        openURL_(folder);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName, objectPath, serviceName, QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, so both arguments are sent even for a
    // single item.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call));
    // The opener and the folder are captured by copy, as the DesktopOpener may be gone when the
    // answer comes. The watcher has no parent and must delete itself after either outcome.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, folder, openURL = openURL_] {
                         if (watcher->isError()) {
                             logger().info(QStringLiteral("No file manager service (%1); opening the folder")
                                               .arg(watcher->error().message()));
                             openURL(folder);
                         }
                         watcher->deleteLater();
                     });
}

} // namespace pilvo
