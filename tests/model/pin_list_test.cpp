/*
 * Checks the rules for the list of pinned items: which pins may stay, what kind a path has, and
 * where a moved or new pin lands. Identity is decided by an itemID function passed in by the
 * caller, here a small table, so that different paths can mean the same item. The placement tests
 * use two views of one dock, the displayed items and the stored pins. An index refers to the
 * first, while the result is a new version of the second.
 */
#include "model/pin_list.h"
#include "model/pin_printing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

using Kind = DockItem::Kind;

// Links resolve by a table, so that two paths can name one item.
QString itemID(const QString& path) {
    if (path == QStringLiteral("/System/Library/CoreServices/Finder.app")) {
        return PinList::finderID;
    }
    return path.startsWith(QStringLiteral("/link/")) ? QStringLiteral("/real/") + path.mid(6) : path;
}

Pin pin(const QString& path, Kind kind = Kind::application) {
    return {path, kind, std::nullopt};
}

// Placement is compared by path only, so titles and kinds play no part in those expectations.
std::vector<QString> paths(const std::vector<Pin>& pins) {
    std::vector<QString> result;
    for (const Pin& p : pins) {
        result.push_back(p.path);
    }
    return result;
}

TEST(PinList, SanitizedDropsFinderTrashTheProgramAndLaterDuplicates) {
    const std::vector<Pin> pins{
        {QStringLiteral("/real/Notes.app"), Kind::application, QStringLiteral("Notes")},
        pin(QStringLiteral("/System/Library/CoreServices/Finder.app")),
        pin(QStringLiteral("/x/.Trash"), Kind::trash),
        pin(QStringLiteral("/opt/Pilvo.app")),
        pin(QStringLiteral("/link/Notes.app")),
        pin(QStringLiteral("/link/Projects"), Kind::folder),
        pin(QStringLiteral("/real/Projects"), Kind::folder),
    };

    const std::vector<Pin> kept = PinList::sanitized(pins, itemID, QStringLiteral("/opt/Pilvo.app"));

    // Of two pins for one item the earlier survives as it was written: pins[5] keeps its "/link/"
    // path though pins[6] names the real one, and pins[0] keeps its title.
    EXPECT_EQ(kept, (std::vector<Pin>{pins[0], pins[5]}));
}

// Without a bundle the program's folder is an ordinary folder: a pin of it must survive a restart.
TEST(PinList, ProgramFolderPinSurvivesWhenTheProgramHasNoBundle) {
    EXPECT_EQ(PinList::ownBundlePath(QStringLiteral("/opt/pilvo/bin")), std::nullopt);
    // The extension must be in lower case here, whereas kind, tested below, also takes
    // "Missing.APP" for an application.
    EXPECT_EQ(PinList::ownBundlePath(QStringLiteral("/opt/Pilvo.APP")), std::nullopt);
    EXPECT_EQ(PinList::ownBundlePath(QStringLiteral("/opt/Pilvo.app")), QStringLiteral("/opt/Pilvo.app"));

    const std::vector<Pin> pins{pin(QStringLiteral("/opt/pilvo/bin"), Kind::folder)};
    EXPECT_EQ(PinList::sanitized(pins, itemID, PinList::ownBundlePath(QStringLiteral("/opt/pilvo/bin"))),
              pins);
}

TEST(PinList, KindFollowsTheExtensionThenTheFileSystem) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("Folder")));
    QFile file(root.filePath(QStringLiteral("notes.txt")));
    // Opening for writing creates the file, which is all that kind needs to see.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));

    // Nothing exists at this path, so the extension alone decides. The last check shows the other
    // end: a missing path without that extension counts as a file.
    EXPECT_EQ(PinList::kind(root.filePath(QStringLiteral("Missing.APP"))), Kind::application);
    EXPECT_EQ(PinList::kind(root.filePath(QStringLiteral("Folder"))), Kind::folder);
    EXPECT_EQ(PinList::kind(file.fileName()), Kind::file);
    EXPECT_EQ(PinList::kind(root.filePath(QStringLiteral("missing"))), Kind::file);
}

