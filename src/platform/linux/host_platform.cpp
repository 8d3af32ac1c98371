/*
 * Gathers the Linux implementations of the services in one Platform value. Some are constructed
 * directly. Others come from a static create(), which can look at the session first and settle
 * what is on offer: without X11 the click monitor is left out as null, while the hot key service
 * is still there but refuses registrations. The services do not depend on the order of assignment,
 * except that the login item asks the process service for its path.
 */
#include "platform/linux/host_platform.h"

#include "platform/file_system.h"
#include "platform/linux/alerts_qt.h"
#include "platform/linux/appearance_linux.h"
#include "platform/linux/badge_label_source_dbus.h"
#include "platform/linux/bookmarks_linux.h"
#include "platform/linux/directory_reader_linux.h"
#include "platform/linux/file_manager_linux.h"
#include "platform/linux/full_screen_spaces_x11.h"
#include "platform/linux/global_click_monitor_x11.h"
#include "platform/linux/hot_key_service_x11.h"
#include "platform/linux/inotify_folder_watcher.h"
#include "platform/linux/login_item_linux.h"
#include "platform/linux/panel_windows_x11.h"
#include "platform/linux/pointer_x11.h"
#include "platform/linux/preference_service_linux.h"
#include "platform/linux/process_info_linux.h"
#include "platform/linux/process_launcher_linux.h"
#include "platform/linux/screens_x11.h"
#include "platform/linux/script_runner_linux.h"
#include "platform/linux/thumbnail_generator_linux.h"
#include "platform/linux/workspace_linux.h"

namespace pilvo {

Platform makeHostPlatform() {
    Platform platform;
    platform.preferences = std::make_shared<LinuxPreferenceService>();
    platform.process = std::make_shared<LinuxProcessInfo>();
    platform.workspace = std::make_shared<LinuxWorkspace>();
    platform.appearance = std::make_shared<LinuxAppearance>();
    platform.screens = ScreensX11::create();
    platform.pointer = PointerX11::create();
    platform.fullScreenSpaces = FullScreenSpacesX11::create();
    platform.panelWindows = PanelWindowsX11::create();
    platform.badgeLabels = BadgeLabelSourceDBus::create();
    platform.bookmarks = std::make_shared<LinuxBookmarkService>();
    // Not null even without X11: the service then exists, and registering the chord throws
    // HotKeyError instead.
    platform.hotKeys = HotKeyServiceX11::create();
    platform.alerts = std::make_shared<AlertsQt>();
    platform.scripts = std::make_shared<LinuxScriptRunner>();
    platform.files = std::make_shared<LinuxFileManager>();
    platform.directories = std::make_shared<LinuxDirectoryReader>();
    platform.thumbnails = std::make_shared<LinuxThumbnailGenerator>(
        std::make_shared<LinuxProcessLauncher>(), LinuxThumbnailGenerator::Options::standard());
    // Null when the toolkit does not run on X11, so users have to test it before observing
    // presses.
    platform.globalClicks = GlobalClickMonitorX11::create();
    platform.folders = std::make_shared<InotifyFolderWatcher>();
    // Needs platform.process to be set already, since the path written to the login entry is read
    // from it here.
    platform.loginItem = std::make_shared<AutostartLoginItem>(
        AutostartLoginItem::autostartFolder(FileSystem::homeDirectory()), platform.process->executablePath());
    return platform;
}

} // namespace pilvo
