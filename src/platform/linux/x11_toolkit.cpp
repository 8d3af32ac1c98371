/*
 * Compares the name of Qt's running platform plugin with `xcb`.
 */
#include "platform/linux/x11_toolkit.h"

#include <QGuiApplication>

namespace pilvo {

bool toolkitUsesX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace pilvo
