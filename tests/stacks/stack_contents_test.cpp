/*
 * Tests how a folder becomes a sorted list of stack entries and which view that list gets. The
 * FolderListing tests run StackContents::load on real files in a temporary folder, through the
 * Linux directory reader. The others call entry, sorted, resolvedViewMode and the collator
 * directly with values made by hand, which covers fallbacks and ties that are hard to arrange on
 * disk. Expected orders are written as lists of titles.
 */
#include "core/error.h"
#include "platform/linux/directory_reader_linux.h"
#include "stacks/stack_contents.h"
#include "stacks/standard_collator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pilvo {
namespace {

// The url and the title are set separately, so two entries can share a title and differ in their
// place.
StackEntry named(const QString& url, const QString& title) {
    StackEntry entry;
    entry.url = url;
    entry.title = title;
    return entry;
}

DirectoryItemAttributes attributes(bool isDirectory, std::optional<QString> description = std::nullopt) {
    DirectoryItemAttributes made;
    made.isDirectory = isDirectory;
    made.typeDescription = std::move(description);
    return made;
}

std::vector<QString> titles(const std::vector<StackEntry>& entries) {
    std::vector<QString> result;
    for (const StackEntry& entry : entries) {
        result.push_back(entry.title);
    }
    return result;
}

// A failed ASSERT leaves this function but not the calling test, which carries on with the failure
// recorded.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

class FolderListing : public testing::Test {
protected:
    // Errors from the reader pass through as exceptions. The order is the one setting a caller can
    // vary.
    std::vector<StackEntry> load(const QString& path, StackSortOrder order = StackSortOrder::name) {
        return StackContents::load(reader, path,
                                   StackSettings{StackViewMode::automatic, order, StackDisplayMode::stack});
    }

    QString path(const QString& relative) const { return root.filePath(relative); }

