/*
 * Finds the running copies of the program that share one user and one home, and describes them as
 * applications in launch order. Each listed process passes a chain of tests, from its owner to its
 * first argument, and those that remain are sorted by start time. Processes can end between any
 * two reads of /proc, so a missing answer is an expected case throughout.
 */
#include "platform/linux/program_instances.h"

#include "platform/linux/proc_fs.h"
#include "platform/linux/program_note.h"

#include <QDir>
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

// One match of three is enough: the same file, the same path, or the program's note. The path
// still matches after the file was replaced by an update, and the note finds copies that lie
// elsewhere.
bool runsProgram(pid_t pid, const QString& executable, const std::optional<ProcFs::FileIdentity>& identity) {
    const auto running = ProcFs::executableIdentity(pid);
    // The check of `running` matters because two empty optionals compare equal: without it, an
    // unreadable process would match an `executable` whose identity is unknown.
    return (running && running == identity) || ProcFs::executable(pid) == executable ||
           ProgramNote::isCarriedBy(QStringLiteral("/proc/%1/exe").arg(pid));
}

// The home as the process's preference files see it: $HOME, else the user's home from the
// password database, as Qt reads it; links resolved.
QString canonicalHome(const std::optional<QString>& home) {
    const QString path = home && !home->isEmpty() ? *home : QDir::homePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The canonical path is empty when the folder does not exist; the cleaned path still allows a
    // comparison then, "/home/a/../b" becoming "/home/b".
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

bool usesHome(pid_t pid, const QString& home) {
    return canonicalHome(ProcFs::environmentVariable(pid, "HOME")) == home;
}

bool inRecoveryMode(pid_t pid) {
    const auto arguments = ProcFs::arguments(pid);
    // Unreadable arguments count as recovery mode, which leaves the process out. Index 1 is the
    // first real argument, as argv[0] comes first.
    return !arguments || (arguments->size() > 1 && recoveryModeArguments.contains(arguments->at(1)));
}

} // namespace

std::vector<RunningApplication> programInstances(const QString& executable, const QString& home,
                                                 const QString& bundleIdentifier) {
    const auto identity = ProcFs::fileIdentity(executable);
    const QString ownHome = canonicalHome(home);
    std::vector<Instance> instances;
    for (const pid_t pid : ProcFs::processes()) {
        // An owner that cannot be read is an empty optional, which differs from any user id, so
        // such a process is skipped.
        if (ProcFs::owner(pid) != geteuid() || !runsProgram(pid, executable, identity) ||
            !usesHome(pid, ownHome) || inRecoveryMode(pid)) {
            continue;
        }
        // Asked last, so a process that ended during the tests above is dropped.
        if (const auto stat = ProcFs::stat(pid); stat && !stat->hasEnded()) {
            instances.push_back({stat->startTicks, pid, ProcFs::executable(pid).value_or(executable)});
        }
    }
    // The pid breaks ties between processes started in the same clock tick, which keeps the order
    // definite.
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
