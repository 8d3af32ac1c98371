/*
 * Runs TrashMover and LinuxScriptRunner on real files and checks what a move names its result,
 * what emptying deletes and what it has to leave. The fixture points HOME at a temporary folder,
 * so the home Trash is a .Trash inside it and each test starts without one. Tests that need a
 * second volume do their work inside inPrivateMounts and hand back a bool; an empty result means
 * that the machine allows no private mounts, and the test is skipped.
 */
#include "core/error.h"
#include "platform/linux/script_runner_linux.h"
#include "platform/linux/trash_folders.h"
#include "platform/linux/trash_mover.h"
#include "platform/private_mounts.h"
#include "support/event_wait.h"
#include "support/qt_printing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pilvo {
namespace {

void write(const QString& path, const QByteArray& contents = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(contents);
    }
}

mode_t modeOf(const QString& path) {
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    // The mask drops the file type bits, so a folder with mode 040700 gives 0700. A path that
    // can't be read gives 0, as status starts zeroed.
    return status.st_mode & 07777;
}

QStringList entries(const QString& folder) {
    // Without Hidden the dot files would be missing, and without System the dangling links, so a
    // Trash that still holds them would look empty.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Runs with $HOME in a temporary folder.
class TrashTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Links in the temporary path are resolved first, because the tests compare whole paths as
        // text.
        home = QDir(folder.path()).canonicalPath();
        savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home));
    }
    void TearDown() override { qputenv("HOME", savedHome); }

    QString at(const QString& relative) const { return QDir(home).filePath(relative); }

    QTemporaryDir folder;
    QString home;
    QByteArray savedHome;
};

TEST_F(TrashTest, MovesIntoTheHomeTrashUnderANewNameInsteadOfReplacing) {
    write(at(QStringLiteral("Report.txt")), "first");
    EXPECT_EQ(TrashMover::moveToTrash(at(QStringLiteral("Report.txt"))),
              at(QStringLiteral(".Trash/Report.txt")));
    // The first move had to make .Trash itself, so this is the mode it chose.
    EXPECT_EQ(modeOf(at(QStringLiteral(".Trash"))), 0700u);
    write(at(QStringLiteral("Report.txt")), "second");
    write(at(QStringLiteral("Docs/inside")));
    // The taken name belongs to a file and the moved item is a folder, which makes no difference:
    // the folder becomes "Docs 2".
    write(at(QStringLiteral(".Trash/Docs")), "a file named like the folder");
    EXPECT_EQ(TrashMover::moveToTrash(at(QStringLiteral("Report.txt"))),
              at(QStringLiteral(".Trash/Report 2.txt")));
    EXPECT_EQ(TrashMover::moveToTrash(at(QStringLiteral("Docs"))), at(QStringLiteral(".Trash/Docs 2")));
    EXPECT_EQ(entries(at(QStringLiteral(".Trash"))),
              (QStringList{"Docs", "Docs 2", "Report 2.txt", "Report.txt"}));
    // The older file must still hold its own text; the listing alone would also fit a swap of the
    // two.
    QFile first(at(QStringLiteral(".Trash/Report.txt")));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "first");
}

TEST_F(TrashTest, NumbersGoBeforeTheExtensionOfFilesOnly) {
    // Only the last extension counts: the 2 goes between "a.tar" and ".gz". A leading dot starts
    // no extension, and a folder's name is kept whole even with a dot in it.
    EXPECT_EQ(TrashMover::candidateName(QStringLiteral("a.tar.gz"), false, 2), QStringLiteral("a.tar 2.gz"));
    EXPECT_EQ(TrashMover::candidateName(QStringLiteral(".profile"), false, 3), QStringLiteral(".profile 3"));
    EXPECT_EQ(TrashMover::candidateName(QStringLiteral("v1.2"), true, 2), QStringLiteral("v1.2 2"));
}

TEST_F(TrashTest, AMissingItemOrATrashThatIsALinkFails) {
    EXPECT_THROW(TrashMover::moveToTrash(at(QStringLiteral("missing"))), Error);
    QDir().mkpath(at(QStringLiteral("elsewhere")));
    // The link leads to a usable folder, so a move that followed it would succeed and leave a.txt
    // in elsewhere.
    ASSERT_TRUE(QFile::link(at(QStringLiteral("elsewhere")), at(QStringLiteral(".Trash"))));
    write(at(QStringLiteral("a.txt")));
    EXPECT_THROW(TrashMover::moveToTrash(at(QStringLiteral("a.txt"))), Error);
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("a.txt"))));
    EXPECT_TRUE(entries(at(QStringLiteral("elsewhere"))).isEmpty());
}

TEST_F(TrashTest, EmptyingDeletesLinksButNeverWhatTheyPointTo) {
    write(at(QStringLiteral("Keep/precious.txt")));
    write(at(QStringLiteral("kept.txt")));
    write(at(QStringLiteral(".Trash/old.txt")));
    write(at(QStringLiteral(".Trash/Folder/.hidden")));
    write(at(QStringLiteral(".Trash/Folder/Deeper/file")));
    // A link to a folder, a link to a file one level down and a link to nothing. Walking into the
    // first would delete precious.txt, and the last has no target, so an existence check that
    // follows links would miss it.
    QFile::link(at(QStringLiteral("Keep")), at(QStringLiteral(".Trash/folder link")));
    QFile::link(at(QStringLiteral("kept.txt")), at(QStringLiteral(".Trash/Folder/file link")));
    QFile::link(at(QStringLiteral("nowhere")), at(QStringLiteral(".Trash/dangling")));

    EXPECT_FALSE(LinuxScriptRunner::emptyTrash({at(QStringLiteral(".Trash"))}));
    EXPECT_TRUE(QFileInfo(at(QStringLiteral(".Trash"))).isDir());
    EXPECT_TRUE(entries(at(QStringLiteral(".Trash"))).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("Keep/precious.txt"))));
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("kept.txt"))));
}

