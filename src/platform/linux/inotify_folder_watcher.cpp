#include "platform/linux/inotify_folder_watcher.h"

#include "core/main_thread.h"
#include "platform/linux/inotify_path_watches.h"

#include <atomic>

namespace pilvo {

namespace {

// What the reader thread shares with the main thread. At most one report waits on the main
// thread at a time, so a burst of changes makes one call.
struct WatchState {
    std::function<void()> changed;
    std::atomic<bool> reportPending{false};
};

class InotifyFolderWatch final : public FolderWatch {
public:
    InotifyFolderWatch(std::shared_ptr<WatchState> state, std::unique_ptr<InotifyPathWatches> watches)
        : state_(std::move(state)), watches_(std::move(watches)) {}

private:
    std::shared_ptr<WatchState> state_;
    std::unique_ptr<InotifyPathWatches> watches_;
};

} // namespace

std::unique_ptr<FolderWatch> InotifyFolderWatcher::watch(const QString& path, std::function<void()> changed) {
    auto state = std::make_shared<WatchState>();
    state->changed = std::move(changed);
    // The main thread's report holds the state weakly: once the watch is gone it does nothing.
    auto watches = InotifyPathWatches::create([weakState = std::weak_ptr<WatchState>(state)](int) {
        const auto shared = weakState.lock();
        if (!shared || shared->reportPending.exchange(true)) {
            return;
        }
        dispatchToMain([weakState] {
            if (const auto current = weakState.lock()) {
                current->reportPending = false;
                // A copy: the handler may drop the watch.
                const auto handler = current->changed;
                handler();
            }
        });
    });
    if (!watches || watches->add(path) < 0) {
        return nullptr;
    }
    return std::make_unique<InotifyFolderWatch>(std::move(state), std::move(watches));
}

} // namespace pilvo
