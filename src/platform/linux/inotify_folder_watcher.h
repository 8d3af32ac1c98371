#pragma once

#include "platform/folder_watcher.h"

namespace pilvo {

/// Folder watches through inotify (`InotifyPathWatches`), one instance and reader thread per
/// watch.
class InotifyFolderWatcher final : public FolderWatcher {
public:
    std::unique_ptr<FolderWatch> watch(const QString& path, std::function<void()> changed) override;
};

} // namespace pilvo
