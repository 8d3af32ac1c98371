/*
 * Turns the dock's colour scheme setting into its raw text and back, and settles it against the
 * system's appearance as plain dark or light.
 */
#include "model/dock_appearance.h"

namespace pilvo {

QString rawValue(DockAppearance appearance) {
    switch (appearance) {
    case DockAppearance::light:
        return QStringLiteral("light");
    case DockAppearance::dark:
        return QStringLiteral("dark");
    case DockAppearance::automatic:
        return QStringLiteral("automatic");
    }
    return {};
}

std::optional<DockAppearance> dockAppearanceFromRawValue(const QString& text) {
    for (const DockAppearance appearance : allDockAppearances) {
        if (rawValue(appearance) == text) {
            return appearance;
        }
    }
    return std::nullopt;
}

bool isDark(DockAppearance appearance, std::optional<SystemAppearance> system) {
    switch (appearance) {
    case DockAppearance::light:
        return false;
    case DockAppearance::dark:
        return true;
    case DockAppearance::automatic:
        // An empty `system` never equals `dark`, so the automatic setting draws light while the
        // system's appearance is unknown.
        return system == SystemAppearance::dark;
    }
    return false;
}

} // namespace pilvo
