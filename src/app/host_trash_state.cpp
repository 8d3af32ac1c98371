/*
 * Assembles what the Trash monitor needs from this machine: the folders to look at, the system
 * Dock's own view of the Trash and a way to watch paths. The callbacks own the folder cache and
 * the preference domain through shared pointers, so both live as long as the callbacks do. The
 * workspace is only pointed to and has to outlive the result's use.
 */
#include "app/host_trash_state.h"

#include "platform/linux/inotify_path_watches.h"
#include "platform/linux/mounted_volumes.h"
#include "platform/linux/preference_domain_linux.h"
#include "platform/linux/preference_service_linux.h"

#include <QDir>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pilvo {

namespace {

const QString dockDomainName = QStringLiteral("com.apple.dock");

// The Trash folders of the volumes mounted now, worked out again only when those change.
class TrashFolders {
public:
    explicit TrashFolders(QString home) : home_(std::move(home)) {}

    QStringList current() {
        std::vector<MountedVolume> mounted = volumes_.current();
        // The mounts are read on every call, but the folders are derived again only on the first
        // call or when the mounts differ. The optional tells "not worked out yet" from an empty
        // list, which is kept like any other.
        if (!folders_ || mounted != mounted_) {
            folders_ = TrashStateMonitor::systemTrashDirectories(home_, user_, mounted);
            mounted_ = std::move(mounted);
        }
        return *folders_;
    }

private:
    QString home_;
    uid_t user_ = ::geteuid();
    MountedVolumes volumes_;
    std::vector<MountedVolume> mounted_;
    std::optional<QStringList> folders_;
};

} // namespace

TrashStateMonitor::Dependencies hostTrashStateDependencies(const QString& home, Workspace& workspace) {
    const QString preferenceFolder = LinuxPreferenceService(home).folder();
    TrashStateMonitor::Dependencies dependencies;
    dependencies.trashDirectories = [folders = std::make_shared<TrashFolders>(home)] {
        return folders->current();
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
    // Uses the same folder and domain name as the provider above, so that the file and the values
    // read belong together.
    dependencies.preferenceFile = QDir(preferenceFolder).filePath(dockDomainName + QStringLiteral(".plist"));
    return dependencies;
}

} // namespace pilvo
