/*
 * Plays folder changes by keeping one entry, a path and a shared handler, for each live watch.
 * `watch` adds the entry, the returned object's destructor removes it, and `change` runs the
 * handlers in between. Watches refer back to the watcher, so it must outlive them.
 */
#include "support/fake_folder_watcher.h"

#include <algorithm>

namespace pilvo {

class FakeFolderWatcher::Watch final : public FolderWatch {
public:
    Watch(FakeFolderWatcher& watcher, std::shared_ptr<std::function<void()>> changed)
        : watcher_(watcher), changed_(std::move(changed)) {}
    ~Watch() override {
        // Matches the handler's pointer, not the path, so other watches of the same folder stay.
        std::erase_if(watcher_.watches_, [this](const Entry& entry) { return entry.changed == changed_; });
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

private:
    FakeFolderWatcher& watcher_;
    std::shared_ptr<std::function<void()>> changed_;
};

std::unique_ptr<FolderWatch> FakeFolderWatcher::watch(const QString& path, std::function<void()> changed) {
    if (unwatchable_.contains(path)) {
        return nullptr;
    }
    auto handler = std::make_shared<std::function<void()>>(std::move(changed));
    watches_.push_back({path, handler});
    return std::make_unique<Watch>(*this, std::move(handler));
}

bool FakeFolderWatcher::change(const QString& path) {
    // Copied first because a handler may add or end watches; the shared pointers also keep a
    // handler alive while it ends its own watch.
    std::vector<std::shared_ptr<std::function<void()>>> handlers;
    for (const Entry& entry : watches_) {
        if (entry.path == path) {
            handlers.push_back(entry.changed);
        }
    }
    for (const auto& handler : handlers) {
        // If the first handler ends the second watch, the second handler must not run.
        const bool live =
            std::ranges::any_of(watches_, [&](const Entry& entry) { return entry.changed == handler; });
        if (live) {
            (*handler)();
        }
    }
    return !handlers.empty();
}

QStringList FakeFolderWatcher::watchedPaths() const {
    QStringList paths;
    for (const Entry& entry : watches_) {
        paths.append(entry.path);
    }
    return paths;
}

} // namespace pilvo
