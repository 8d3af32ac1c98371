#pragma once

#include <QStringList>
#include <set>
#include <string_view>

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

private:
    std::set<std::pair<int, QString>> mounts_;
};

} // namespace pilvo
