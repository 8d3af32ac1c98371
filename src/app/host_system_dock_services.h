#pragma once

#include "platform/linux/killall_linux.h"
#include "platform/linux/lock_file_linux.h"
#include "platform/linux/owner_only_files_linux.h"
#include "platform/linux/preference_service_linux.h"
#include "platform/linux/process_exit_watch_linux.h"
#include "platform/linux/process_info_linux.h"
#include "platform/linux/process_launcher_linux.h"
#include "system_dock/system_dock_services.h"

namespace pilvo {

/// The Linux host's services for the system Dock integration, rooted at $HOME as it is now. The
/// recovery modes build them before any application object exists; the dock passes the preference
/// and process services it already has, so that one process keeps one view of each domain.
/// `killall` replaces the system's killall when given. A signal waiting at `interruption` cuts the
/// waits for the lock and for the recovery helper's answer short.
inline SystemDockServices
hostSystemDockServices(const QString& helperExecutable, std::shared_ptr<Killall> killall = nullptr,
                       std::shared_ptr<PreferenceService> preferences = nullptr,
                       std::shared_ptr<ProcessInfo> process = nullptr,
                       std::shared_ptr<const SignalDescriptor> interruption = nullptr) {
    const auto launcher = std::make_shared<LinuxProcessLauncher>(interruption);
    return {preferences ? std::move(preferences) : std::make_shared<LinuxPreferenceService>(),
            process ? std::move(process) : std::make_shared<LinuxProcessInfo>(),
            std::make_shared<LinuxOwnerOnlyFiles>(),
            std::make_shared<LinuxLockFileService>(std::move(interruption)),
            launcher,
            std::make_shared<LinuxProcessExitWatcher>(),
            killall ? std::move(killall) : std::make_shared<LinuxKillall>(launcher),
            helperExecutable};
}

} // namespace pilvo
