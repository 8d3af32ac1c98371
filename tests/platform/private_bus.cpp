/*
 * Runs a dbus-daemon on a socket in a temporary folder and takes the address it prints as the one
 * to connect to. Writing the configuration, starting the daemon and reading its line follow each
 * other in the constructor, and a failure on the way leaves the address empty. Names given to
 * `connect` are kept so that the destructor can close those connections before it stops the
 * daemon.
 */
#include "private_bus.h"

#include <QFile>

namespace pilvo {

namespace {

// Only a failsafe for a broken machine: the daemon prints its address as soon as it listens.
constexpr int startFailsafeMilliseconds = 10000;

QByteArray configuration(const QString& socketPath) {
    return QByteArrayLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:path=") +
           QFile::encodeName(socketPath) +
           QByteArrayLiteral("</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>\n");
}

} // namespace

PrivateBus::PrivateBus() {
    const QString configPath = folder_.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!folder_.isValid() || !config.open(QIODevice::WriteOnly) ||
        config.write(configuration(folder_.filePath(QStringLiteral("socket")))) < 0) {
        return;
    }
    // Closing flushes the buffered text, which the daemon reads from disk as it starts.
    config.close();
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                   QStringLiteral("--config-file=") + configPath});
    // The wait also ends when the daemon fails to start or exits; the empty line read below then
    // gives an empty address.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(startFailsafeMilliseconds)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    for (const QString& name : connections_) {
        QDBusConnection::disconnectFromBus(name);
    }
    daemon_.terminate();
    daemon_.waitForFinished();
}

QDBusConnection PrivateBus::connect(const QString& name) {
    connections_.append(name);
    return QDBusConnection::connectToBus(address_, name);
}

} // namespace pilvo
