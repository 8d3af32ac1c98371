#pragma once

#include "core/logger.h"
#include "dock/dock_frame_loop.h"
#include "dock/dock_full_screen_state.h"
#include "dock/dock_host.h"
#include "dock/dock_view.h"
#include "dock/dock_window_controller.h"
#include "model/dock_model.h"
#include "model/dock_preferences.h"
#include "model/folder_access_store.h"
#include "model/pin.h"
#include "support/fake_alerts.h"
#include "support/fake_appearance.h"
#include "support/fake_clock.h"
#include "support/fake_full_screen_spaces.h"
#include "support/fake_panel_windows.h"
#include "support/fake_pointer.h"
#include "support/fake_preference_service.h"
#include "support/fake_process_info.h"
#include "support/fake_screens.h"
#include "support/fake_workspace.h"
#include "support/simulated_accessibility.h"
#include "support/simulated_accessibility_workspace.h"
#include "windows/window_manager.h"

#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace pilvo {

/// A minimised window of the application `pid`.
inline DockWindow minimisedWindow(pid_t pid, const QString& id, const QString& title) {
    DockWindow window;
    window.id = id;
    window.title = title;
    window.pid = pid;
    window.isMinimized = true;
    return window;
}

/// The application side of the dock, as tests and benchmarks script it.
class TestDockHost final : public DockHost {
public:
    /// The platform services the dock reaches through its host; the workspace and appearance must be
    /// set.
    struct Services {
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<AppearanceService> appearance;
        std::shared_ptr<FullScreenSpaces> spaces;
        std::shared_ptr<PointerService> pointer;
        std::shared_ptr<PanelWindows> panels;
    };

    TestDockHost(DockModel& model, DockPreferences& preferences, Services services, const Clock& clock,
                 WindowManager& windowManager, FolderAccessStore& folderAccess)
        : model_(model), preferences_(preferences), services_(std::move(services)),
          fullScreenState_(services_.spaces, clock), frameLoop_(services_.pointer, clock),
          windowManager_(windowManager), folderAccess_(folderAccess) {}

    DockModel& model() override { return model_; }
    const std::vector<DockWindow>& minimized() const override { return windows; }
    bool isMenuTracking() const override { return menuTracking; }
    DockFullScreenState& fullScreenState() override { return fullScreenState_; }
    void updateWindowAvoidance() override { ++avoidanceUpdates; }
    DockPreferences& preferences() override { return preferences_; }
    DockFrameLoop& frameLoop() override { return frameLoop_; }
    WindowManager& windowManager() override { return windowManager_; }
    FolderAccessStore& folderAccess() override { return folderAccess_; }
    Workspace& workspace() override { return *services_.workspace; }
    const AppearanceService& appearance() override { return *services_.appearance; }
    PanelWindows* panelWindows() override { return services_.panels.get(); }
    std::unique_ptr<StackController> makeStack(const QString& url) override {
        return stacks ? stacks(url) : nullptr;
    }
    /// A menu titled "Pilvo" with one item, "Settings…".
    std::unique_ptr<QMenu> makeMenu() override {
        ++menusMade;
        auto menu = std::make_unique<QMenu>(QStringLiteral("Pilvo"));
        menu->addAction(QStringLiteral("Settings…"));
        return menu;
    }

    std::optional<double> referenceDockWidth() override { return referenceWidth; }

    std::vector<DockWindow> windows;
    /// The width of the view that derives the resting icon size first; none: each view's own.
    std::optional<double> referenceWidth;
    /// Makes the stack pop-ups of folder tiles; unset, folder tiles open none.
    std::function<std::unique_ptr<StackController>(const QString& url)> stacks;
    bool menuTracking = false;
    int avoidanceUpdates = 0;
    int menusMade = 0;

private:
    DockModel& model_;
    DockPreferences& preferences_;
    Services services_;
    DockFullScreenState fullScreenState_;
    DockFrameLoop frameLoop_;
    WindowManager& windowManager_;
    FolderAccessStore& folderAccess_;
};

/// A real dock model on fake platform services handed to it and its host, with docks on
/// one screen whose views reload on every model change, and a clock and pointer the caller drives.
/// Without pins, the entries are Finder, the running applications, the minimised windows and the
/// Trash; the resting icon size is 48 pt.
class DockTestEnvironment {
public:
    DockTestEnvironment() {
        defaults.setValue(PreferenceKey::restingIconSize, 48.0);
        defaults.setValue(Pin::storageKey, Pin::encode({}));

        DockModel::Dependencies dependencies;
        dependencies.defaults = &defaults;
        dependencies.workspace = workspace.get();
        dependencies.process = process.get();
        dependencies.alerts = &alerts;
        dependencies.trashStateProvider = [] { return TrashState::empty; };
        dependencies.alwaysEmptyTrashProvider = [] { return false; };
        dependencies.darkTrashProvider = [] { return false; };
        dependencies.badgeLabelProvider = [this](pid_t pid) -> std::optional<QString> {
            const auto found = badges.find(pid);
            return found != badges.end() ? std::optional(found->second) : std::nullopt;
        };
        model = std::make_unique<DockModel>(std::move(dependencies));
        WindowControlServices windowServices;
        windowServices.accessibility = desktop;
        windowServices.windowServer = desktop;
        windowServices.workspace = desktopWorkspace;
        windowServices.logSubsystem = programSubsystem;
        windowServices.clock = &clock;
        windowServices.openURL = [this](const QString& url) { openedURLs.append(url); };
        windowManager = std::make_unique<WindowManager>(std::move(windowServices));
        host = std::make_unique<TestDockHost>(
            *model, preferences, TestDockHost::Services{workspace, appearance, spaces, pointer, panels},
            clock, *windowManager, folderAccess);
        model->onChange = [this] { reloadDocks(); };
    }

