/*
 * Finds a bundle's executable, starts it in the home folder and waits for its end without
 * blocking. launch() stores an exit notifier per child in children_, and the notifier's callback
 * leads to collect(), which takes the exit status and drops the notifier.
 */
#include "platform/linux/bundle_launcher.h"

#include "core/error.h"
#include "platform/bundle.h"
#include "platform/file_system.h"
#include "platform/linux/process_launcher_linux.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <sys/wait.h>

namespace pilvo {

namespace {

QString executableOf(const QString& bundlePath) {
    const QString name = FileSystem::displayName(bundlePath);
    const std::optional<Bundle> bundle = Bundle::read(bundlePath);
    if (!bundle) {
        throw Error(QStringLiteral("“%1” is not an application.").arg(name), posixErrorDomain, ENOENT);
    }
    const QString executable =
        QDir(bundlePath)
            .filePath(QStringLiteral("Contents/MacOS/") + bundle->executableName.value_or(QString()));
    // Without a name the path above is just the MacOS folder, so the name is tested first. Both
    // failures carry ENOENT, like that of a folder that is no bundle.
    if (!bundle->executableName || !QFileInfo(executable).isFile()) {
        throw Error(QStringLiteral("The application “%1” can’t be opened because its executable is missing.")
                        .arg(bundle->localizedName()),
                    posixErrorDomain, ENOENT);
    }
    return executable;
}

} // namespace

pid_t BundleLauncher::launch(const QString& bundlePath, const QStringList& arguments) {
    const pid_t pid = LinuxProcessLauncher::startApplication(executableOf(bundlePath), arguments,
                                                             FileSystem::homeDirectory());
    // The callback keeps `this`, so the launcher must stay at its address while children run.
    auto notifier = ProcessExitNotifier::create(pid, [this, pid] { collect(pid); });
    if (!notifier) {
        collect(pid); // it has ended already
        return pid;
    }
    children_[pid] = std::move(notifier);
    return pid;
}

// A child of this process keeps its id until collected, so the id cannot name another process.
void BundleLauncher::collect(pid_t pid) {
    int status = 0;
    // Without collection an ended child would stay as a zombie. WNOHANG keeps the main thread from
    // blocking, and the call is repeated when a signal interrupts it.
    while (::waitpid(pid, &status, WNOHANG) < 0 && errno == EINTR) {
    }
    children_.erase(pid);
}

} // namespace pilvo
