#pragma once

#include "platform/linux/file_descriptor.h"
#include "platform/mounted_volume.h"

#include <mutex>
#include <optional>
#include <vector>

namespace pilvo {

/// The volumes mounted now (see `MountTable::volumes()`) whose mount point is a folder this user
/// can enter; a mount this user cannot reach holds none of this user's files. For callers that ask
/// often: /proc/self/mountinfo stays open and is read again only when the kernel reports a change
/// of the mount table on it. Safe on any thread.
class MountedVolumes {
public:
    /// Throws `Error` when the mount table cannot be opened or read.
    std::vector<MountedVolume> current();

private:
    bool tableChanged();
    void read();

    std::mutex mutex_;
    FileDescriptor mountInfo_;
    /// The mounts of the last reading, before the check of their mount points.
    std::optional<std::vector<MountedVolume>> mounted_;
};

} // namespace pilvo
