/*
 * Makes and removes a real mount and checks that a long-lived MountedVolumes notices both. The
 * steps run inside inPrivateMounts, and its optional result separates a machine that cannot do
 * this from a wrong answer.
 */
#include "platform/linux/mounted_volumes.h"
#include "private_mounts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/mount.h>

namespace pilvo {
namespace {

TEST(MountedVolumesTest, AMountMadeOrRemovedAfterAReadingIsSeen) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString point = folder.filePath(QStringLiteral("volume"));
    ASSERT_TRUE(QDir().mkpath(point));
    const auto passed = inPrivateMounts([&] {
        // One object serves all steps, so an outdated reading kept from an earlier step would be
        // found.
        MountedVolumes volumes;
        const auto lists = [&] {
            return std::ranges::any_of(volumes.current(),
                                       [&](const MountedVolume& volume) { return volume.path == point; });
        };
        const struct {
            const char* step;
            std::function<bool()> change;
            bool listed;
        } steps[] = {
            {"before the mount", [] { return true; }, false},
            {"after the mount", [&] { return mountScratch(point); }, true},
            {"once more without a change", [] { return true; }, true},
            {"after the unmount", [&] { return ::umount2(QFile::encodeName(point).constData(), 0) == 0; },
             false},
        };
        for (const auto& step : steps) {
            // The change runs first and the list is read only if it succeeded; a failed mount or
            // unmount thus counts as a wrong step too.
            if (!step.change() || lists() != step.listed) {
                std::fprintf(stderr, "wrong %s\n", step.step);
                return false;
            }
        }
        return true;
    });
    // No value means that the steps could not be run at all, false that one of them went wrong.
    if (!passed) {
        GTEST_SKIP() << "no private mounts on this machine";
    }
    EXPECT_TRUE(*passed);
}

} // namespace
} // namespace pilvo
