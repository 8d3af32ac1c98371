#include "app/host_trash_state.h"

#include "platform/linux/inotify_path_watches.h"
#include "platform/linux/mounted_volumes.h"
#include "platform/linux/preference_domain_linux.h"
#include "platform/linux/preference_service_linux.h"

#include <QDir>
#include <memory>
#include <unistd.h>

namespace pilvo {

namespace {

const QString dockDomainName = QStringLiteral("com.apple.dock");

} // namespace

TrashStateMonitor::Dependencies hostTrashStateDependencies(const QString& home, Workspace& workspace) {
    const QString preferenceFolder = LinuxPreferenceService(home).folder();
    TrashStateMonitor::Dependencies dependencies;
    dependencies.trashDirectories = [home, volumes = std::make_shared<MountedVolumes>()] {
        return TrashStateMonitor::systemTrashDirectories(home, ::geteuid(), volumes->current());
    };
    // A domain object of the worker's own: the program's shared one belongs to the main thread.
    dependencies.nativeStateProvider =
        [domain = std::make_shared<LinuxPreferenceDomain>(dockDomainName, preferenceFolder)] {
            return TrashStateMonitor::nativeTrashFull(*domain);
        };
    dependencies.watches = [](PathWatches::Handler handler) -> std::unique_ptr<PathWatches> {
        return InotifyPathWatches::create(std::move(handler));
    };
    dependencies.workspace = &workspace;
    dependencies.preferenceFile = QDir(preferenceFolder).filePath(dockDomainName + QStringLiteral(".plist"));
    return dependencies;
}

} // namespace pilvo
