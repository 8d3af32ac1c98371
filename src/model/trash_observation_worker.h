#pragma once

#include "core/serial_queue.h"
#include "model/trash_state.h"
#include "platform/path_watches.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace pilvo {

/// Looks into the Trash on a serial queue of its own: at start, on a repeating timer, and shortly
/// after a watched file or folder changed or a rescan was asked for; bursts of requests are
/// merged into one scan. Every watch reports once and is set again by the next scan, which also
/// moves a watch from a missing folder's parent to the folder once it exists. A path that can be
/// watched neither itself nor through its parent is asked for again only once the paths to watch
/// change; the scans still look into it.
class TrashObservationWorker {
public:
    using WatchesFactory = std::function<std::unique_ptr<PathWatches>(PathWatches::Handler)>;

    struct Configuration {
        /// The Trash folders to look into; throws `Error` when they cannot be had.
        std::function<QStringList()> directories;
        /// The system Dock's own full flag, none when it has none.
        std::function<std::optional<bool>()> nativeState;
        std::chrono::milliseconds interval{2000};
        /// Makes the watches of the folders and the preference file; unset: nothing is watched.
        WatchesFactory makeWatches;
        /// The system Dock's preference file, watched whenever there are watches.
        std::optional<QString> preferenceFile;
        /// Gets every scan's state and source, on the worker's queue.
        std::function<void(TrashState, const QString& source)> receive;
    };

    static constexpr std::chrono::milliseconds mergeDelay{80};

    explicit TrashObservationWorker(Configuration configuration);
    /// Stops the worker and waits for a running scan to end.
    ~TrashObservationWorker();
    TrashObservationWorker(const TrashObservationWorker&) = delete;
    TrashObservationWorker& operator=(const TrashObservationWorker&) = delete;

    /// Starts the timer and schedules the first scan.
    void start();
    /// Ends the timer and the watches; nothing is scheduled or scanned any more.
    void stop();
    /// Schedules a scan.
    void refresh();

private:
    using Clock = std::chrono::steady_clock;

    void arm(std::uint64_t timer, Clock::time_point due);
    void tick(std::uint64_t timer, Clock::time_point due);
    void schedule();
    void scan();
    void updateWatchers(const QStringList& paths);
    void watch(const QString& path);
    void changed(int watch);
    void forget(const QString& path);
    void stopOnQueue();

    Configuration configuration_;
    std::uint64_t timer_ = 0;
    /// By standardized path; a missing path is watched through its parent.
    std::map<QString, int> watchers_;
    /// The paths the last scan wanted watched, as given and standardized, and those of them that
    /// could not be.
    QStringList asked_;
    QStringList wanted_;
    QStringList unwatchable_;
    bool pending_ = false;
    bool stopped_ = false;
    SerialQueue queue_{QStringLiteral("com.quorvalen.Pilvo.trash-state")};
    // Destroyed before the queue, so that its thread hands the queue nothing once that is gone.
    std::unique_ptr<PathWatches> watches_;
};

} // namespace pilvo
