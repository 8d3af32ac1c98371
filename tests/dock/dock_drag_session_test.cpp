/*
 * Takes DockDragSession through drags of dock tiles and of outside files. A tile drag runs from
 * begin through updateInternal to an optional dropInternal, and end closes it, clears its state
 * and may ask for a removal. Outside files need no begin: externalOperation tells what a drop
 * would do and dropExternal gives the action. Results are variant values that the tests inspect.
 * Two numberings meet here: entries and frames count the minimised window, items does not, so the
 * Trash is 6 in the former and 5 in the latter.
 */
#include "dock/input/dock_drag_session.h"
#include "model/dock_model.h"
#include "support/qt_printing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

using Session = DockDragSession;

// Finder has the same kind as other applications, so its id, title and URL are all that set it
// apart. Other items get a path made from their id, such as /items/maps.
DockItem item(const QString& id, DockItem::Kind kind, bool pinned = true) {
    DockItem made;
    made.id = id;
    made.url = id == QStringLiteral("finder") ? DockModel::finderURL : QStringLiteral("/items/") + id;
    made.title = id;
    made.kind = kind;
    made.isPinned = pinned;
    return made;
}

/// Finder, three applications (the last one running, not pinned), a folder, a minimised window
/// and the Trash: 48-pt tiles 60 pt apart from x 100, so the middles lie at 124, 184, 244, ….
class DragSession : public ::testing::Test {
protected:
    DragSession() {
        items = {
            item("finder", DockItem::Kind::application), item("mail", DockItem::Kind::application),
            item("notes", DockItem::Kind::application),  item("maps", DockItem::Kind::application, false),
            item("docs", DockItem::Kind::folder),        item("trash", DockItem::Kind::trash)};
        for (std::size_t i = 0; i < items.size(); ++i) {
            // The window goes in just before the Trash, which is item 5. From here on an entry's
            // index is one higher than its item's.
            if (i == 5) {
                DockWindow window;
                window.id = QStringLiteral("7");
                entries.push_back(DockEntry::window(window, nullptr));
            }
            entries.push_back(DockEntry::item(items[i]));
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // One frame per entry, in the same order, since an index found in entries is used
            // directly in frames. The tops lie at 10 + 48 = 58.
            frames.emplace_back(100 + 60.0 * static_cast<double>(i), 10, 48, 48);
        }
    }

    // Gives the index among entries, not items, or -1 for an unknown key.
    int indexOf(const QString& key) const {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].key() == key) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    bool begin(const QString& key) { return session.begin(entries, indexOf(key), frames); }

    /// Moves an internal drag along `xs`, the separator after the applications.
    void dragThrough(std::initializer_list<double> xs) {
        for (double x : xs) {
            session.updateInternal({x, 30}, frames, separator);
        }
    }

    // The key must be one of the entries, because the index is used without a check for -1.
    Point over(const QString& key) const {
        const Rect& frame = frames[static_cast<std::size_t>(indexOf(key))];
        return {frame.midX(), frame.midY()};
    }

    // Builds how a drag finished. The defaults describe a plain release that nobody accepted, with
    // the button up and no key involved, which is the case that can remove an item; an empty point
    // means the end position is unknown.
    static Session::End ended(std::optional<Point> point, bool accepted = false, bool buttonPressed = false,
                              bool endedByKey = false) {
        return {
            .accepted = accepted, .point = point, .buttonPressed = buttonPressed, .endedByKey = endedByKey};
    }

    // What must hold after end, whatever action it returned: leftovers from one drag would show up
    // in the next, as the tests reuse the session.
    static void expectCleared(const Session& session) {
        EXPECT_FALSE(session.activeID());
        EXPECT_FALSE(session.reorderSlot());
        EXPECT_TRUE(session.reorderSlots().empty());
        EXPECT_FALSE(session.dropIndex());
    }

    std::vector<DockItem> items;
    std::vector<DockEntry> entries;
    DockLayout::Frames frames;
    // The index of the first entry after the applications, docs. It limits the slots of a dragged
    // application to 1 through 3.
    const int separator = 4;
    Session session;
};

