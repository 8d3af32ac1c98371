/*
 * Checks that LinuxOwnerOnlyFiles gives folders mode 0700 and files mode 0600, even with a cleared
 * umask and over an older file with a wider mode. A missing file reads as no value, while other
 * failures throw Error. The fixture puts the old umask back after a test, because it applies to
 * the whole process.
 */
#include "core/error.h"
#include "platform/linux/owner_only_files_linux.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pilvo {
namespace {

mode_t modeOf(const QString& path) {
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

// With no umask to narrow them, created files would be world-readable unless made owner-only.
class OwnerOnlyFilesTest : public ::testing::Test {
protected:
    OwnerOnlyFilesTest() : previousMask_(::umask(0)) {}
    ~OwnerOnlyFilesTest() override { ::umask(previousMask_); }

    QTemporaryDir root_;
    LinuxOwnerOnlyFiles files_;

private:
    mode_t previousMask_;
};

TEST_F(OwnerOnlyFilesTest, FoldersAndReplacedFilesAreOwnerOnly) {
    const QString folder = root_.filePath(QStringLiteral("a/b"));
    files_.makeDirectory(folder);
    // The second call meets an existing folder and must succeed quietly.
    files_.makeDirectory(folder);
    EXPECT_EQ(modeOf(root_.filePath(QStringLiteral("a"))), 0700U);
    EXPECT_EQ(modeOf(folder), 0700U);

    const QString target = folder + QStringLiteral("/backup");
    QFile wide(target);
    ASSERT_TRUE(wide.open(QIODevice::WriteOnly));
    wide.write("old");
    wide.close();
    ::chmod(QFile::encodeName(target).constData(), 0644);

    files_.writeAtomically(target, QByteArrayLiteral("new"));

    EXPECT_EQ(modeOf(target), 0600U);
    EXPECT_EQ(files_.read(target), QByteArray("new"));
    // Hidden files are listed too, so a temporary file left over from the atomic write would show
    // up here.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("backup")});
}

TEST_F(OwnerOnlyFilesTest, MissingFilesReadAsNoneAndOtherFailuresThrow) {
    EXPECT_EQ(files_.read(root_.filePath(QStringLiteral("missing"))), std::nullopt);
    EXPECT_FALSE(files_.exists(root_.filePath(QStringLiteral("missing"))));
    EXPECT_THROW(files_.read(root_.path()), Error);
    EXPECT_THROW(files_.remove(root_.filePath(QStringLiteral("missing"))), Error);
    files_.writeAtomically(root_.filePath(QStringLiteral("file")), QByteArrayLiteral("x"));
    // A file of that name is in the way, so makeDirectory must not accept it as already made.
    EXPECT_THROW(files_.makeDirectory(root_.filePath(QStringLiteral("file"))), Error);
    // The parent folder "none" does not exist; the write fails instead of creating it.
    EXPECT_THROW(files_.writeAtomically(root_.filePath(QStringLiteral("none/file")), QByteArrayLiteral("x")),
                 Error);
}

} // namespace
} // namespace pilvo
