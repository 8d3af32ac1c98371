#pragma once

#include "app/coalesced_call.h"
#include "app/dock_hot_key.h"
#include "app/menu_tracking.h"
#include "app/program_menu.h"
#include "app/settings_host.h"
#include "app/software_updater.h"
#include "app/status_item.h"
#include "app/termination_signals.h"
#include "core/aligned_timer.h"
#include "core/error.h"
#include "core/logger.h"
#include "core/notification_center.h"
#include "core/work_queue.h"
#include "dock/dock_frame_loop.h"
#include "dock/dock_full_screen_state.h"
#include "dock/dock_host.h"
#include "dock/dock_window_controller.h"
#include "model/dock_appearance.h"
#include "model/dock_model.h"
#include "model/dock_preferences.h"
#include "model/folder_access_store.h"
#include "model/trash_state_monitor.h"
#include "platform/platform.h"
#include "platform/user_defaults.h"
#include "stacks/preview/quick_look_panel.h"
#include "stacks/stack_artwork.h"
#include "stacks/stack_preferences.h"
#include "stacks/stack_thumbnail_cache.h"
#include "system_dock/system_dock_integration.h"
#include "windows/dock_window.h"
#include "windows/dock_window_avoidance.h"
#include "windows/window_control_services.h"
#include "windows/window_manager.h"

#include <QObject>
#include <QSet>
#include <memory>
#include <vector>

namespace pilvo {

class SettingsController;

/// Owns the program's long-lived objects for the whole run, wires them together when launching
/// has finished, and puts things back in order on termination. Main thread only.
class AppDelegate : public QObject, public DockHost, public SettingsHost {
    Q_OBJECT
public:
    /// Runs before the event loop: starts reading the termination signals, creates the program's
    /// preferences and folder store, the model, the system Dock integration (which repairs what a
    /// crashed run left behind) and window control on the services handed in, and caches the
    /// settings the preference handler compares against.
    AppDelegate(Platform platform, WindowControlServices windowControl);
    ~AppDelegate() override;

    /// The launch sequence; quits at once when an earlier instance of the program runs, and stops
    /// where it is when a termination signal came meanwhile.
    void applicationDidFinishLaunching();

    /// The termination sequence, reached from every quit.
    void applicationWillTerminate();

    DockModel& model() override { return *model_; }

    /// Other applications' minimised windows, as the last scan found them.
    const std::vector<DockWindow>& minimized() const override { return minimized_; }

    bool isMenuTracking() const override { return menuTracking_.isTracking(); }
    DockFullScreenState& fullScreenState() override { return fullScreenState_; }
    DockPreferences& preferences() override { return preferences_; }
    DockFrameLoop& frameLoop() override { return frameLoop_; }
    WindowManager& windowManager() override { return windowManager_; }
    FolderAccessStore& folderAccess() override { return folderAccess_; }
    Workspace& workspace() override { return *platform_.workspace; }
    const AppearanceService& appearance() override { return *platform_.appearance; }
    PanelWindows* panelWindows() override { return platform_.panelWindows.get(); }
    std::unique_ptr<StackController> makeStack(const QString& url) override;

    /// Hands the window-avoidance controller the bands of the docks' screens and whether to keep
    /// them clear.
    void updateWindowAvoidance() override;

    /// The first dock's width: that dock derives the resting icon size first.
    std::optional<double> referenceDockWidth() override;

    /// Closes every dock and builds a normal panel and a full-screen overlay for each screen that
    /// shows the dock ("allDisplays": every screen, else the first).
    void rebuildDocks();

    /// Gives the keyboard to the dock under the pointer (the full-screen overlay when its screen
    /// shows a full-screen space), else to the first dock, for keyboard navigation.
    void focusDock();

    /// The program's menu: the status item's, and the dock's on its empty space and divider.
    std::unique_ptr<QMenu> makeMenu() override;

    /// The application menu ("Pilvo Settings…", updates, support page, "Quit Pilvo"), whose
    /// shortcuts are live on the windows whose menu bar holds it. Made at launch.
    QMenu* mainMenu() const { return mainMenu_.get(); }

    /// Opens the maker's support page in the browser; an alert says where it is when it cannot.
    void showSupportPage() override;

    /// Runs the open panel and pins what the user chose, in order.
    void addItems();

    /// The tray icon; none before launch, or when it was quit at once.
    StatusItem* statusItem() const { return statusItem_.get(); }

    /// Opens the settings window, made on first use and rebuilt from the current settings on every
    /// opening, and brings it to the front.
    void showSettings();

    /// The settings window; null before the first `showSettings()`.
    SettingsController* settings() const { return settings_.get(); }