    ~DockTestEnvironment() {
        docks.clear();
        model->onChange = nullptr;
    }

    DockTestEnvironment(const DockTestEnvironment&) = delete;
    DockTestEnvironment& operator=(const DockTestEnvironment&) = delete;

    /// Starts an application with an icon of its own; the docks reload. A process id of 0 is
    /// replaced by a fresh one.
    pid_t launch(const QString& name, pid_t pid = 0) {
        RunningApplication application;
        application.processIdentifier = pid;
        application.bundleURL = QStringLiteral("/Applications/%1.app").arg(name);
        application.bundleIdentifier = QStringLiteral("test.%1").arg(name);
        application.localizedName = name;
        QImage icon(64, 64, QImage::Format_ARGB32_Premultiplied);
        icon.fill(QColor::fromHsv(static_cast<int>(qHash(name) % 360), 200, 220));
        application.icon = makeImageRef(std::move(icon));
        return workspace->launch(std::move(application));
    }

    /// Replaces the minimised windows and reloads the docks, as the window scan does.
    void setMinimized(std::vector<DockWindow> windows) {
        host->windows = std::move(windows);
        reloadDocks();
    }

    /// Builds a panel on `screen`; the normal one is shown at once.
    DockWindowController& openDock(bool fullScreenOverlay = false) {
        docks.push_back(std::make_unique<DockWindowController>(screen, *host, fullScreenOverlay));
        return *docks.back();
    }

    /// Advances the clock by `seconds` and runs one frame round.
    void step(double seconds = frameTime) {
        clock.advance(seconds);
        host->frameLoop().runRound();
    }

    /// Runs frames, at least one, until no view animates; false when they never come to rest.
    [[nodiscard]] bool runUntilIdle() {
        const auto animating = [this] {
            return std::any_of(docks.begin(), docks.end(),
                               [](const auto& dock) { return dock->dockView().isAnimating(); });
        };
        double elapsed = 0;
        do {
            step();
            elapsed += frameTime;
        } while (elapsed < idleLimitSeconds && animating());
        return !animating();
    }

    /// Puts the pointer at `point` in `view`'s coordinates (y up).
    void pointAt(const DockView& view, Point point) {
        const QPointF global = view.mapToGlobal(QPointF(point.x, view.height() - point.y));
        pointer->moveTo(Point{global.x(), global.y()});
    }

    /// The entry keys of `view` in order.
    static QStringList keys(const DockView& view) {
        QStringList result;
        for (const DockEntry& entry : view.entries()) {
            result << entry.key();
        }
        return result;
    }

    /// The index of the entry titled `title`; -1 when there is none.
    static int indexOf(const DockView& view, const QString& title) {
        const auto& entries = view.entries();
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&title](const DockEntry& entry) { return entry.title() == title; });
        return found == entries.end() ? -1 : static_cast<int>(found - entries.begin());
    }

    /// Paints `view` into an image of its size at `scale` device pixels per point.
    static QImage paint(DockView& view, double scale = 1) {
        QImage image(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.paintDock(painter);
        return image;
    }

    static constexpr double frameTime = 1.0 / 60;
    static constexpr double idleLimitSeconds = 5;

    std::shared_ptr<FakePreferenceService> preferenceService = std::make_shared<FakePreferenceService>();
    UserDefaults defaults{preferenceService->domain(programBundleIdentifier)};
    /// The badge label each process shows; the model reads it at its next refresh.
    std::map<pid_t, QString> badges;
    DockPreferences preferences{defaults};
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeProcessInfo> process = std::make_shared<FakeProcessInfo>();
    /// The model's alerts.
    FakeAlerts alerts;
    std::shared_ptr<FakeAppearance> appearance = std::make_shared<FakeAppearance>();
    std::shared_ptr<FakePointer> pointer = std::make_shared<FakePointer>();
    std::shared_ptr<FakeFullScreenSpaces> spaces = std::make_shared<FakeFullScreenSpaces>();
    std::shared_ptr<FakePanelWindows> panels = std::make_shared<FakePanelWindows>();
    FakeClock clock;
    /// Other applications' windows; an application added here and launched under its process id
    /// has them.
    std::shared_ptr<SimulatedAccessibility> desktop = std::make_shared<SimulatedAccessibility>();
    std::shared_ptr<SimulatedAccessibilityWorkspace> desktopWorkspace =
        std::make_shared<SimulatedAccessibilityWorkspace>(*desktop);
    QStringList openedURLs;
    std::unique_ptr<WindowManager> windowManager;
    FolderAccessStore folderAccess{defaults, nullptr};
    ScreenInfo screen = FakeScreens::screen(1, Rect(0, 0, 1280, 800));
    std::unique_ptr<DockModel> model;
    std::unique_ptr<TestDockHost> host;
    std::vector<std::unique_ptr<DockWindowController>> docks;

private:
    void reloadDocks() {
        for (const auto& dock : docks) {
            dock->dockView().reload();
        }
    }
};

} // namespace pilvo
