/*
 * Exercises the cards of a stack and the fan and grid views that hold them, without real drags or
 * file operations. The services given to each card are fakes that record what they were asked to
 * do, and the card's callbacks append to one event list, so a test can compare the exact order of
 * selecting, opening and dragging. Pointer input is simulated by calling press, move and release
 * on a card. The fan and grid tests work on geometry instead: hit testing on turned cards, and
 * which rows exist at a given scroll position.
 */
#include "stacks/stack_card.h"
#include "stacks/stack_fan_layout.h"
#include "stacks/stack_fan_view.h"
#include "stacks/stack_grid_view.h"
#include "stacks/stack_item_view.h"
#include "support/fake_workspace.h"
#include "support/qt_printing.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

StackEntry entry(int index, bool isDirectory = false, bool isPackage = false) {
    StackEntry made;
    made.url = QStringLiteral("/stack/item%1").arg(index);
    made.title = QStringLiteral("item%1").arg(index);
    made.isDirectory = isDirectory;
    made.isPackage = isPackage;
    return made;
}

std::vector<StackEntry> entries(int count) {
    std::vector<StackEntry> made;
    for (int i = 0; i < count; ++i) {
        made.push_back(entry(i));
    }
    return made;
}

class StackCardTest : public testing::Test {
protected:
    // The services point into the fixture, so a card or view made with them must not outlive the
    // test.
    StackCardServices services() {
        StackCardServices made;
        made.workspace = &workspace;
        made.copyFiles = [this](const QStringList& paths) { copied = paths; };
        // Stands in for a drag that ends at once. It owns the mime data and deletes it, so the URL
        // has to be read first, and it returns the action a drop target would have chosen.
        made.runDrag = [this](QWidget&, QMimeData* data, const QPixmap&) {
            events.push_back("drag " + data->urls().value(0).toLocalFile());
            delete data;
            return dropAction;
        };
        return made;
    }

    std::unique_ptr<StackCard> card(StackEntry shown = entry(1)) {
        auto made = std::make_unique<StackCard>(std::move(shown), services());
        made->onSelect = [this] { events.push_back("select"); };
        made->onOpen = [this] { events.push_back("open"); };
        made->onDragStarted = [this] { events.push_back("started"); };
        made->onDragEnded = [this](Qt::DropAction action) {
            events.push_back(QStringLiteral("ended %1").arg(static_cast<int>(action)));
        };
        made->onPreview = [this] { events.push_back("preview"); };
        return made;
    }

    FakeWorkspace workspace;
    QWidget source;
    Qt::DropAction dropAction = Qt::CopyAction;
    std::vector<QString> events;
    QStringList copied;
};

TEST_F(StackCardTest, ADragBeginsAtFivePointsAndNeverOpens) {
    std::unique_ptr<StackCard> c = card();
    c->press(Point{10, 10});
    // The distance here is 4.9, just short of the threshold. The next move goes 3 across and 4
    // down, a distance of exactly 5, which shows that the limit itself counts and that the
    // straight-line distance is used.
    c->move(Point{14.9, 10}, source);
    EXPECT_FALSE(c->isDragging());
    c->move(Point{13, 14}, source);
    EXPECT_TRUE(c->isDragging());
    // The drag has already run, yet the card still counts as dragging, so a release inside it adds
    // no "open". The 1 in "ended 1" is the value of Qt::CopyAction.
    c->release(Point{13, 14}, true, {});
    EXPECT_EQ(events, (std::vector<QString>{"select", "started", "drag /stack/item1", "ended 1"}));
}