    // What the settings window reaches (app_delegate_settings.cpp).
    DockView* sizingDockView() override;
    bool isSystemDockHidden() const override;
    void restoreSystemDock() override;
    void hideSystemDock() override;
    LoginItemService* loginItem() override;
    bool hasWindowControlAccess() const override;
    void requestWindowControlAccess() override;
    void openAddress(const QUrl& url) override;
    AlertService* alerts() override;

    /// Two per screen, the normal panel first.
    const std::vector<std::unique_ptr<DockWindowController>>& docks() const { return docks_; }

    /// The readiness line logged at the end of the launch sequence.
    QString readyLine() const;

    StackPreferences& stackPreferences() { return *stackPreferences_; }
    StackArtwork& stackArtwork() { return *stackArtwork_; }
    StackThumbnailCache& thumbnailCache() { return *thumbnailCache_; }

private:
    void replaceSystemDock();
    void reportFailedRecovery();
    static void showErrorAlert(const Error& error);
    void preferencesChanged();
    void systemAppearanceChanged();
    void screenParametersChanged();
    void integrationError(const Notification& notification);
    std::unique_ptr<TerminationSignals> makeTerminationSignals();
    void terminationSignalReceived();
    bool isTerminating() const;
    static constexpr int windowScanIntervalMilliseconds = 2000;
    void scanWindows();
    void minimizedWindowsFound(std::vector<DockWindow> windows);
    void reloadDockViews();
    /// Lays every dock out again and redraws it.
    void relayOutDocks();
    void reserveDockBands(const std::vector<ScreenInfo>& screens, bool enabled);
    static constexpr std::chrono::milliseconds frameInterval{1000 / 60};
    void registerHotKey();
    // Menus (app_delegate_menus.cpp).
    /// The application menu and the status item.
    void installMenus();
    ProgramMenu::Actions menuActions();

    /// The settings window's sizing controls follow the docks and the settings.
    void updateSettingsSizing();
    /// The settings window is rebuilt (after a change of the window-control permission).
    void refreshSettings();
    DockModel::Dependencies modelDependencies();
    void installStackCallbacks();
    void stackArtworkChanged();
    /// Starts the artwork of every folder in the dock that it has not started before.
    void primeStackArtwork();

    Logger logger_;
    // Before anything that can block, so that a signal is never left unread.
    std::unique_ptr<TerminationSignals> signalSources_;
    bool terminationRequested_ = false;
    Platform platform_;
    SoftwareUpdater updater_;
    UserDefaults defaults_;
    DockPreferences preferences_;
    FolderAccessStore folderAccess_;
    // The stacks' stores come before the model, which draws folder tiles from the artwork.
    std::unique_ptr<StackPreferences> stackPreferences_;
    std::unique_ptr<StackThumbnailCache> thumbnailCache_;
    std::unique_ptr<StackArtwork> stackArtwork_;
    /// Reads the folders of open stacks.
    std::unique_ptr<WorkQueue> stackReads_ =
        WorkQueue::serial(QStringLiteral("com.quorvalen.Pilvo.stack-read"));
    /// The stacks' preview window, made when the first stack opens; outlives the docks' stacks.
    std::unique_ptr<QuickLookPanel> quickLook_;
    QSet<QString> knownStackFolders_;
    // Before the model, whose first refresh reads the Trash state.
    std::unique_ptr<TrashStateMonitor> trashState_;
    std::unique_ptr<DockModel> model_;
    SystemDockIntegration integration_;
    std::unique_ptr<DockWindowAvoidance> windowAvoidance_;
    WindowManager windowManager_;
    AlignedTimer windowTimer_{[this] { scanWindows(); }};
    std::vector<DockWindow> minimized_;
    DockFullScreenState fullScreenState_;
    DockFrameLoop frameLoop_;
    // After the frame loop: docks leave it when they close.
    std::vector<std::unique_ptr<DockWindowController>> docks_;
    MenuTracking menuTracking_;
    std::unique_ptr<QMenu> mainMenu_;
    std::unique_ptr<StatusItem> statusItem_;
    // A divider drag changes the preferences on every pointer event; other applications' windows
    // move at most once a frame.
    CoalescedCall windowAvoidanceUpdate_{frameInterval, [this] { updateWindowAvoidance(); }};
    // Made on first use; goes before the docks it reads.
    std::unique_ptr<SettingsController> settings_;
    std::optional<DockHotKey> hotKey_;
    bool showsAllDisplays_ = true;
    // Every screen as it was when the docks were last built.
    std::vector<ScreenInfo> dockScreens_;
    std::vector<NotificationCenter::Observation> observations_;
    bool alwaysEmptyTrashIcon_ = false;
    DockAppearance dockAppearance_ = DockAppearance::automatic;
    bool liveCalendarIcon_ = false;
    bool terminated_ = false;
};

} // namespace pilvo
