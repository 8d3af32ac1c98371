/*
 * Feeds mount tables in the format of Linux's mountinfo to the parser and checks the two questions
 * asked of them. Comparing two tables gives the mount points that one has and the other lacks;
 * listing volumes drops kernel interfaces and marks network mounts as not local. The texts are
 * fixed, so no real mount is involved.
 */
#include "platform/linux/mount_table.h"
#include "support/qt_printing.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

TEST(MountTableTest, ComparesMountsByIdAndPoint) {
    // The first field is the mount's id and the fifth its mount point. Characters that would break
    // the columns are written in octal: \040 is a space, \011 a tab and \134 a backslash.
    const MountTable before = MountTable::parse("22 1 0:21 / / rw - ext4 /dev/sda1 rw\n"
                                                "30 22 0:40 / /media/My\\040Disk rw - vfat /dev/sdb1 rw\n"
                                                "31 22 0:41 / /mnt/a rw - tmpfs none rw\n");
    // 30 went, 31 was reused for another mount point, 32 is new; a malformed line is left out.
    const MountTable after = MountTable::parse("22 1 0:21 / / rw - ext4 /dev/sda1 rw\n"
                                               "31 22 0:42 / /mnt/b rw - tmpfs none rw\n"
                                               "garbage\n"
                                               "32 22 0:43 / /mnt/tab\\011name\\134 rw - tmpfs none rw");
    // A mount is the same only if id and point both match. Id 31 is in both tables, at /mnt/a and
    // then at /mnt/b, so it counts as one mount gone and one new.
    EXPECT_EQ(after.mountPointsMissingFrom(before),
              (QStringList{QStringLiteral("/mnt/b"), QStringLiteral("/mnt/tab\tname\\")}));
    // The same comparison the other way round gives the mounts that went.
    EXPECT_EQ(before.mountPointsMissingFrom(after),
              (QStringList{QStringLiteral("/media/My Disk"), QStringLiteral("/mnt/a")}));
    EXPECT_TRUE(after.mountPointsMissingFrom(after).isEmpty());
}

TEST(MountTableTest, VolumesAreTheMountsThatHoldFilesWithNetworkOnesNotLocal) {
    // The type is the field after the lone dash. It has no fixed column, because optional fields
    // such as shared:12 may stand before the dash, as in the /proc line.
    const MountTable table = MountTable::parse("22 1 0:21 / / rw - ext4 /dev/sda1 rw\n"
                                               "23 22 0:5 / /proc rw,nosuid shared:12 - proc proc rw\n"
                                               "24 22 0:6 / /sys rw master:1 - sysfs sysfs rw\n"
                                               "25 24 0:7 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
                                               "30 22 0:40 / /media/My\\040Disk rw - vfat /dev/sdb1 rw\n"
                                               "31 22 0:41 / /run/user/501 rw - tmpfs tmpfs rw\n"
                                               "32 22 0:42 / /mnt/nfs rw - nfs4 host:/export rw\n"
                                               "33 22 0:43 / /mnt/smb rw - cifs //host/share rw\n"
                                               "34 22 0:44 / /mnt/ssh rw - fuse.sshfs ann@host: rw\n"
                                               "35 22 0:45 / /mnt/ntfs rw - fuseblk /dev/sdc1 rw\n"
                                               "36 22 0:46 / /mnt/odd rw\n");
    // FUSE mounts differ by type: fuse.sshfs reaches another host, while fuseblk sits on a block
    // device and is local.
    EXPECT_EQ(table.volumes(), (std::vector<MountedVolume>{
                                   {QStringLiteral("/"), true},
                                   {QStringLiteral("/media/My Disk"), true},
                                   {QStringLiteral("/run/user/501"), true},
                                   {QStringLiteral("/mnt/nfs"), false},
                                   {QStringLiteral("/mnt/smb"), false},
                                   {QStringLiteral("/mnt/ssh"), false},
                                   {QStringLiteral("/mnt/ntfs"), true},
                                   {QStringLiteral("/mnt/odd"), true},
                               }))
        << "kernel interfaces are left out; a line without a type counts as local";
}

} // namespace
} // namespace pilvo
