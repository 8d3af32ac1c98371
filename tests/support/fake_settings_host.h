#pragma once

#include "app/settings_host.h"
#include "core/error.h"
#include "support/fake_alerts.h"
#include "support/fake_login_item.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace pilvo {

/// The application side of the settings window, scripted: a system Dock switch that can fail, a
/// login item, the window-control permission, and what was opened.
class FakeSettingsHost final : public SettingsHost {
public:
    /// Settings in `preferences`; the sizing dock is what `dockView` answers (null: no docks).
    FakeSettingsHost(DockPreferences& preferences, std::function<DockView*()> dockView)
        : preferences_(preferences), dockView_(std::move(dockView)) {}

    DockPreferences& preferences() override { return preferences_; }
    DockView* sizingDockView() override { return dockView_(); }
    bool isSystemDockHidden() const override { return systemDockHidden; }
    void restoreSystemDock() override { switchSystemDock(false); }
    void hideSystemDock() override { switchSystemDock(true); }
    LoginItemService* loginItem() override { return &login; }
    bool hasWindowControlAccess() const override { return trusted; }
    void requestWindowControlAccess() override { ++accessRequests; }
    void openAddress(const QUrl& url) override { opened.append(url.toString()); }
    void showSupportPage() override { ++supportPages; }
    AlertService* alerts() override { return &shownAlerts; }

    bool systemDockHidden = true;
    /// The text of the error every switch of the system Dock throws; none: switches work.
    std::optional<QString> systemDockFailure;
    int systemDockSwitches = 0;
    FakeLoginItem login;
    bool trusted = false;
    int accessRequests = 0;
    QStringList opened;
    int supportPages = 0;
    FakeAlerts shownAlerts;

private:
    void switchSystemDock(bool hidden) {
        if (systemDockFailure) {
            throw Error(*systemDockFailure);
        }
        ++systemDockSwitches;
        systemDockHidden = hidden;
    }

    DockPreferences& preferences_;
    std::function<DockView*()> dockView_;
};

} // namespace pilvo
