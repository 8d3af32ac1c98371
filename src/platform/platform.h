#pragma once

#include "platform/alerts.h"
#include "platform/appearance.h"
#include "platform/badge_label_source.h"
#include "platform/bookmarks.h"
#include "platform/file_manager.h"
#include "platform/full_screen_spaces.h"
#include "platform/hot_key_service.h"
#include "platform/panel_windows.h"
#include "platform/pointer.h"
#include "platform/preference_domain.h"
#include "platform/process_info.h"
#include "platform/screens.h"
#include "platform/script_runner.h"
#include "platform/workspace.h"

#include <memory>

namespace pilvo {

/// The services of the machine the program runs on. The entry point installs the host's; tests
/// install fakes. Shared single instances of the program take their services from here.
struct Platform {
    std::shared_ptr<PreferenceService> preferences;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<ProcessInfo> process;
    std::shared_ptr<AppearanceService> appearance;
    std::shared_ptr<ScreenService> screens;
    std::shared_ptr<PointerService> pointer;
    std::shared_ptr<FullScreenSpaces> fullScreenSpaces;
    std::shared_ptr<PanelWindows> panelWindows;
    /// The badge labels that applications publish; null when the machine has no source of them.
    std::shared_ptr<BadgeLabelSource> badgeLabels;
    /// Remembered folder access; the program's folder store needs it.
    std::shared_ptr<BookmarkService> bookmarks;
    std::shared_ptr<AlertService> alerts;
    std::shared_ptr<ScriptRunner> scripts;
    std::shared_ptr<FileManager> files;
    /// System-wide key chords; null offers none.
    std::shared_ptr<HotKeyService> hotKeys;

    /// The installed platform; aborts when none was installed.
    static Platform& current();
    static void install(Platform platform);
};

} // namespace pilvo
