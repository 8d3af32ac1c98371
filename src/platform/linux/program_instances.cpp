#include "platform/linux/program_instances.h"

#include "platform/linux/proc_fs.h"

#include <QFileInfo>
#include <algorithm>
#include <tuple>
#include <unistd.h>

namespace pilvo {

namespace {

const QStringList recoveryModeArguments{QStringLiteral("--dock-watchdog"),
                                        QStringLiteral("--restore-system-dock")};

struct Instance {
    unsigned long long startTicks;
    pid_t pid;
    QString executable;
};

bool runsExecutable(pid_t pid, const QString& executable,
                    const std::optional<ProcFs::FileIdentity>& identity) {
    const auto running = ProcFs::executableIdentity(pid);
    return (running && running == identity) || ProcFs::executable(pid) == executable;
}

bool inRecoveryMode(pid_t pid) {
    const auto arguments = ProcFs::arguments(pid);
    return !arguments || (arguments->size() > 1 && recoveryModeArguments.contains(arguments->at(1)));
}

} // namespace

std::vector<RunningApplication> programInstances(const QString& executable, const QString& bundleIdentifier) {
    const auto identity = ProcFs::fileIdentity(executable);
    std::vector<Instance> instances;
    for (const pid_t pid : ProcFs::processes()) {
        if (ProcFs::owner(pid) != geteuid() || !runsExecutable(pid, executable, identity) ||
            inRecoveryMode(pid)) {
            continue;
        }
        if (const auto stat = ProcFs::stat(pid); stat && !stat->hasEnded()) {
            instances.push_back({stat->startTicks, pid, ProcFs::executable(pid).value_or(executable)});
        }
    }
    std::ranges::sort(instances, {},
                      [](const Instance& instance) { return std::tie(instance.startTicks, instance.pid); });

    std::vector<RunningApplication> applications;
    for (const Instance& instance : instances) {
        RunningApplication application;
        application.processIdentifier = instance.pid;
        application.bundleIdentifier = bundleIdentifier;
        application.executableURL = instance.executable;
        application.localizedName = QFileInfo(instance.executable).fileName();
        // Every instance that runs the dock makes itself an accessory agent.
        application.activationPolicy = ActivationPolicy::accessory;
        applications.push_back(std::move(application));
    }
    return applications;
}

} // namespace pilvo
