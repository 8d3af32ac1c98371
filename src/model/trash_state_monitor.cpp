/*
 * Connects the background worker to the main thread and supplies the checks that tell a full Trash
 * from an empty one. Results leave the worker's queue only when state or source differs from the
 * last, then hop to the main thread, where they are stored and a changed state is announced.
 * Workspace notifications only ask the worker for another scan. The static functions keep no state
 * of their own, and the worker calls the folder check from its queue.
 */
#include "model/trash_state_monitor.h"

#include "core/main_thread.h"
#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <optional>
#include <utility>

namespace pilvo {

namespace {

const QStringList& rescanNotifications() {
    static const QStringList names{Workspace::didMount, Workspace::didUnmount, Workspace::didWake};
    return names;
}

// The dot entries are listed in ordinary folders and the other two are Finder metadata, so
// counting them would make an emptied Trash look full.
bool isPlaceholder(const char* name) {
    for (const char* ignored : {".", "..", ".DS_Store", ".localized"}) {
        if (std::strcmp(name, ignored) == 0) {
            return true;
        }
    }
    return false;
}

struct DirectoryCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// The added slash makes the match end at a path component: "/Volumes/A" holds "/Volumes/A/x" but
// not "/Volumes/AB". The root already ends in one and gets no second.
bool contains(const QString& folder, const QString& path) {
    return path == folder || path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

} // namespace

TrashStateMonitor::TrashStateMonitor(Dependencies dependencies)
    : self_(std::make_shared<TrashStateMonitor*>(this)) {
    TrashObservationWorker::Configuration configuration;
    configuration.directories = std::move(dependencies.trashDirectories);
    configuration.nativeState = std::move(dependencies.nativeStateProvider);
    configuration.interval = dependencies.refreshInterval;
    configuration.makeWatches = std::move(dependencies.watches);
    configuration.preferenceFile = std::move(dependencies.preferenceFile);
    // A scan that finds what the last one found would change nothing there: it does not wake the
    // main thread.
    configuration.receive = [weakSelf = std::weak_ptr(self_),
                             last = std::optional<std::pair<TrashState, QString>>()](
                                TrashState state, const QString& source) mutable {
        // `last` lives in the closure and is used only on the worker's queue, so it needs no lock.
        if (last && last->first == state && last->second == source) {
            return;
        }
        last = {state, source};
        dispatchToMain([weakSelf, state, source] {
            if (const auto self = weakSelf.lock()) {
                (*self)->receive(state, source);
            }
        });
    };
    // Must exist before the observers below, whose handlers call `refresh` and so dereference it.
    worker_ = std::make_unique<TrashObservationWorker>(std::move(configuration));
    if (Workspace* workspace = dependencies.workspace) {
        for (const QString& name : rescanNotifications()) {
            workspaceObservers_.push_back(
                workspace->notificationCenter().observe(name, [this](const Notification&) { refresh(); }));
        }
    }
    worker_->start();
}

// `worker_` is the last member and therefore destroyed first, which waits for a running scan while
// the other members still exist.
TrashStateMonitor::~TrashStateMonitor() = default;

void TrashStateMonitor::refresh() {
    worker_->refresh();
}

void TrashStateMonitor::stop() {
    // Results already on their way to the main thread are not recalled by stopping the worker;
    // this flag makes `receive` drop them.
    stopped_ = true;
    workspaceObservers_.clear();
    worker_->stop();
}

void TrashStateMonitor::receive(TrashState state, const QString& source) {
    assert(isMainThread());
    if (stopped_) {
        return;
    }
    if (state != currentState_ || source != currentSource_) {
        logger_.info(QStringLiteral("Trash state: %1, source: %2").arg(rawValue(state), source));
    }
    // Both fields are stored before `onChange` runs, so a handler that reads them sees the new
    // values.
    const TrashState previous = std::exchange(currentState_, state);
    currentSource_ = source;
    if (state != previous && onChange) {
        onChange(state);
    }
}

// For home "/Users/x", user 501 and the volumes "/" and "/Volumes/USB", the result is
// "/Users/x/.Trash" and "/Volumes/USB/.Trashes/501".
QStringList TrashStateMonitor::systemTrashDirectories(const QString& home, uid_t user,
                                                      const std::vector<MountedVolume>& volumes) {
    const QString homeTrash = QDir(home).filePath(QStringLiteral(".Trash"));
    QStringList folders{homeTrash};
    for (const MountedVolume& volume : volumes) {
        if (volume.path == QStringLiteral("/") || volume.isLocal == false) {
            continue;
        }
        folders.append(contains(FileSystem::standardPath(volume.path), FileSystem::standardPath(home))
                           ? homeTrash
                           : QDir(volume.path).filePath(QStringLiteral(".Trashes/%1").arg(user)));
    }
    QSet<QString> seen;
    QStringList unique;
    for (const QString& folder : folders) {
        // Standardized paths serve only for comparison; the folders are returned as first spelled,
        // in order, with the home's Trash first.
        const QString key = FileSystem::standardPath(folder);
        if (!seen.contains(key)) {
            seen.insert(key);
            unique.append(folder);
        }
    }
    return unique;
}

std::optional<bool> TrashStateMonitor::nativeTrashFull(PreferenceDomain& dockDomain) {
    if (!dockDomain.synchronize()) {
        return std::nullopt;
    }
    const std::optional<QVariant> value = dockDomain.value(trashFullKey);
    // `toBool` would also convert numbers and text, so the type is checked first; a stored number
    // counts as no answer.
    if (!value || value->typeId() != QMetaType::Bool) {
        return std::nullopt;
    }
    return value->toBool();
}

TrashState TrashStateMonitor::directoryState(const QString& path) {
    const Directory folder(::opendir(QFile::encodeName(path).constData()));
    if (!folder) {
        // A Trash folder that does not exist holds nothing, whereas one that may not be opened
        // could hold anything.
        return errno == ENOENT ? TrashState::empty : TrashState::unknown;
    }
    while (true) {
        // `readdir` returns null both at the end and on an error and leaves `errno` alone at the
        // end, so it is cleared before each call to tell the two apart.
        errno = 0;
        const dirent* entry = ::readdir(folder.get());
        if (entry == nullptr) {
            return errno == 0 ? TrashState::empty : TrashState::unknown;
        }
        if (!isPlaceholder(entry->d_name)) {
            return TrashState::full;
        }
    }
}

} // namespace pilvo