TEST_F(DragSession, FinderTheTrashAndWindowsNeverStartADrag) {
    for (const char* key : {"finder", "trash", "window-7"}) {
        EXPECT_FALSE(begin(QString::fromLatin1(key))) << key;
        EXPECT_FALSE(session.isActive()) << key;
    }
    EXPECT_TRUE(begin(QStringLiteral("docs")));
    EXPECT_EQ(session.activeID(), QStringLiteral("docs"));
    EXPECT_FALSE(session.reorderSlot()) << "only applications get a slot";
}

TEST_F(DragSession, SlotStepsWithHysteresisAndStaysAmongTheApplications) {
    struct Row {
        const char* name;
        const char* dragged;
        std::vector<double> xs;
        int slot;
    };
    // mail starts in slot 1 and the next middle is at 244, so it moves on past 247: 247 stays,
    // 247.5 moves. On the way back the middle at 184 counts, with the limit at 181: 182 stays,
    // 180.5 returns. The gap between the limits keeps a tile from flickering when the pointer
    // trembles near a middle.
    const std::vector<Row> rows = {
        {"stays until more than 3 pt past the next middle", "mail", {247}, 1},
        {"takes the next slot just past that", "mail", {247.5}, 2},
        {"stops at the last application", "mail", {2000}, 3},
        {"going back needs 3 pt past the previous middle", "mail", {250, 182}, 2},
        {"goes back once past it", "mail", {250, 180.5}, 1},
        {"never reaches Finder's place", "maps", {-500}, 1},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(begin(QString::fromLatin1(row.dragged))) << row.name;
        for (double x : row.xs) {
            session.updateInternal({x, 30}, frames, separator);
        }
        EXPECT_EQ(session.reorderSlot(), row.slot) << row.name;
        // A dragged application shows its place by the slot alone; the drop index is for the other
        // items.
        EXPECT_FALSE(session.dropIndex()) << row.name;
        // Closes the drag so that the next row starts from its own tile's slot, not from the one
        // reached here.
        session.end({}, items, frames);
    }
}

TEST_F(DragSession, ApplicationDropsMoveToTheSlot) {
    struct Row {
        const char* name;
        const char* dragged;
        double x;
        int index;
    };
    // The index is an insertion point counted while the dragged item is still in the list. mail
    // starts at 1 and reaches slot 3 at x 310, so it is inserted at 4; taking it out of 1 then
    // leaves it at 3. Moving left needs no such correction: maps reaches slot 1 and its index is
    // 1.
    const std::vector<Row> rows = {
        {"at its own slot: its own index", "notes", 244, 2},
        {"right of its start: one further, past itself", "mail", 310, 4},
        {"left of its start: the slot itself", "maps", 170, 1},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(begin(QString::fromLatin1(row.dragged))) << row.name;
        dragThrough({row.x});
        const Session::Action action = session.dropInternal(QString::fromLatin1(row.dragged), {}, entries,
                                                            frames, items, {row.x, 30}, false, false);
        const auto* move = std::get_if<Session::Move>(&action);
        ASSERT_NE(move, nullptr) << row.name;
        EXPECT_EQ(move->id, QString::fromLatin1(row.dragged)) << row.name;
        EXPECT_EQ(move->index, row.index) << row.name;
        // The drop itself clears the slot, before end is called.
        EXPECT_FALSE(session.reorderSlot()) << row.name;
        session.end(ended(std::nullopt, true), items, frames);
        expectCleared(session);
    }
}

TEST_F(DragSession, OtherItemsFollowThePointerWithTheDropIndex) {
    ASSERT_TRUE(begin(QStringLiteral("docs")));
    dragThrough({150});
    // 150 lies between the middles at 124 and 184, so the drop would go in front of mail.
    EXPECT_EQ(session.dropIndex(), 1);
    dragThrough({5000});
    EXPECT_EQ(session.dropIndex(), static_cast<int>(frames.size()) - 1) << "past the end: the last index";
    // Leaving the dock removes the drop index but keeps the drag, so the drops below still count
    // as moves.
    session.exit();
    EXPECT_FALSE(session.dropIndex());

    const Session::Action far =
        session.dropInternal(QStringLiteral("docs"), {}, entries, frames, items, {5000, 30}, false, false);
    ASSERT_TRUE(std::holds_alternative<Session::Move>(far));
    // The move counts items, so the far end is 5, the Trash's place, although the drop index above
    // was 6. The drop works from its own point, as exit has already cleared the index.
    EXPECT_EQ(std::get<Session::Move>(far).index, static_cast<int>(items.size()) - 1);
    const Session::Action near =
        session.dropInternal(QStringLiteral("docs"), {}, entries, frames, items, {130, 30}, false, false);
    EXPECT_EQ(std::get<Session::Move>(near).index, 1);
}

