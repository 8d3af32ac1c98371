#include "platform/linux/mount_table.h"
#include "support/qt_printing.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

TEST(MountTableTest, ComparesMountsByIdAndPoint) {
    const MountTable before = MountTable::parse("22 1 0:21 / / rw - ext4 /dev/sda1 rw\n"
                                                "30 22 0:40 / /media/My\\040Disk rw - vfat /dev/sdb1 rw\n"
                                                "31 22 0:41 / /mnt/a rw - tmpfs none rw\n");
    // 30 went, 31 was reused for another mount point, 32 is new; a malformed line is left out.
    const MountTable after = MountTable::parse("22 1 0:21 / / rw - ext4 /dev/sda1 rw\n"
                                               "31 22 0:42 / /mnt/b rw - tmpfs none rw\n"
                                               "garbage\n"
                                               "32 22 0:43 / /mnt/tab\\011name\\134 rw - tmpfs none rw");
    EXPECT_EQ(after.mountPointsMissingFrom(before),
              (QStringList{QStringLiteral("/mnt/b"), QStringLiteral("/mnt/tab\tname\\")}));
    EXPECT_EQ(before.mountPointsMissingFrom(after),
              (QStringList{QStringLiteral("/media/My Disk"), QStringLiteral("/mnt/a")}));
    EXPECT_TRUE(after.mountPointsMissingFrom(after).isEmpty());
}

} // namespace
} // namespace pilvo
