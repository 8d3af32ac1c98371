#pragma once

#include <QDBusConnection>
#include <QString>
#include <QUrl>
#include <functional>

namespace pilvo {

/// Opens files, folders and web addresses with the desktop's opener, and shows items in the
/// desktop's file manager: through its org.freedesktop.FileManager1 service on the session bus,
/// or, when no such service answers, by opening the item's folder.
class DesktopOpener {
public:
    using OpenURL = std::function<bool(const QUrl&)>;

    /// The session bus and the toolkit's opener (xdg-open on this desktop).
    DesktopOpener();
    DesktopOpener(QDBusConnection bus, OpenURL openURL);

    /// False when the opener could not be started.
    bool open(const QUrl& url) const;

    /// Shows the file manager with the item at `path` selected; the answer comes later.
    void reveal(const QString& path) const;

    static inline const QString serviceName = QStringLiteral("org.freedesktop.FileManager1");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/FileManager1");

private:
    QDBusConnection bus_;
    OpenURL openURL_;
};

} // namespace pilvo
