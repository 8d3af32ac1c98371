#pragma once

#include "platform/mounted_volume.h"

#include <QStringList>
#include <set>
#include <string_view>
#include <vector>

namespace pilvo {

/// The mounts of one reading of /proc/self/mountinfo. A mount is its id with its mount point, so
/// an id the kernel reuses for another mount point counts as another mount.
class MountTable {
public:
    /// Reads the text of a mountinfo file; malformed lines are left out.
    static MountTable parse(std::string_view mountInfo);

    /// The mount points of the mounts in this table that `other` lacks, in mount id order.
    QStringList mountPointsMissingFrom(const MountTable& other) const;

    /// Every mount point, in mount id order.
    QStringList mountPoints() const;

    /// The mounts of this process now; empty when the table cannot be read.
    static MountTable current();

    /// The mounts that can hold files, in the file's order: kernel interfaces (proc, sysfs, cgroup
    /// and the like) are left out; network file systems are marked as not local.
    std::vector<MountedVolume> volumes() const;

private:
    struct Mount {
        QString point;
        QString fileSystem;
    };

    std::set<std::pair<int, QString>> mounts_;
    std::vector<Mount> inOrder_;
};

} // namespace pilvo
