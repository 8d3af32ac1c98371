#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>

namespace pilvo {

/// A D-Bus daemon of the test's own that starts no services, so nothing of the machine's buses
/// answers in place of the test's peers. `connect` hands out named connections that close with it.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    /// The bus address, for connections of other processes; empty when no dbus-daemon could be
    /// started (see `busDaemonStarted`).
    const QString& address() const { return address_; }

    /// A new connection under `name`.
    QDBusConnection connect(const QString& name);

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
    QStringList connections_;
};

} // namespace pilvo
