/*
 * Tests the path helpers of FileSystem, from pure text handling to questions put to the disk.
 * standardPath tidies a path without following links, while resolvedStandardPath follows them, and
 * the two treat ".." differently for that reason. The fixture supplies a real folder tree in which
 * links can be made, and one test points HOME at it to check the user's folders.
 */
#include "platform/file_system.h"
#include "support/qt_printing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores, and no duplicates.
struct PathCase {
    const char* name;
    QString path;
    QString expected;
};

class StandardPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(StandardPathTest, RemovesDotsAndSlashes) {
    EXPECT_EQ(FileSystem::standardPath(GetParam().path), GetParam().expected);
}

// In "a/../../b" the first ".." cancels a, and the second has nothing left to cancel, so it stays:
// "../b". In an absolute path such a surplus ".." is dropped, since nothing lies above the root.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandardPathTest,
    testing::Values(PathCase{"dot_dot_climbs_one_folder", "/a/b/../c", "/a/c"},
                    PathCase{"dots_repeated_and_trailing_slashes_go", "/a/./b//c/", "/a/b/c"},
                    PathCase{"dot_dot_stops_at_the_root", "/../a/..", "/"},
                    PathCase{"relative_path_keeps_leading_dot_dots", "a/../../b", "../b"},
                    PathCase{"empty_path_stays_empty", "", ""}),
    [](const auto& row) { return std::string(row.param.name); });

class FileSystemTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // The temporary folder may itself lie behind a link (/tmp); compare with its real path.
        root_ = QDir(folder_.path()).canonicalPath();
        // The nesting matters: a link in root_ to deep/real has another parent than its target, so
        // climbing from the link and climbing from the target give different results.
        ASSERT_TRUE(QDir(root_).mkpath(QStringLiteral("deep/real")));
    }

    void link(const QString& target, const QString& name) const {
        ASSERT_TRUE(QFile::link(target, root_ + QLatin1Char('/') + name));
    }

    QTemporaryDir folder_;
    QString root_;
};

TEST_F(FileSystemTest, ResolvedPathFollowsLinksComponentByComponent) {
    link(root_ + QStringLiteral("/deep/real"), QStringLiteral("link"));
    link(root_ + QStringLiteral("/nowhere"), QStringLiteral("dangling"));
    // In "/missing/../link/./" the absent folder is cancelled by the ".." after it, and the link
    // is still followed. A link to nothing resolves to its own path, not to the missing target.
    const struct {
        QString path;
        QString expected;
    } cases[] = {
        {root_ + QStringLiteral("/link"), root_ + QStringLiteral("/deep/real")},
        // ".." after a link climbs from the link's target, as the kernel does.
        {root_ + QStringLiteral("/link/.."), root_ + QStringLiteral("/deep")},
        // What does not exist yet is kept as written, below the resolved part.
        {root_ + QStringLiteral("/link/new/file"), root_ + QStringLiteral("/deep/real/new/file")},
        {root_ + QStringLiteral("/missing/../link/./"), root_ + QStringLiteral("/deep/real")},
        {root_ + QStringLiteral("/dangling"), root_ + QStringLiteral("/dangling")},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(FileSystem::resolvedStandardPath(path), expected) << path.toStdString();
    }
}

TEST_F(FileSystemTest, ExistenceFollowsLinks) {
    link(root_ + QStringLiteral("/deep"), QStringLiteral("folder-link"));
    link(root_ + QStringLiteral("/nowhere"), QStringLiteral("dangling"));
    EXPECT_TRUE(FileSystem::isDirectory(root_ + QStringLiteral("/folder-link")));
    // The link itself is there, but the question is asked of its target, which is not.
    EXPECT_FALSE(FileSystem::exists(root_ + QStringLiteral("/dangling")));
    EXPECT_FALSE(FileSystem::isDirectory(root_ + QStringLiteral("/missing")));
    EXPECT_FALSE(FileSystem::exists(QString()));
}

TEST(FileSystemNameTest, DisplayNameIsTheLastComponent) {
    EXPECT_EQ(FileSystem::displayName(QStringLiteral("/Users/me/Documents/")), QStringLiteral("Documents"));
    // The root has no last component, so it is shown as the slash itself rather than as an empty
    // name.
    EXPECT_EQ(FileSystem::displayName(QStringLiteral("/")), QStringLiteral("/"));
}

TEST_F(FileSystemTest, DownloadsFolderOnlyWhenTheHomeHasOne) {
    // HOME belongs to the whole process, so its value is kept here and put back at the end for the
    // tests that follow.
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", root_.toLocal8Bit());
    // This folder was never created: its path is given regardless, whereas the downloads folder is
    // only reported when it exists.
    EXPECT_EQ(FileSystem::applicationSupportDirectory(),
              root_ + QStringLiteral("/Library/Application Support"));
    EXPECT_EQ(FileSystem::downloadsDirectory(), std::nullopt);
    ASSERT_TRUE(QDir(root_).mkdir(QStringLiteral("Downloads")));
    // The same call gave nothing a moment ago, so the answer has to come from the disk each time
    // and not from an earlier result.
    EXPECT_EQ(FileSystem::downloadsDirectory(), root_ + QStringLiteral("/Downloads"));
    qputenv("HOME", savedHome);
}

} // namespace
} // namespace pilvo
