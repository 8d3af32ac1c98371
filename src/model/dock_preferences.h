#pragma once

#include "model/dock_appearance.h"
#include "platform/user_defaults.h"

#include <functional>

namespace pilvo {

/// Keys of the dock's settings in the program's user defaults.
namespace PreferenceKey {
inline const QString iconSize = QStringLiteral("iconSize");
inline const QString dockWidthFraction = QStringLiteral("dockWidthFraction");
inline const QString magnification = QStringLiteral("magnification");
inline const QString autoHide = QStringLiteral("autoHide");
inline const QString allDisplays = QStringLiteral("allDisplays");
inline const QString replaceSystemDock = QStringLiteral("replaceSystemDock");
inline const QString alwaysEmptyTrashIcon = QStringLiteral("alwaysEmptyTrashIcon");
inline const QString keepWindowsAboveDock = QStringLiteral("keepWindowsAboveDock");
inline const QString liveCalendarIcon = QStringLiteral("liveCalendarIcon");
inline const QString dockAppearance = QStringLiteral("dockAppearance");
inline const QString darkDockAppearance = QStringLiteral("darkDockAppearance");
inline const QString restingIconSize = QStringLiteral("restingIconSize");
} // namespace PreferenceKey

/// The dock's settings with their registered defaults. Readers read the keys straight from
/// `defaults()`; a writer that changes a setting calls `onChange` afterwards.
class DockPreferences {
public:
    /// Registers the defaults in `defaults`, which must outlive this object.
    explicit DockPreferences(UserDefaults& defaults);

    UserDefaults& defaults() const { return defaults_; }

    /// Called after a setting was written; set once at launch.
    std::function<void()> onChange;

    /// "dockAppearance" when it names a case, else the older Boolean key, else automatic.
    DockAppearance dockAppearance() const;

    /// Stores the case, removes the older key, then calls `onChange`.
    void setDockAppearance(DockAppearance appearance);

    /// Stores the fraction clamped to [0, 0.98] (not a number: 0), removes "restingIconSize", then
    /// calls `onChange`, even when the value is unchanged.
    void setDockWidthFraction(double fraction);

    static constexpr double maximumWidthFraction = 0.98;

private:
    void changed() const;

    UserDefaults& defaults_;
};

} // namespace pilvo