TEST_F(StackCardTest, AReleaseOpensOnlyInsideAndRevealsWithControl) {
    struct Case {
        const char* name;
        bool inside;
        Qt::KeyboardModifiers modifiers;
        std::vector<QString> events;
        bool revealed;
    };
    const Case cases[] = {
        {"a release outside does nothing", false, {}, {"select"}, false},
        {"a release inside opens", true, {}, {"select", "open"}, false},
        {"Control reveals the file instead", true, Qt::ControlModifier, {"select"}, true},
    };
    for (const Case& c : cases) {
        events.clear();
        // The workspace keeps its revealed paths across the rows, so each row compares counts and
        // doesn't expect an empty list.
        const auto revealedBefore = workspace.revealedPaths().size();
        std::unique_ptr<StackCard> shown = card();
        shown->press(Point{10, 10});
        // A move of about 2.8 points stays below the drag threshold, so the release still counts
        // as a click.
        shown->move(Point{12, 12}, source);
        shown->release(Point{12, 12}, c.inside, c.modifiers);
        EXPECT_EQ(events, c.events) << c.name;
        EXPECT_EQ(workspace.revealedPaths().size() > revealedBefore, c.revealed) << c.name;
    }
    events.clear();
    std::unique_ptr<StackCard> unpressed = card();
    unpressed->release(Point{1, 1}, true, {});
    EXPECT_TRUE(events.empty()) << "a release without a press opens nothing";
}

TEST_F(StackCardTest, TheMenuSelectsTheCardAndActsOnIt) {
    std::unique_ptr<StackCard> c = card();
    std::unique_ptr<QMenu> menu = c->contextMenu(&source);
    // The selection happens while the menu is being built, before any action is triggered.
    EXPECT_EQ(events, std::vector<QString>{"select"});
    QStringList titles;
    for (QAction* action : menu->actions()) {
        titles << action->text();
    }
    EXPECT_EQ(titles, (QStringList{"Open", "Quick Look", "Show in Finder", "Copy"}));
    // Triggers the actions in menu order. Only Open and Quick Look reach the event list; the other
    // two show up in the workspace and in the copied paths.
    for (QAction* action : menu->actions()) {
        action->trigger();
    }
    EXPECT_EQ(events, (std::vector<QString>{"select", "open", "preview"}));
    EXPECT_EQ(workspace.revealedPaths(), QStringList{"/stack/item1"});
    EXPECT_EQ(copied, QStringList{"/stack/item1"});
}

TEST_F(StackCardTest, FoldersOpenInTheStackAndPackagesAsFiles) {
    EXPECT_EQ(card(entry(1, true))->accessibilityHelp(), "Open folder in stack");
    EXPECT_EQ(card(entry(1, true, true))->accessibilityHelp(), "Open file");
    EXPECT_EQ(card(entry(1))->accessibilityHelp(), "Open file");
    StackItemView view(entry(1, true), services());
    EXPECT_EQ(view.accessibleName(), "item1");
    EXPECT_EQ(view.accessibleDescription(), "Open folder in stack");
}