    QTemporaryDir root;
    LinuxDirectoryReader reader;
};

TEST_F(FolderListing, FoldersThatCannotBeListedAreErrors) {
    touch(path("file.txt"));
    const std::vector<std::pair<QString, int>> cases{{path("missing"), ENOENT}, {path("file.txt"), ENOTDIR}};
    for (const auto& [folder, errnum] : cases) {
        try {
            // Has to throw; the line after it is reached just when the listing succeeded. A
            // missing path gives ENOENT, and a plain file gives ENOTDIR because it exists but
            // cannot be listed.
            load(folder);
            ADD_FAILURE() << "listed " << folder.toStdString();
        } catch (const Error& error) {
            EXPECT_TRUE(error.is(posixErrorDomain, errnum)) << error.message().toStdString();
        }
    }
}

TEST_F(FolderListing, AFolderThatMayNotBeReadIsAnError) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    ASSERT_TRUE(QDir().mkpath(path("Locked")));
    // No permission at all, not even for the owner.
    QFile::setPermissions(path("Locked"), QFileDevice::Permissions());
    EXPECT_THROW(load(path("Locked")), Error);
    // Restored so that the temporary folder can be removed at the end. The check above is a
    // non-fatal EXPECT for the same reason: the test gets here even when it fails.
    QFile::setPermissions(path("Locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(FolderListing, ListsVisibleItemsWithWhatTheFileSystemTells) {
    ASSERT_TRUE(QDir().mkpath(path("Empty")));
    // An empty folder is an empty list, not an error.
    EXPECT_TRUE(load(path("Empty")).empty());

    ASSERT_TRUE(QDir().mkpath(path("Stack/Sub")));
    // Lies beside Stack rather than in it, so the listing meets it through the link alone.
    ASSERT_TRUE(QDir().mkpath(path("Target")));
    touch(path("Stack/.hidden"));
    touch(path("Stack/picture.png"));
    touch(path("Stack/plainname"));
    ASSERT_TRUE(QFile::link(path("Target"), path("Stack/Linked")));
    ASSERT_TRUE(QFile::link(path("nowhere.weird"), path("Stack/dangling.weird")));

    const std::vector<StackEntry> entries = load(path("Stack"));
    // Fatal, because the checks below go by index. The order ignores case: by plain character
    // codes, Linked and Sub would come before the lower-case names. The hidden file is absent.
    ASSERT_EQ(titles(entries),
              (std::vector<QString>{"dangling.weird", "Linked", "picture.png", "plainname", "Sub"}));

    const StackEntry& dangling = entries[0];
    EXPECT_EQ(dangling.url, path("Stack/dangling.weird"));
    EXPECT_FALSE(dangling.isDirectory);
    // The link leads nowhere, so there is nothing to take dates from. Its kind comes from the
    // extension of the link's own name.
    EXPECT_FALSE(dangling.modificationDate || dangling.creationDate || dangling.dateAdded);
    EXPECT_EQ(dangling.kind, "WEIRD") << "an unreadable item is still listed";

    EXPECT_TRUE(entries[1].isDirectory) << "a link to a folder is listed as a folder";
    EXPECT_TRUE(entries[2].modificationDate && entries[2].dateAdded);
    EXPECT_FALSE(entries[2].kind.isEmpty());
    EXPECT_NE(entries[2].kind, "PNG") << "the type's description, not the extension";
    EXPECT_EQ(entries[3].kind, "") << "no extension and no known type";
    EXPECT_TRUE(entries[4].isDirectory);
    EXPECT_FALSE(entries[4].kind.isEmpty());
}

TEST(StackEntryKind, FallsBackToFolderOrTheUpperCasedExtension) {
    const std::vector<std::tuple<const char*, DirectoryItem, QString>> cases{
        {"a directory without a description", {"/f/Sub", "Sub", attributes(true)}, "Folder"},
        {"a file without a description", {"/f/a.tar.gz", "a.tar.gz", attributes(false)}, "GZ"},
        {"a file without an extension", {"/f/Makefile", "Makefile", attributes(false)}, ""},
        {"an item without attributes", {"/f/x.md", "x.md", std::nullopt}, "MD"},
        {"a description wins", {"/f/x.md", "x.md", attributes(false, "Markdown")}, "Markdown"},
    };
    // The last dot counts: a.tar.gz gives GZ and not TAR.GZ. Missing attributes are treated like a
    // file without a description.
    for (const auto& [name, item, kind] : cases) {
        EXPECT_EQ(StackContents::entry(item).kind, kind) << name;
    }
}

// Dates are seconds since the epoch, and an empty value means that the entry has no such date.
StackEntry dated(const QString& title, std::optional<qint64> added, std::optional<qint64> modified,
                 std::optional<qint64> created, const QString& kind = QString()) {
    const auto date = [](std::optional<qint64> seconds) -> std::optional<QDateTime> {
        return seconds ? std::optional(QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC)) : std::nullopt;
    };
    return StackEntry{"/f/" + title, title, false, false, date(added), date(modified), date(created), kind};
}

TEST(StackSorting, EachOrderWithItsFallbacksAndTieBreaks) {
    const std::vector<StackEntry> entries{
        dated("b", 100, 300, 200, "Text"), dated("undated", {}, {}, {}, "Image"),
        dated("a", {}, 500, 400, "text"),  dated("c", {}, {}, 250, "Image"),
        dated("d", 100, 300, 200, "Text"),
    };
    const std::vector<std::pair<StackSortOrder, std::vector<QString>>> cases{
        {StackSortOrder::name, {"a", "b", "c", "d", "undated"}},
        // Added, else created, else modified; equal dates follow the titles; no date comes last.
        {StackSortOrder::dateAdded, {"a", "c", "b", "d", "undated"}},
        {StackSortOrder::dateModified, {"a", "b", "d", "c", "undated"}},
        {StackSortOrder::dateCreated, {"a", "c", "b", "d", "undated"}},
        // Kinds compare without case; ties follow the titles.
        {StackSortOrder::kind, {"c", "undated", "a", "b", "d"}},
    };
    // Dates run from newest to oldest. For dateAdded, a has no added date and uses its created
    // 400, c uses 250, and b and d tie at 100 and follow their titles. For dateModified, c falls
    // back to its created 250 and lands behind b and d at 300. By kind, undated is not last, since
    // dates play no part there.
    for (const auto& [order, expected] : cases) {
        EXPECT_EQ(titles(StackContents::sorted(entries, order)), expected) << rawValue(order).toStdString();
    }
}

TEST(StackSorting, EqualTitlesFollowTheirURLsSoTheOrderIsTotal) {
    const StackEntry second = named("/f/z/Same", "Same");
    const StackEntry first = named("/f/a/same", "same");
    // The titles are equal when case is ignored, so the urls decide and /f/a comes before /f/z.
    // Both input orders are tried because a sort that left ties as they came would pass one of
    // them.
    const std::vector<StackEntry> sorted = StackContents::sorted({second, first}, StackSortOrder::name);
    EXPECT_EQ(sorted[0].url, "/f/a/same");
    EXPECT_EQ(StackContents::sorted({first, second}, StackSortOrder::name)[0].url, "/f/a/same");
}

TEST(StackSorting, NamesCompareDigitsByValueWithoutCaseEvenInTheCLocale) {
    // The C locale is included because its plain comparison goes by character codes, which would
    // put file10 before file2 and tell FILE from file.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        const StandardCollator collator(locale);
        EXPECT_LT(collator.compare("file2", "file10"), 0) << locale.name().toStdString();
        EXPECT_EQ(collator.compare("FILE", "file"), 0) << locale.name().toStdString();
    }
    // By value the numbers run 1, 2, 10, and the capital F of File2 makes no difference.
    const std::vector<StackEntry> sorted = StackContents::sorted(
        {named("/f/file10", "file10"), named("/f/File2", "File2"), named("/f/file1", "file1")},
        StackSortOrder::name);
    EXPECT_EQ(titles(sorted), (std::vector<QString>{"file1", "File2", "file10"}));
}

TEST(StackPresentation, AutomaticChoosesAFanOnlyForFewItemsThatFit) {
    const std::vector<std::tuple<const char*, StackViewMode, int, double, StackViewMode>> cases{
        {"seven items that just fit make a fan", StackViewMode::automatic, 7, 558, StackViewMode::fan},
        {"seven items a little too tall make a grid", StackViewMode::automatic, 7, 557.9,
         StackViewMode::grid},
        {"one item makes a fan", StackViewMode::automatic, 1, 186, StackViewMode::fan},
        {"eight items make a grid however high", StackViewMode::automatic, 8, 1e9, StackViewMode::grid},
        {"no items make a grid", StackViewMode::automatic, 0, 1e9, StackViewMode::grid},
        {"a list stays a list", StackViewMode::list, 3, 1000, StackViewMode::list},
        {"a fan stays a fan", StackViewMode::fan, 30, 10, StackViewMode::fan},
        {"a grid stays a grid", StackViewMode::grid, 1, 1000, StackViewMode::grid},
    };
    // For seven items the limit is inclusive: a height of 558 gives a fan and 557.9 a grid. Eight
    // items or none give a grid even with unlimited height. A mode asked for by name is returned
    // as it is, so 30 items in a height of 10 still make a fan.
    for (const auto& [name, requested, count, height, expected] : cases) {
        EXPECT_EQ(StackContents::resolvedViewMode(requested, count, height), expected) << name;
    }
}

} // namespace
} // namespace pilvo