TEST_F(DragSession, AnItemThatLeftDuringTheDragIsDroppedAsItsFileNotMoved) {
    ASSERT_TRUE(begin(QStringLiteral("maps")));
    dragThrough({300});
    // Just items loses maps; entries and frames still hold its tile. The session must therefore
    // look in items at the drop instead of trusting what it knew when the drag began.
    std::erase_if(items, [](const DockItem& gone) { return gone.id == QStringLiteral("maps"); });
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/items/maps"));

    // The point at x 10 is left of the first tile, so the file lands on empty space and is pinned,
    // as a file from outside would be.
    const Session::Action onEmpty =
        session.dropInternal(QStringLiteral("maps"), {file}, entries, frames, items, {10, 30}, false, false);
    ASSERT_TRUE(std::holds_alternative<Session::Pin>(onEmpty));
    EXPECT_EQ(std::get<Session::Pin>(onEmpty).urls, std::vector{file});
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        session.dropInternal(QStringLiteral("maps"), {}, entries, frames, items, {10, 30}, false, false)))
        << "without its file nothing happens";
}

TEST_F(DragSession, ReleasingAPinnedItemHighAboveTheTilesRemovesIt) {
    const double top = 58; // the tiles' maxY
    struct Row {
        const char* name;
        const char* dragged;
        Session::End end;
        bool removed;
    };
    // x stays at 200, so height alone makes the difference. The limit is 58 + 75 = 133 and must be
    // exceeded: 133 stays, 133.5 is removed.
    const auto at = [](double y) { return std::optional(Point{200, y}); };
    const std::vector<Row> rows = {
        {"75 pt above the tiles stays", "docs", ended(at(top + 75)), false},
        {"just above that is removed", "docs", ended(at(top + 75.5)), true},
        {"a pinned application is removed too", "mail", ended(at(top + 120)), true},
        {"an unpinned running application never is", "maps", ended(at(top + 120)), false},
        {"a drop someone accepted never removes", "docs", ended(at(top + 120), true), false},
        {"a button still held keeps it", "docs", ended(at(top + 120), false, true), false},
        {"Escape keeps it", "docs", ended(at(top + 120), false, false, true), false},
        {"an unknown end point keeps it", "docs", ended(std::nullopt), false},
    };
    for (const Row& row : rows) {
        // No row moves the pointer through updateInternal, so the decision rests on the end
        // values, the item and the frames.
        ASSERT_TRUE(begin(QString::fromLatin1(row.dragged))) << row.name;
        const Session::Action action = session.end(row.end, items, frames);
        const auto* remove = std::get_if<Session::Remove>(&action);
        EXPECT_EQ(remove != nullptr, row.removed) << row.name;
        if (remove != nullptr) {
            EXPECT_EQ(remove->id, QString::fromLatin1(row.dragged)) << row.name;
        }
        expectCleared(session);
    }
    // With no frames the limit is 90 + 75 = 165, and a release exactly there keeps the item.
    // Measured against the real tiles it would be well over 133 and remove it.
    ASSERT_TRUE(begin(QStringLiteral("docs")));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(session.end(ended(at(90 + 75)), items, {})))
        << "without frames the tiles count as 90 pt tall";
}

TEST_F(DragSession, MembershipChangeDropsTheSlotButNotTheDrag) {
    ASSERT_TRUE(begin(QStringLiteral("mail")));
    // The slots were worked out for the old row. Once they are dropped, even an application
    // follows the pointer by drop index: at 150 mail gets index 1 and no slot.
    session.membershipChanged();
    EXPECT_TRUE(session.isActive());
    dragThrough({150});
    EXPECT_FALSE(session.reorderSlot());
    EXPECT_EQ(session.dropIndex(), 1);
}

/// External drags: real files, one of them an application bundle.
class ExternalDrop : public DragSession {
protected:
    // An Info.plist inside Contents is what makes Tool.app a bundle, and an empty one is enough.
    // Fake.app has the name alone. notes.txt is not created, as the rows need just its URL.
    ExternalDrop() {
        const QString bundle = home.filePath(QStringLiteral("Tool.app/Contents"));
        QDir().mkpath(bundle);
        QFile plist(bundle + QStringLiteral("/Info.plist"));
        EXPECT_TRUE(plist.open(QIODevice::WriteOnly));
        QDir().mkpath(home.filePath(QStringLiteral("Fake.app")));
    }

