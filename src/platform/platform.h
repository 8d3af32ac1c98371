#pragma once

#include "platform/alerts.h"
#include "platform/appearance.h"
#include "platform/badge_label_source.h"
#include "platform/bookmarks.h"
#include "platform/directory_reader.h"
#include "platform/file_manager.h"
#include "platform/folder_watcher.h"
#include "platform/full_screen_spaces.h"
#include "platform/global_click_monitor.h"
#include "platform/hot_key_service.h"
#include "platform/login_item.h"
#include "platform/panel_windows.h"
#include "platform/pointer.h"
#include "platform/preference_domain.h"
#include "platform/process_info.h"
#include "platform/screens.h"
#include "platform/script_runner.h"
#include "platform/thumbnail_generator.h"
#include "platform/workspace.h"

#include <memory>

namespace pilvo {

/// The services of the machine the program runs on, as the entry point composes them. Nothing
/// looks them up: the program hands each object the services it uses when it is made.
///
/// Always there: `preferences`, `workspace`, `process`, `appearance` and `bookmarks`.
/// May be absent (null) on a machine without them, and every user copes: `screens`, `pointer`,
/// `fullScreenSpaces`, `panelWindows` and `globalClicks` (no window system), `folders` (no
/// change notification of files), `badgeLabels` (no source of badge
/// labels, such as no session bus), `hotKeys` (no key chords), and `alerts`, `scripts` and `files`
/// (the dock then beeps, or reports that it cannot, instead).
struct Platform {
    std::shared_ptr<PreferenceService> preferences;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<ProcessInfo> process;
    std::shared_ptr<AppearanceService> appearance;
    std::shared_ptr<ScreenService> screens;
    std::shared_ptr<PointerService> pointer;
    std::shared_ptr<FullScreenSpaces> fullScreenSpaces;
    std::shared_ptr<PanelWindows> panelWindows;
    std::shared_ptr<BadgeLabelSource> badgeLabels;
    /// Remembered folder access; the program's folder store needs it.
    std::shared_ptr<BookmarkService> bookmarks;
    std::shared_ptr<AlertService> alerts;
    std::shared_ptr<ScriptRunner> scripts;
    std::shared_ptr<FileManager> files;
    /// System-wide key chords.
    std::shared_ptr<HotKeyService> hotKeys;
    /// Folder listings for stacks.
    std::shared_ptr<DirectoryReader> directories;
    /// Pictures of files' contents for stacks.
    std::shared_ptr<ThumbnailGenerator> thumbnails;
    /// Mouse presses in other programs, which close an open stack.
    std::shared_ptr<GlobalClickMonitor> globalClicks;
    /// Changes of an open stack's folder.
    std::shared_ptr<FolderWatcher> folders;
    /// Starting the program at login; null where the machine has no way to.
    std::shared_ptr<LoginItemService> loginItem;
};

} // namespace pilvo