TEST_F(TrashTest, EmptyingLeavesOtherMountsInsideTheTrashAndReportsThem) {
    const QString outside = at(QStringLiteral("Outside"));
    write(outside + QStringLiteral("/precious.txt"));
    const auto passed = inPrivateMounts([&] {
        const QString trash = at(QStringLiteral(".Trash"));
        QDir().mkpath(trash + QStringLiteral("/volume"));
        QDir().mkpath(trash + QStringLiteral("/Folder/bound"));
        // One mount lies directly in the Trash, the other a level deeper. Outside is on the same
        // filesystem as the Trash, so comparing device numbers wouldn't tell the bind mount from a
        // plain folder.
        if (!mountScratch(trash + QStringLiteral("/volume")) ||
            !bindMount(outside, trash + QStringLiteral("/Folder/bound"))) {
            return false;
        }
        write(trash + QStringLiteral("/volume/on another volume"));
        write(trash + QStringLiteral("/plain"));
        const std::optional<ScriptFailure> failure = LinuxScriptRunner::emptyTrash({trash});
        // Folder stays as well, since it holds a mount point, but only the two mounts are counted
        // and named.
        const QString expected =
            QStringLiteral("2 items in the Trash couldn’t be deleted: %1/Folder/bound (Invalid "
                           "cross-device link), %1/volume (Invalid cross-device link).")
                .arg(trash);
        const bool ok = failure && failure->message == expected &&
                        QFileInfo::exists(trash + QStringLiteral("/volume/on another volume")) &&
                        QFileInfo::exists(trash + QStringLiteral("/Folder/bound/precious.txt")) &&
                        !QFileInfo::exists(trash + QStringLiteral("/plain"));
        if (!ok) {
            std::fprintf(stderr, "failure: %s\n",
                         failure ? qPrintable(failure->message.value_or("")) : "none");
        }
        return ok;
    });
    if (!passed) {
        GTEST_SKIP() << "no private mounts on this machine";
    }
    EXPECT_TRUE(*passed);
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/precious.txt")));
}

TEST_F(TrashTest, AnotherVolumeHasItsOwnOwnerOnlyTrashThatIsEmptiedToo) {
    const QString volume = at(QStringLiteral("Volume"));
    QDir().mkpath(volume);
    const auto passed = inPrivateMounts([&] {
        if (!mountScratch(volume)) {
            return false;
        }
        write(volume + QStringLiteral("/Inbox/letter.txt"));
        // Each user has a folder of their own on the volume: user id 1000 gives
        // Volume/.Trashes/1000.
        const QString ownTrash = volume + QStringLiteral("/.Trashes/%1").arg(::geteuid());
        const QString moved = TrashMover::moveToTrash(volume + QStringLiteral("/Inbox/letter.txt"));
        // existing() must name the new folder too, because the emptying below is given just the
        // folders it lists.
        const bool inVolumeTrash = moved == ownTrash + QStringLiteral("/letter.txt") &&
                                   modeOf(ownTrash) == 0700 && TrashFolders::existing().contains(ownTrash);
        const bool emptied =
            !LinuxScriptRunner::emptyTrash(TrashFolders::existing()) && entries(ownTrash).isEmpty();
        if (!inVolumeTrash || !emptied) {
            std::fprintf(stderr, "moved to %s, in volume trash %d, emptied %d\n", qPrintable(moved),
                         inVolumeTrash, emptied);
        }
        return inVolumeTrash && emptied;
    });
    if (!passed) {
        GTEST_SKIP() << "no private mounts on this machine";
    }
    EXPECT_TRUE(*passed);
}

TEST_F(TrashTest, TheRunnerEmptiesOffTheMainThreadAndKnowsNoOtherScript) {
    write(at(QStringLiteral(".Trash/old.txt")));
    LinuxScriptRunner runner([this] { return QStringList{at(QStringLiteral(".Trash"))}; });
    // The outer value tells whether the completion has run, the inner one whether it brought a
    // failure.
    std::optional<std::optional<ScriptFailure>> emptied, other;
    runner.run(ScriptRunner::emptyTrashScript,
               [&](std::optional<ScriptFailure> failure) { emptied = failure; });
    runner.run(QStringLiteral("tell application \"Finder\" to quit"),
               [&](std::optional<ScriptFailure> failure) { other = failure; });
    ASSERT_TRUE(waitUntil([&] { return emptied && other; }));
    EXPECT_FALSE(*emptied);
    EXPECT_TRUE(entries(at(QStringLiteral(".Trash"))).isEmpty());
    // An unknown script is reported through the completion as well, so a caller has one place to
    // look.
    ASSERT_TRUE(*other);
    EXPECT_EQ((*other)->message, QStringLiteral("This script can’t be run on this system."));
}

} // namespace
} // namespace pilvo
