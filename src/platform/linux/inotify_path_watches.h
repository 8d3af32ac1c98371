#pragma once

#include "platform/linux/file_descriptor.h"
#include "platform/path_watches.h"

#include <memory>
#include <thread>

namespace pilvo {

/// Path watches on one inotify instance, read by a thread of their own.
class InotifyPathWatches final : public PathWatches {
public:
    /// Null when the kernel gives no inotify instance (the per-user limit is reached).
    static std::unique_ptr<InotifyPathWatches> create(Handler handler);

    InotifyPathWatches(FileDescriptor inotify, FileDescriptor wake, Handler handler);
    ~InotifyPathWatches() override;
    InotifyPathWatches(const InotifyPathWatches&) = delete;
    InotifyPathWatches& operator=(const InotifyPathWatches&) = delete;

    int add(const QString& path) override;
    void remove(int watch) override;

private:
    void read();
    void report(const char* buffer, long length) const;

    FileDescriptor inotify_;
    FileDescriptor wake_;
    Handler handler_;
    std::thread reader_;
};

} // namespace pilvo
