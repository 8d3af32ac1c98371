#pragma once

#include "core/logger.h"
#include "core/notification_center.h"
#include "model/trash_observation_worker.h"
#include "model/trash_state.h"
#include "platform/mounted_volume.h"
#include "platform/preference_domain.h"
#include "platform/workspace.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace pilvo {

/// Keeps the Trash's state current without work on the main thread: a worker reads the system
/// Dock's own "trash-full" flag when it has one, else looks into the Trash folders, and watches
/// them and the system Dock's preference file. Main thread only.
class TrashStateMonitor {
public:
    struct Dependencies {
        /// The Trash folders; throws `Error` when they cannot be had.
        std::function<QStringList()> trashDirectories;
        /// The system Dock's full flag; called on the worker's queue.
        std::function<std::optional<bool>()> nativeStateProvider;
        std::chrono::milliseconds refreshInterval{2000};
        /// Watches for the folders and the preference file; unset: nothing is watched.
        TrashObservationWorker::WatchesFactory watches;
        /// Whose mount, unmount and wake notifications ask for a rescan; null: none.
        Workspace* workspace = nullptr;
        /// The system Dock's preference file.
        std::optional<QString> preferenceFile;
    };

    /// Starts the worker: the first scan follows shortly.
    explicit TrashStateMonitor(Dependencies dependencies);
    ~TrashStateMonitor();
    TrashStateMonitor(const TrashStateMonitor&) = delete;
    TrashStateMonitor& operator=(const TrashStateMonitor&) = delete;

    /// The last state found; `unknown` until the first scan.
    TrashState currentState() const { return currentState_; }
    /// Where it came from: "unavailable" until the first scan, then "native Dock", "filesystem"
    /// or "filesystem unavailable".
    const QString& currentSource() const { return currentSource_; }

    /// Called with the new state when the state changes; a new source alone is not reported.
    std::function<void(TrashState)> onChange;

    /// Asks for a rescan.
    void refresh();

    /// Ends the worker; nothing is reported any more.
    void stop();

    /// The user's Trash in `home`, then for every other local volume the folder `.Trashes/<user>`
    /// on it (the home's Trash for a volume that holds the home), without repeats. Volumes not
    /// known to be remote count as local.
    static QStringList systemTrashDirectories(const QString& home, uid_t user,
                                              const std::vector<MountedVolume>& volumes);

    /// The "trash-full" Boolean of the system Dock's domain after synchronising it; none when it
    /// is missing, of another type, or the domain cannot be synchronised.
    static std::optional<bool> nativeTrashFull(PreferenceDomain& dockDomain);

    /// `full` at the first entry other than ".DS_Store" and ".localized"; `empty` for a folder
    /// without one or that does not exist; `unknown` when it cannot be read.
    static TrashState directoryState(const QString& path);

    static inline const QString trashFullKey = QStringLiteral("trash-full");

private:
    void receive(TrashState state, const QString& source);

    TrashState currentState_ = TrashState::unknown;
    QString currentSource_ = QStringLiteral("unavailable");
    bool stopped_ = false;
    Logger logger_{programSubsystem, QStringLiteral("trash-state")};
    std::vector<NotificationCenter::Observation> workspaceObservers_;
    /// Lets results that reach the main thread late find out whether the monitor still exists.
    std::shared_ptr<TrashStateMonitor*> self_;
    std::unique_ptr<TrashObservationWorker> worker_;
};

} // namespace pilvo