    QUrl url(const char* name) const { return QUrl::fromLocalFile(home.filePath(QString::fromLatin1(name))); }

    // Deletes the folder and its contents when the test ends.
    QTemporaryDir home;
};

TEST_F(ExternalDrop, EachTargetGetsItsOperationAndDrop) {
    struct Row {
        const char* name;
        std::vector<QUrl> urls;
        const char* target; // null: empty space
        bool option;
        bool sourceAllowsMove;
        Session::Operation operation;
        Session::Action action;
    };
    const QUrl text = url("notes.txt");
    const QUrl tool = url("Tool.app");
    const auto open = [](std::vector<QUrl> urls, const char* id, bool copy) {
        return Session::Action(Session::Open{std::move(urls), QString::fromLatin1(id), copy});
    };
    const auto pin = [](std::vector<QUrl> urls) { return Session::Action(Session::Pin{std::move(urls)}); };
    using Op = Session::Operation;
    // Operation and action are separate results. On a folder, Option or a source that cannot move
    // gives a copy and sets copyFiles. The Trash also reports a copy, but leaves copyFiles false.
    // A lone bundle over a folder reports a move, yet the drop pins it; one document beside it is
    // enough to send both into the folder.
    const std::vector<Row> rows = {
        {"files on a folder are moved", {text}, "docs", false, true, Op::move, open({text}, "docs", false)},
        {"with Option held they are copied",
         {text},
         "docs",
         true,
         true,
         Op::copy,
         open({text}, "docs", true)},
        {"a source that cannot move gets a copy",
         {text},
         "docs",
         false,
         false,
         Op::copy,
         open({text}, "docs", true)},
        {"the Trash takes them whatever the keys",
         {text},
         "trash",
         true,
         true,
         Op::copy,
         open({text}, "trash", false)},
        {"an application opens them", {text}, "notes", false, true, Op::copy, open({text}, "notes", false)},
        {"empty space pins them", {text}, nullptr, false, true, Op::copy, pin({text})},
        {"a minimised window pins them", {text}, "window-7", false, true, Op::copy, pin({text})},
        {"only bundles on a folder are pinned", {tool}, "docs", false, true, Op::move, pin({tool})},
        {"a bundle and a document on a folder go into it",
         {tool, text},
         "docs",
         false,
         true,
         Op::move,
         open({tool, text}, "docs", false)},
        {"a bundle and a document on empty space are both pinned",
         {tool, text},
         nullptr,
         false,
         true,
         Op::copy,
         pin({tool, text})},
        {"a folder named .app without Info.plist is no bundle",
         {url("Fake.app")},
         "docs",
         false,
         true,
         Op::move,
         open({url("Fake.app")}, "docs", false)},
        {"no file URLs, no drop", {}, "docs", false, true, Op::none, std::monostate{}},
    };
    for (const Row& row : rows) {
        // x 10 is left of the first tile at 100, so it hits no entry.
        const Point point = row.target ? over(QString::fromLatin1(row.target)) : Point{10, 30};
        EXPECT_EQ(
            Session::externalOperation(entries, frames, point, row.urls, row.option, row.sourceAllowsMove),
            row.operation)
            << row.name;
        const Session::Action action =
            session.dropExternal(row.urls, entries, frames, point, row.option, row.sourceAllowsMove);
        // Comparing the alternatives first makes the std::get calls below valid, since they would
        // throw if the expected action held another type. An empty action has nothing more to
        // compare.
        ASSERT_EQ(action.index(), row.action.index()) << row.name;
        if (const auto* got = std::get_if<Session::Open>(&action)) {
            const auto& want = std::get<Session::Open>(row.action);
            EXPECT_EQ(got->urls, want.urls) << row.name;
            EXPECT_EQ(got->id, want.id) << row.name;
            EXPECT_EQ(got->copyFiles, want.copyFiles) << row.name;
        } else if (const auto* pinned = std::get_if<Session::Pin>(&action)) {
            EXPECT_EQ(pinned->urls, std::get<Session::Pin>(row.action).urls) << row.name;
        }
    }
}

} // namespace
} // namespace pilvo
