#pragma once

#include "platform/appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariant>

namespace pilvo {

/// The appearance from the desktop portal's settings: "color-scheme" (1 dark, 2 light, 0 no
/// preference) and GNOME's "enable-animations" (false asks for reduced motion). The answers are
/// read once and kept current by the portal's SettingChanged signal. Without a portal answer the
/// appearance follows the application palette's window colour and motion is not reduced.
class LinuxAppearance final : public QObject, public AppearanceService {
    Q_OBJECT

public:
    /// The portal on the session bus.
    LinuxAppearance();

    /// The portal on `bus`; a bus that is not connected leaves the palette and no reduced motion.
    explicit LinuxAppearance(const QDBusConnection& bus);

    std::optional<SystemAppearance> effectiveAppearance() const override;
    bool reduceMotion() const override;

    static inline const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
    static inline const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
    static inline const QString colorSchemeKey = QStringLiteral("color-scheme");
    static inline const QString interfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
    static inline const QString animationsKey = QStringLiteral("enable-animations");

private Q_SLOTS:
    void settingChanged(const QDBusMessage& change);

private:
    std::optional<QVariant> read(const QString& nameSpace, const QString& key);
    void store(const QString& nameSpace, const QString& key, const QVariant& value);

    QDBusConnection bus_;
    bool portalResponds_ = true;
    std::optional<uint> colorScheme_;
    std::optional<bool> animationsEnabled_;
};

} // namespace pilvo
