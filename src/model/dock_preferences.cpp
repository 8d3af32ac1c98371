/*
 * Registers the defaults of the dock's settings and handles the two settings that also have an
 * older key. A setter writes the new key, removes the older one and then calls changed(), so a
 * listener that reads the settings finds both steps done. The appearance getter falls back to the
 * older key as long as no valid new value is stored.
 */
#include "model/dock_preferences.h"

#include <cmath>

namespace pilvo {

DockPreferences::DockPreferences(UserDefaults& defaults) : defaults_(defaults) {
    // The appearance keys get no default here, because dockAppearance() goes by whether a value is
    // present.
    defaults_.registerDefaults({
        {PreferenceKey::iconSize, 58.0},
        {PreferenceKey::dockWidthFraction, 0.86},
        {PreferenceKey::magnification, 1.65},
        {PreferenceKey::autoHide, false},
        {PreferenceKey::allDisplays, true},
        {PreferenceKey::replaceSystemDock, true},
        {PreferenceKey::alwaysEmptyTrashIcon, false},
        {PreferenceKey::keepWindowsAboveDock, true},
    });
}

DockAppearance DockPreferences::dockAppearance() const {
    if (const auto text = defaults_.stringValue(PreferenceKey::dockAppearance)) {
        if (const auto appearance = dockAppearanceFromRawValue(*text)) {
            return *appearance;
        }
    }
    if (defaults_.object(PreferenceKey::darkDockAppearance)) {
        return defaults_.boolValue(PreferenceKey::darkDockAppearance) ? DockAppearance::dark
                                                                      : DockAppearance::light;
    }
    return DockAppearance::automatic;
}

void DockPreferences::setDockAppearance(DockAppearance appearance) {
    defaults_.setValue(PreferenceKey::dockAppearance, rawValue(appearance));
    defaults_.removeValue(PreferenceKey::darkDockAppearance);
    changed();
}

void DockPreferences::setDockWidthFraction(double fraction) {
    // Not a number is handled first because std::clamp would return it unchanged. Otherwise 1.2
    // becomes 0.98 and -0.5 becomes 0.
    const double clamped = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, maximumWidthFraction);
    defaults_.setValue(PreferenceKey::dockWidthFraction, clamped);
    defaults_.removeValue(PreferenceKey::restingIconSize);
    changed();
}

void DockPreferences::changed() const {
    if (onChange) {
        onChange();
    }
}

} // namespace pilvo
