#pragma once

#include <QUrl>

namespace pilvo {

class AlertService;
class DockPreferences;
class DockView;
class LoginItemService;

/// What the settings window reaches in the application that owns it. The application delegate
/// implements it and outlives the window. Main thread only.
class SettingsHost {
public:
    virtual ~SettingsHost() = default;

    /// The dock's settings.
    virtual DockPreferences& preferences() = 0;

    /// The first dock's view, which bounds the width slider; null while there is no dock.
    virtual DockView* sizingDockView() = 0;

    /// True while this run keeps the system Dock hidden.
    virtual bool isSystemDockHidden() const = 0;
    /// Gives the system Dock back, or hides it; both throw `Error` on failure.
    virtual void restoreSystemDock() = 0;
    virtual void hideSystemDock() = 0;

    /// Starting at login; null where the machine offers no way to.
    virtual LoginItemService* loginItem() = 0;

    /// Whether other applications' windows may be controlled, and asking the user for that.
    virtual bool hasWindowControlAccess() const = 0;
    virtual void requestWindowControlAccess() = 0;

    /// Opens an address with the desktop; the result is not reported.
    virtual void openAddress(const QUrl& url) = 0;

    /// Opens the maker's support page.
    virtual void showSupportPage() = 0;

    /// Shows errors to the user; null where there is no way to.
    virtual AlertService* alerts() = 0;
};

} // namespace pilvo
