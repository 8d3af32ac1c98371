/*
 * Works out dark or light and reduced motion from the desktop portal, with the palette as
 * fallback. The constructor subscribes to changes and then reads both settings with blocking
 * calls; these answers and later signals pass through `store`, which fills two optional members.
 * The getters derive their result from those members on each call, and listeners are notified only
 * when a derived result differs.
 */
#include "platform/linux/appearance_linux.h"

#include "core/logger.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMetaType>
#include <QPalette>

namespace pilvo {

namespace {

// A portal that does not answer within this time is taken as absent, so that start-up goes on.
constexpr int portalTimeoutMilliseconds = 500;

// Window colours darker than this lightness (0 to 255) make a dark palette.
constexpr int darkLightnessLimit = 128;

constexpr uint darkScheme = 1;
constexpr uint lightScheme = 2;

// An unknown method makes `read` try the older call; the other two errors mark the portal as
// silent.
const QString unknownMethodError = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
const QString noReplyError = QStringLiteral("org.freedesktop.DBus.Error.NoReply");
const QString timeoutError = QStringLiteral("org.freedesktop.DBus.Error.Timeout");

const Logger& logger() {
    static const Logger instance(programSubsystem, QStringLiteral("appearance"));
    return instance;
}

// The portal's older Read wraps the value in one more variant than ReadOne; take off every layer.
QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    return value;
}

} // namespace

LinuxAppearance::LinuxAppearance() : LinuxAppearance(QDBusConnection::sessionBus()) {}

LinuxAppearance::LinuxAppearance(const QDBusConnection& bus) : bus_(bus) {
    if (!bus_.isConnected()) {
        logger().info(QStringLiteral("No session bus; the appearance follows the palette"));
        return;
    }
    // The slot takes the whole message: it sees the arguments as sent, whatever their types.
    if (!bus_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                      SLOT(settingChanged(QDBusMessage)))) {
        logger().info(QStringLiteral("Cannot follow the desktop portal's setting changes"));
    }
    // Done after the subscription, so a change made between the two steps still arrives as a
    // signal. A setting that cannot be read stays empty.
    for (const auto& [nameSpace, key] :
         {std::pair{appearanceNamespace, colorSchemeKey}, std::pair{interfaceNamespace, animationsKey}}) {
        if (const auto value = read(nameSpace, key)) {
            store(nameSpace, key, *value);
        }
    }
}

// An explicit portal choice wins. With 0, another number or no answer the palette decides: a
// window colour of lightness 40 is dark, one of exactly 128 is light. Without an application
// object there is no palette to ask.
std::optional<SystemAppearance> LinuxAppearance::effectiveAppearance() const {
    if (colorScheme_ == darkScheme) {
        return SystemAppearance::dark;
    }
    if (colorScheme_ == lightScheme) {
        return SystemAppearance::light;
    }
    if (qGuiApp == nullptr) {
        return std::nullopt;
    }
    const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < darkLightnessLimit;
    return dark ? SystemAppearance::dark : SystemAppearance::light;
}

bool LinuxAppearance::reduceMotion() const {
    // An empty optional does not equal false, so motion is reduced only after an explicit false.
    return animationsEnabled_ == false;
}

void LinuxAppearance::settingChanged(const QDBusMessage& change) {
    const QList<QVariant> arguments = change.arguments();
    if (arguments.size() != 3) {
        return;
    }
    // Taken before the store to compare results, not raw settings: going from 0 to 2 over a light
    // palette changes nothing, so nobody is notified.
    const std::optional<SystemAppearance> appearance = effectiveAppearance();
    const bool reduce = reduceMotion();
    store(arguments[0].toString(), arguments[1].toString(), unwrapped(arguments[2]));
    if (effectiveAppearance() != appearance || reduceMotion() != reduce) {
        notifyChanged();
    }
}

std::optional<QVariant> LinuxAppearance::read(const QString& nameSpace, const QString& key) {
    // The second method is tried only when the portal does not know the first; other failures end
    // the read at once.
    for (const QString& method : {QStringLiteral("ReadOne"), QStringLiteral("Read")}) {
        if (!portalResponds_) {
            return std::nullopt;
        }
        QDBusMessage call =
            QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
        call << nameSpace << key;
        const QDBusMessage reply = bus_.call(call, QDBus::Block, portalTimeoutMilliseconds);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            return unwrapped(reply.arguments().constFirst());
        }
        if (reply.errorName() == noReplyError || reply.errorName() == timeoutError) {
            logger().info(
                QStringLiteral("The desktop portal does not answer; the appearance follows the palette"));
            // Stays false for the life of the object, so a silent portal costs the constructor one
            // 500 ms wait instead of one for each setting.
            portalResponds_ = false;
        }
        if (reply.errorName() != unknownMethodError) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// A value of an unexpected type, or for another key, is ignored and the earlier value stays. The
// colour scheme is accepted signed or unsigned.
void LinuxAppearance::store(const QString& nameSpace, const QString& key, const QVariant& value) {
    const int type = value.typeId();
    if (nameSpace == appearanceNamespace && key == colorSchemeKey &&
        (type == QMetaType::UInt || type == QMetaType::Int)) {
        colorScheme_ = value.toUInt();
    } else if (nameSpace == interfaceNamespace && key == animationsKey && type == QMetaType::Bool) {
        animationsEnabled_ = value.toBool();
    }
}

} // namespace pilvo
