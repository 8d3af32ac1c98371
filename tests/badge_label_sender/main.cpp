// Publishes one badge label on the bus whose address is the only argument, then stays connected
// until its standard input closes: the other application of the badge-label tests.
#include "platform/linux/badge_label_source_dbus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <cstdio>
#include <iostream>
#include <limits>

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: pilvo_badge_label_sender BUS-ADDRESS\n", stderr);
        return 2;
    }
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), QStringLiteral("sender"));
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/example/launcherentry"),
                                                     pilvo::BadgeLabelSourceDBus::interfaceName,
                                                     pilvo::BadgeLabelSourceDBus::updateMember);
    signal << QStringLiteral("application://mail.desktop")
           << QVariantMap{{QStringLiteral("count"), qlonglong(42)}, {QStringLiteral("count-visible"), true}};
    if (!bus.isConnected() || !bus.send(signal)) {
        std::fputs("pilvo_badge_label_sender: could not send on the bus\n", stderr);
        return 1;
    }
    std::cin.ignore(std::numeric_limits<std::streamsize>::max());
    return 0;
}
