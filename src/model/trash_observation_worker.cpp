/*
 * Decides whether the Trash is empty, full or unknown and hands each answer, with its source, to
 * the configured receiver. Start, refresh and watch reports ask for a delayed, merged scan, while
 * timer ticks scan directly. A scan asks for the native flag first and reads the folders only when
 * there is none, then brings the watches in line with the paths it used. All of this runs on the
 * serial queue, which lets the flags and watch maps go without a lock. Stopping is final, since
 * nothing clears the stopped flag.
 */
#include "model/trash_observation_worker.h"

#include "core/error.h"
#include "core/period_grid.h"
#include "model/trash_state_monitor.h"
#include "platform/file_system.h"

#include <QFileInfo>
#include <cerrno>
#include <vector>

namespace pilvo {

namespace {

const QString nativeSource = QStringLiteral("native Dock");
const QString fileSystemSource = QStringLiteral("filesystem");
const QString unavailableSource = QStringLiteral("filesystem unavailable");

// The defaults are the failure result, so a plain `Scan{}` means unknown and unavailable.
struct Scan {
    TrashState state = TrashState::unknown;
    QString source = unavailableSource;
};

// One full folder settles the answer, even after an unreadable one, while empty needs every folder
// to be found empty. So {unknown, full} gives full, {empty, unknown} gives unknown, and an empty
// list gives unknown.
Scan folderScan(const QStringList& folders) {
    bool anyUnknown = folders.isEmpty();
    for (const QString& folder : folders) {
        const TrashState state = TrashStateMonitor::directoryState(folder);
        if (state == TrashState::full) {
            return {TrashState::full, fileSystemSource};
        }
        anyUnknown = anyUnknown || state == TrashState::unknown;
    }
    return anyUnknown ? Scan{} : Scan{TrashState::empty, fileSystemSource};
}

} // namespace

TrashObservationWorker::TrashObservationWorker(Configuration configuration)
    : configuration_(std::move(configuration)) {
    if (configuration_.makeWatches) {
        // The handler only posts to the queue, so the reporting thread does not touch the maps
        // itself.
        watches_ = configuration_.makeWatches(
            [this](int watch) { queue_.async([this, watch] { changed(watch); }); });
    }
}

TrashObservationWorker::~TrashObservationWorker() {
    queue_.sync([this] { stopOnQueue(); });
}

void TrashObservationWorker::start() {
    queue_.async([this] {
        const std::uint64_t timer = ++timer_;
        // With an interval of 2000 ms and the clock at 5300 ms, the first tick is due at 6000 ms;
        // the first scan does not wait for it.
        arm(timer, Clock::time_point(PeriodGrid::firstAfter(Clock::now().time_since_epoch(),
                                                            Clock::duration(configuration_.interval))));
        schedule();
    });
}

void TrashObservationWorker::arm(std::uint64_t timer, Clock::time_point due) {
    queue_.asyncAfter(due - Clock::now(), [this, timer, due] { tick(timer, due); });
}

void TrashObservationWorker::stop() {
    queue_.async([this] { stopOnQueue(); });
}

void TrashObservationWorker::refresh() {
    queue_.async([this] { schedule(); });
}

void TrashObservationWorker::stopOnQueue() {
    stopped_ = true;
    ++timer_;
    // Loops over a copy, because `forget` erases from `watchers_`.
    for (const auto& [path, watch] : std::map(watchers_)) {
        forget(path);
    }
}

// A tick is a request like the others, merged into a pending scan, and otherwise scans at once, so
// that it costs the queue no second wake. Ticks fall on multiples of the period on the steady
// clock, where the program's other periodic work wakes too; a late one skips what it missed. A
// later start replaces the timer: the earlier one's ticks end.
void TrashObservationWorker::tick(std::uint64_t timer, Clock::time_point due) {
    if (stopped_ || timer != timer_) {
        return;
    }
    // Armed from the due time and before the scan, so a slow scan does not shift the grid: with
    // 2000 ms, a tick due at 6000 that runs at 10500 arms 12000.
    arm(timer,
        Clock::time_point(PeriodGrid::next(due.time_since_epoch(), Clock::duration(configuration_.interval),
                                           Clock::now().time_since_epoch())));
    if (!pending_) {
        scan();
    }
}

void TrashObservationWorker::schedule() {
    if (stopped_ || pending_) {
        return;
    }
    // Later requests do not push the scan back: requests at 0, 30 and 70 ms give one scan at about
    // 80 ms.
    pending_ = true;
    queue_.asyncAfter(mergeDelay, [this] {
        if (!stopped_) {
            pending_ = false;
            scan();
        }
    });
}

void TrashObservationWorker::scan() {
    QStringList watched;
    if (configuration_.preferenceFile) {
        watched.append(*configuration_.preferenceFile);
    }
    Scan result;
    // Tests whether there is an answer, not what it is: a native `false` means empty and still
    // keeps the folders from being read.
    if (const std::optional<bool> native =
            configuration_.nativeState ? configuration_.nativeState() : std::nullopt) {
        result = {*native ? TrashState::full : TrashState::empty, nativeSource};
    } else {
        try {
            const QStringList folders = configuration_.directories();
            // Skipped when `directories` throws: the list then holds at most the preference file,
            // and the folder watches end until a later scan gets the folders.
            watched.append(folders);
            result = folderScan(folders);
        } catch (const Error&) {
            result = Scan{};
        }
    }
    if (watches_) {
        updateWatchers(watched);
    }
    configuration_.receive(result.state, result.source);
}

void TrashObservationWorker::updateWatchers(const QStringList& paths) {
    if (paths != asked_) {
        asked_ = paths;
        wanted_.clear();
        for (const QString& path : paths) {
            wanted_.append(FileSystem::standardPath(path));
        }
        unwatchable_.clear();
    }
    std::vector<QString> unwanted;
    for (const auto& [path, watch] : watchers_) {
        if (!wanted_.contains(path)) {
            unwanted.push_back(path);
        }
    }
    for (const QString& path : unwanted) {
        forget(path);
    }
    for (const QString& path : wanted_) {
        // Paths whose watch has reported are missing from `watchers_`, so this is also where they
        // are watched again.
        if (!watchers_.contains(path) && !unwatchable_.contains(path)) {
            watch(path);
        }
    }
}

// A path that is not there yet is watched through its parent folder, which sees it appear.
void TrashObservationWorker::watch(const QString& path) {
    int watch = watches_->add(path);
    // Only a missing path falls back to its parent; another error makes it unwatchable at once.
    // The entry keeps the path itself as its key, whichever of the two is watched.
    if (watch == -ENOENT) {
        watch = watches_->add(QFileInfo(path).path());
    }
    if (watch >= 0) {
        watchers_.emplace(path, watch);
    } else {
        unwatchable_.append(path);
    }
}

// Paths that name the same file share a watch; it ends with the last of them.
void TrashObservationWorker::forget(const QString& path) {
    const auto found = watchers_.find(path);
    if (found == watchers_.end()) {
        return;
    }
    const int watch = found->second;
    watchers_.erase(found);
    // With two paths on watch 7, forgetting the first leaves it running and forgetting the second
    // removes it.
    if (std::ranges::none_of(watchers_, [watch](const auto& entry) { return entry.second == watch; })) {
        watches_->remove(watch);
    }
}

void TrashObservationWorker::changed(int watch) {
    if (stopped_) {
        return;
    }
    // Stays false for a late report of a watch already forgotten, which then causes no scan.
    bool fired = false;
    for (const auto& [path, id] : std::map(watchers_)) {
        if (id == watch || watch == PathWatches::allWatches) {
            forget(path);
            fired = true;
        }
    }
    if (fired) {
        schedule();
    }
}

} // namespace pilvo
