#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace pilvo {

/// Keeps changes of one folder reported while it lives; destroying it stops them.
class FolderWatch {
public:
    virtual ~FolderWatch() = default;
};

/// Watches folders for changes of their entries (created, deleted, renamed, moved in or out) and
/// of the folder itself (attributes changed, deleted, moved). Writing into an entry's contents
/// does not count as a change of its folder.
class FolderWatcher {
public:
    virtual ~FolderWatcher() = default;

    /// Calls `changed` on the main thread after changes of the folder at `path` while the
    /// returned watch lives; a burst of changes may make one call. Null when the folder cannot be
    /// watched (it is missing, or the system's watches are used up).
    [[nodiscard]] virtual std::unique_ptr<FolderWatch> watch(const QString& path,
                                                             std::function<void()> changed) = 0;
};

} // namespace pilvo
