#pragma once

#include "platform/appearance.h"
#include "platform/panel_windows.h"
#include "platform/workspace.h"
#include "stacks/stack_controller.h"
#include "windows/dock_window.h"

#include <memory>
#include <vector>

class QMenu;

namespace pilvo {

class DockFrameLoop;
class DockFullScreenState;
class DockModel;
class DockPreferences;
class FolderAccessStore;
class WindowManager;

/// What a dock view reaches in the application that owns it. The application delegate implements
/// it; views and panels hold it without owning it, so it outlives every dock. Main thread only.
class DockHost {
public:
    virtual ~DockHost() = default;

    /// The dock's item model.
    virtual DockModel& model() = 0;

    /// The other applications' minimised windows, as last scanned, in order.
    virtual const std::vector<DockWindow>& minimized() const = 0;

    /// True while any menu of the program is being tracked.
    virtual bool isMenuTracking() const = 0;

    /// Which displays show a full-screen space; one for the whole program.
    virtual DockFullScreenState& fullScreenState() = 0;

    /// Recomputes the window-avoidance regions from the docks (a dock entered or left a full-screen
    /// space).
    virtual void updateWindowAvoidance() = 0;

    /// The width of the dock view that derives the resting icon size from "dockWidthFraction"
    /// first (the first screen's); none when there is no such view.
    virtual std::optional<double> referenceDockWidth() { return std::nullopt; }

    /// The dock's settings.
    virtual DockPreferences& preferences() = 0;

    /// The frame loop shared by every dock view, with the clock they read.
    virtual DockFrameLoop& frameLoop() = 0;

    /// Other applications' windows: listing, focusing and minimising them.
    virtual WindowManager& windowManager() = 0;

    /// The folders the program may read again, and the panel that grants one.
    virtual FolderAccessStore& folderAccess() = 0;

    /// The running applications.
    virtual Workspace& workspace() = 0;

    /// The desktop's colour scheme and motion setting.
    virtual const AppearanceService& appearance() = 0;

    /// The window-system side of the dock panels; null without a window system.
    virtual PanelWindows* panelWindows() = 0;

    /// A closed stack pop-up for the folder at `url`; null (the default) where stacks are not
    /// offered, and a click on a folder tile then does nothing.
    virtual std::unique_ptr<StackController> makeStack(const QString& url);

    /// The program's own menu, made anew for each use: the dock's empty space and its divider show
    /// it; none by default.
    virtual std::unique_ptr<QMenu> makeMenu();
};

} // namespace pilvo