// The dock as displayed: Finder, pinned A B C, running R1 R2, pinned F1 F2 and file D, the Trash.
std::vector<DockItem> displayedItems() {
    auto item = [](const char* id, Kind kind, bool pinned) {
        DockItem result;
        result.id = QString::fromLatin1(id);
        // The ID equals the path, so what itemID returns for a pin can be matched with a displayed
        // item.
        result.url = result.id;
        result.kind = kind;
        result.isPinned = pinned;
        return result;
    };
    // Positions matter to the cases below: Finder is 0, A to C are 1 to 3, R1 and R2 are 4 and 5,
    // F1, F2 and D are 6 to 8, and the Trash is 9.
    return {item("com.apple.finder", Kind::application, true),
            item("/real/A", Kind::application, true),
            item("/real/B", Kind::application, true),
            item("/real/C", Kind::application, true),
            item("/real/R1", Kind::application, false),
            item("/real/R2", Kind::application, false),
            item("/real/F1", Kind::folder, true),
            item("/real/F2", Kind::folder, true),
            item("/real/D", Kind::file, true),
            item("pilvo.trash", Kind::trash, true)};
}

// The same dock as stored. Finder, the running applications and the Trash are absent, so a
// displayed position can't be used as an index into this list.
std::vector<Pin> displayedPins() {
    return {pin(QStringLiteral("/real/A")),
            pin(QStringLiteral("/real/B")),
            pin(QStringLiteral("/real/C")),
            pin(QStringLiteral("/real/F1"), Kind::folder),
            pin(QStringLiteral("/real/F2"), Kind::folder),
            pin(QStringLiteral("/real/D"), Kind::file)};
}

struct PlacementCase {
    const char* name;
    Pin pin;
    // A gap in the displayed row, counted while the moved item is still in its old place. Without
    // a value the pin goes to the end of its group.
    std::optional<int> index;
    std::vector<QString> expected;
};

class PinPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(PinPlacement, LandsInItsGroupAtTheDisplayedPosition) {
    const PlacementCase& row = GetParam();
    EXPECT_EQ(paths(PinList::inserted(displayedPins(), row.pin, row.index, displayedItems(), itemID)),
              row.expected);
}

// Applications form one group, folders and files together the other, and a pin never leaves its
// own. Index 3 is the gap before C; once A has left its old place, it lands between B and C. Index
// 5 lies between R1 and R2, past the pinned applications, so A becomes the last of them. Index 2
// lies left of the folders, so F2 becomes the first of its group. For "/link/A" the old pin of
// that item is removed and the new path takes its place.
INSTANTIATE_TEST_SUITE_P(
    PinList, PinPlacement,
    testing::Values(
        PlacementCase{"application_moved_past_its_right_neighbour_counts_its_old_place",
                      pin("/real/A"),
                      3,
                      {"/real/B", "/real/A", "/real/C", "/real/F1", "/real/F2", "/real/D"}},
        PlacementCase{"application_moved_among_running_ones_ends_its_group",
                      pin("/real/A"),
                      5,
                      {"/real/B", "/real/C", "/real/A", "/real/F1", "/real/F2", "/real/D"}},
        PlacementCase{"application_moved_among_folders_ends_its_group",
                      pin("/real/B"),
                      7,
                      {"/real/A", "/real/C", "/real/B", "/real/F1", "/real/F2", "/real/D"}},
        PlacementCase{"folder_moved_among_applications_starts_its_group",
                      pin("/real/F2", Kind::folder),
                      2,
                      {"/real/A", "/real/B", "/real/C", "/real/F2", "/real/F1", "/real/D"}},
        PlacementCase{"position_past_the_end_ends_the_group",
                      pin("/real/F1", Kind::folder),
                      100,
                      {"/real/A", "/real/B", "/real/C", "/real/F2", "/real/D", "/real/F1"}},
        PlacementCase{"negative_position_starts_the_group",
                      pin("/real/D", Kind::file),
                      -3,
                      {"/real/A", "/real/B", "/real/C", "/real/D", "/real/F1", "/real/F2"}},
        PlacementCase{"running_application_dragged_between_pins_is_pinned_there",
                      pin("/real/R1"),
                      2,
                      {"/real/A", "/real/R1", "/real/B", "/real/C", "/real/F1", "/real/F2", "/real/D"}},
        PlacementCase{"new_pin_without_index_ends_its_group",
                      pin("/real/X"),
                      std::nullopt,
                      {"/real/A", "/real/B", "/real/C", "/real/X", "/real/F1", "/real/F2", "/real/D"}},
        PlacementCase{"pin_reached_through_a_link_replaces_the_pin_of_its_item",
                      pin("/link/A"),
                      3,
                      {"/real/B", "/link/A", "/real/C", "/real/F1", "/real/F2", "/real/D"}}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace pilvo
