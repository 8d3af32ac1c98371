/*
 * Holds one descriptor of the mount table, lets the event loop signal changes on it, and reports
 * how each new reading differs from the stored one. The stored table is the baseline for the next
 * comparison.
 */
#include "platform/linux/mount_watcher.h"

#include "platform/linux/proc_fs.h"

#include <fcntl.h>

namespace pilvo {

std::unique_ptr<MountWatcher> MountWatcher::create(Handler handler) {
    FileDescriptor mountInfo(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    if (!mountInfo.isValid()) {
        return nullptr;
    }
    return std::make_unique<MountWatcher>(std::move(mountInfo), std::move(handler));
}

// The kernel flags a change of the mount table as an exceptional condition (POLLPRI).
MountWatcher::MountWatcher(FileDescriptor mountInfo, Handler handler)
    : mountInfo_(std::move(mountInfo)), notifier_(mountInfo_.get(), QSocketNotifier::Exception),
      handler_(std::move(handler)), mounts_(read().value_or(MountTable())) {
    // The notifier is both sender and context, so the connection ends with the watcher that `this`
    // points to.
    QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] { mountsChanged(); });
}

void MountWatcher::mountsChanged() {
    auto current = read();
    if (!current) {
        return; // compared with an empty table, every mount would look unmounted
    }
    const QStringList mounted = current->mountPointsMissingFrom(mounts_);
    const QStringList unmounted = mounts_.mountPointsMissingFrom(*current);
    // The baseline moves on before the handler runs, and also when nothing differs, as after a
    // remount that changes only options.
    mounts_ = std::move(*current);
    if (!mounted.isEmpty() || !unmounted.isEmpty()) {
        handler_(mounted, unmounted);
    }
}

std::optional<MountTable> MountWatcher::read() const {
    const auto text = ProcFs::readAll(mountInfo_.get());
    return text ? std::optional(MountTable::parse(*text)) : std::nullopt;
}

} // namespace pilvo