TEST_F(StackCardTest, TheFanPillSitsOnTheLabelsSide) {
    // Paints the card on a transparent image and samples one pixel near mid-height. The painter is
    // ended before the pixel is read, so that the drawing is complete.
    const auto opaqueAt = [this](bool labelOnLeft, int x) {
        std::unique_ptr<StackCard> c = card();
        c->setFanStyle(labelOnLeft);
        QImage image(322, 70, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        c->paint(painter, Size{322, 70});
        painter.end();
        return image.pixelColor(x, 34).alpha() > 128;
    };
    // The pill runs from x 4 to 238 with the labels on the left, from 83 to 317 otherwise.
    EXPECT_TRUE(opaqueAt(true, 8));
    // Samples lie four pixels inside each end of the pill, here 238 - 4 = 234, to stay clear of
    // its edges. The point at 300 is past the end.
    EXPECT_TRUE(opaqueAt(true, 234));
    EXPECT_FALSE(opaqueAt(true, 300));
    EXPECT_FALSE(opaqueAt(false, 8));
    EXPECT_TRUE(opaqueAt(false, 87));
    EXPECT_TRUE(opaqueAt(false, 313));
}

TEST_F(StackCardTest, TheFanFindsCardsByTheirTurnedOutline) {
    const StackFanLayout layout = StackFanLayout::make(9, 2000, 1500, 960);
    StackFanView fan(layout, entries(9), services());
    ASSERT_EQ(fan.cards().size(), 9U);
    // The top card's right end is turned up above its unturned frame.
    const QPointF corner = fan.transform(8).map(QPointF(316, 3));
    // Makes sure the point is a useful probe: it lies above the unturned frame, so a hit test
    // against plain frames would miss it.
    ASSERT_LT(corner.y(), layout.cards[8].frame.minY());
    EXPECT_EQ(fan.cardAt(corner), 8);
    EXPECT_EQ(fan.cardAt(fan.transform(0).map(QPointF(160, 35))), 0);
    EXPECT_EQ(fan.cardAt(QPointF(365, 2)), std::nullopt);
}

TEST_F(StackCardTest, TheGridRealisesOnlyTheRowsNearWhatItShows) {
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.resize(448, 300);
    // The scroll area takes ownership in setWidget, hence the bare new. With 4 columns, 100
    // entries fill 25 rows of 124, which gives the height of 3100, and each cell is 448 / 4 = 112
    // wide.
    auto* grid = new StackGridView(entries(100), 4, services());
    area.setWidget(grid);
    area.show();
    EXPECT_EQ(grid->size(), QSize(448, 3100));
    grid->attach(area);
    ASSERT_EQ(area.viewport()->height(), 300);
    EXPECT_EQ(grid->cards().firstKey(), 0);
    // A height of 300 shows rows 0 to 2. Cards exist through row 4, index 19, two rows further
    // than can be seen.
    EXPECT_EQ(grid->cards().lastKey(), 19);
    EXPECT_EQ(grid->cards().size(), 20);
    EXPECT_EQ(grid->cards().value(5)->geometry(), QRect(112, 124, 112, 124));

    // 1240 is ten rows of 124, so rows 10 to 12 show. Cards run from row 9 (index 36) to row 14
    // (index 59), and those of the first rows are gone.
    area.verticalScrollBar()->setValue(1240);
    EXPECT_EQ(grid->cards().firstKey(), 36);
    EXPECT_EQ(grid->cards().lastKey(), 59);

    grid->setSelection(40);
    EXPECT_TRUE(grid->cards().value(40)->card().selected());
    EXPECT_FALSE(grid->cards().value(41)->card().selected());
    // Carries out pending deleteLater() calls now, because no event loop runs in the test to do
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(StackCardTest, TheGridKeepsItsCardsWhileAFileIsDraggedOut) {
    QScrollArea area;
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setFrameShape(QFrame::NoFrame);
    area.resize(448, 300);
    auto* grid = new StackGridView(entries(100), 4, services());
    area.setWidget(grid);
    area.show();
    grid->attach(area);
    // Guards against the callback not being called, in which case its expectations would be
    // skipped unnoticed.
    bool checked = false;
    // While the drag runs the grid scrolls, yet the dragged card and its neighbours stay.
    grid->onDragStarted = [&] {
        // Outside a drag this scroll would drop card 2 in row 0 and create card 40 in row 10. Both
        // checks expect the opposite.
        area.verticalScrollBar()->setValue(1240);
        EXPECT_TRUE(grid->cards().contains(2));
        EXPECT_FALSE(grid->cards().contains(40));
        checked = true;
    };
    StackItemView* dragged = grid->cards().value(2);
    dragged->card().press(Point{10, 10});
    // Ten points exceed the threshold, and the fake drag runs inside this call, so the checks are
    // done by the time it returns.
    dragged->card().move(Point{20, 10}, *dragged);
    EXPECT_TRUE(checked);
    // Called directly because the scroll position doesn't change again after the drag, so no
    // further scroll would prompt the update.
    grid->realize();
    EXPECT_TRUE(grid->cards().contains(40)) << "the grid follows again once the drag ended";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace pilvo
