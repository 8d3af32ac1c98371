#pragma once

#include "platform/appearance.h"
#include "platform/preference_domain.h"
#include "platform/process_info.h"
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

    /// The installed platform; aborts when none was installed.
    static Platform& current();
    static void install(Platform platform);
};

} // namespace pilvo
