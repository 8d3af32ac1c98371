#pragma once

#include "platform/linux/file_descriptor.h"
#include "platform/linux/mount_table.h"

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <optional>

namespace pilvo {

/// Reports the mount points mounted and unmounted since the last look, watching
/// /proc/self/mountinfo from the event loop of the thread that made it.
class MountWatcher {
public:
    using Handler = std::function<void(const QStringList& mounted, const QStringList& unmounted)>;

    /// Null when the mount table cannot be opened.
    static std::unique_ptr<MountWatcher> create(Handler handler);

    MountWatcher(FileDescriptor mountInfo, Handler handler);
    MountWatcher(const MountWatcher&) = delete;
    MountWatcher& operator=(const MountWatcher&) = delete;

private:
    void mountsChanged();
    std::optional<MountTable> read() const;

    FileDescriptor mountInfo_;
    QSocketNotifier notifier_;
    Handler handler_;
    MountTable mounts_;
};

} // namespace pilvo
