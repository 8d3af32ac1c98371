#pragma once

#include "platform/killall.h"
#include "platform/lock_file.h"
#include "platform/owner_only_files.h"
#include "platform/preference_domain.h"
#include "platform/process_exit_watch.h"
#include "platform/process_info.h"
#include "platform/process_launcher.h"

#include <QString>
#include <memory>

namespace pilvo {

/// The platform services the system Dock integration works through. The recovery modes build them
/// before any application object exists, so nothing here may need one.
struct SystemDockServices {
    /// Hands out "com.apple.dock", the same preferences other processes read.
    std::shared_ptr<PreferenceService> preferences;
    std::shared_ptr<ProcessInfo> process;
    std::shared_ptr<OwnerOnlyFiles> files;
    std::shared_ptr<LockFileService> locks;
    std::shared_ptr<ProcessLauncher> launcher;
    std::shared_ptr<ProcessExitWatcher> exitWatcher;
    std::shared_ptr<Killall> killall;
    /// The program started as the recovery helper: the program's own executable; empty when unknown.
    QString helperExecutable;
};

} // namespace pilvo
