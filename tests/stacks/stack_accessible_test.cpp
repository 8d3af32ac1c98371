/*
 * Looks at stack cards the way a screen reader does, through Qt's accessibility interfaces. A
 * StackItemView in the grid is a widget with an interface of its own, while the cards of a
 * StackFanView are painted and appear as children of the fan's interface. Both have to offer the
 * same role, texts and actions. The fixture's callbacks note which cards were opened, which
 * happens a turn of the event loop after the press, so tests wait before they look.
 */
#include "stacks/stack_card.h"
#include "stacks/stack_fan_layout.h"
#include "stacks/stack_fan_view.h"
#include "stacks/stack_item_view.h"
#include "support/event_wait.h"
#include "support/fake_workspace.h"
#include "support/qt_printing.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

// The url is just a path under /stack; no file is created for it.
StackEntry entry(const QString& title, bool isDirectory = false, bool isPackage = false) {
    StackEntry made;
    made.url = "/stack/" + title;
    made.title = title;
    made.isDirectory = isDirectory;
    made.isPackage = isPackage;
    return made;
}

// Compared as a whole list, so the order counts as well as the names.
const QStringList cardActions{QAccessibleActionInterface::pressAction(),
                              QAccessibleActionInterface::showMenuAction()};

class StackAccessibility : public testing::Test {
protected:
    // Cards receive a pointer to the fixture's workspace, which outlives the views made inside a
    // test. Other services stay at their defaults.
    StackCardServices services() {
        StackCardServices made;
        made.workspace = &workspace;
        return made;
    }

    // The name is captured by value because onOpen runs long after this call has returned.
    void watch(StackCard& card, const QString& name) {
        card.onOpen = [this, name] { opened << name; };
    }

    // The layout is made for exactly as many cards as there are entries. Each card then gets a
    // callback that adds its title to the opened list.
    std::unique_ptr<StackFanView> fan(const std::vector<StackEntry>& shown) {
        auto made = std::make_unique<StackFanView>(
            StackFanLayout::make(static_cast<int>(shown.size()), 2000, 1500, 960), shown, services());
        for (const std::unique_ptr<StackCard>& card : made->cards()) {
            watch(*card, card->entry().title);
        }
        return made;
    }

    FakeWorkspace workspace;
    QStringList opened;
};

TEST_F(StackAccessibility, GridAndFanCardsAreButtonsNamedAfterTheirItems) {
    struct Case {
        const char* name;
        StackEntry shown;
        QString help;
    };
    const std::vector<Case> cases{
        {"a plain folder opens in the stack", entry("Reports", true), "Open folder in stack"},
        {"a package opens as a file", entry("Editor.app", true, true), "Open file"},
        {"a document opens as a file", entry("notes.txt"), "Open file"},
    };
    std::vector<StackEntry> all;
    // Keeps the order of the table, so index i means the same item in cases and among the fan's
    // children.
    for (const Case& c : cases) {
        all.push_back(c.shown);
    }
    std::unique_ptr<StackFanView> shownFan = fan(all);
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(shownFan.get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->childCount(), 3);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        StackItemView gridCard(c.shown, services());
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(&gridCard);
        QAccessibleInterface* fanCard = group->child(static_cast<int>(i));
        // The grid card and the fan card go through the same checks, so a difference between the
        // two shows up as a failure. The null checks are fatal because the lines after them use
        // the pointers.
        for (QAccessibleInterface* card : {grid, fanCard}) {
            ASSERT_NE(card, nullptr) << c.name;
            EXPECT_EQ(card->role(), QAccessible::Button) << c.name;
            EXPECT_EQ(card->text(QAccessible::Name), c.shown.title) << c.name;
            EXPECT_EQ(card->text(QAccessible::Description), c.help) << c.name;
            EXPECT_EQ(card->text(QAccessible::Help), c.help) << c.name;
            ASSERT_NE(card->actionInterface(), nullptr) << c.name;
            EXPECT_EQ(card->actionInterface()->actionNames(), cardActions) << c.name;
        }
    }
}

TEST_F(StackAccessibility, TheFanIsAGroupOfItsPaintedCardsLowestFirst) {
    std::vector<StackEntry> shown;
    for (int i = 0; i < 9; ++i) {
        shown.push_back(entry(QStringLiteral("item%1").arg(i)));
    }
    std::unique_ptr<StackFanView> view = fan(shown);
    view->show();
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_EQ(group->childCount(), 9);
    // Children count from the lowest card upwards, so index 8 of nine is the top one and index 9
    // is already out of range.
    QAccessibleInterface* top = group->child(8);
    EXPECT_EQ(top->text(QAccessible::Name), "item8");
    EXPECT_EQ(top->parent(), group);
    EXPECT_EQ(group->indexOfChild(top), 8);
    EXPECT_EQ(group->child(8), top) << "a card keeps its element";
    EXPECT_EQ(group->child(9), nullptr);

    // The top card's right end is turned up above its unturned frame; only its own outline counts.
    const QPoint corner = view->mapToGlobal(view->transform(8).map(QPointF(316, 3))).toPoint();
    // childAt takes screen coordinates. The point (316, 3) is in the card's own frame, so it went
    // through the card's transform into the view and from there to the screen.
    EXPECT_EQ(group->childAt(corner.x(), corner.y()), top);
    EXPECT_TRUE(top->rect().contains(corner));
    const QPoint bottom = view->mapToGlobal(view->transform(0).map(QPointF(160, 35))).toPoint();
    EXPECT_EQ(group->childAt(bottom.x(), bottom.y()), group->child(0));
    // Inside the view but on no card: the answer has to be null, not the nearest card or the
    // group.
    const QPoint empty = view->mapToGlobal(QPoint(365, 2));
    EXPECT_EQ(group->childAt(empty.x(), empty.y()), nullptr);

    // The id is taken while the card exists. After the reset, top points to a destroyed interface
    // and must not be used; looking up the id is how to ask whether it is gone.
    const QAccessible::Id topId = QAccessible::uniqueId(top);
    view.reset();
    EXPECT_EQ(QAccessible::accessibleInterface(topId), nullptr) << "the cards go with their fan";
}

TEST_F(StackAccessibility, PressingACardOpensItOnTheNextTurnOfTheEventLoop) {
    StackItemView gridCard(entry("grid.txt"), services());
    // The fan helper watches its own cards; a grid card has to be watched by hand.
    watch(gridCard.card(), "grid.txt");
    std::unique_ptr<StackFanView> view = fan({entry("fan.txt")});
    QAccessibleInterface* fanCard = QAccessible::queryAccessibleInterface(view.get())->child(0);

    QAccessible::queryAccessibleInterface(&gridCard)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    fanCard->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Neither press may open its card inside doAction. The opening waits for the event loop, which
    // first runs in waitUntil below.
    EXPECT_TRUE(opened.isEmpty()) << "the press answers at once";
    EXPECT_TRUE(waitUntil([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened, (QStringList{"grid.txt", "fan.txt"}));

    // A fan that closes before the next turn opens nothing.
    fanCard = QAccessible::queryAccessibleInterface(view.get())->child(0);
    fanCard->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Destroys the fan while its press is still pending. The two rounds of event processing give a
    // leftover opening the chance to run, and the count must stay at the two from before.
    view.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(StackAccessibility, ShowMenuPopsUpTheCardsMenuAndSelectsIt) {
    std::unique_ptr<StackFanView> view = fan({entry("a.txt"), entry("b.txt")});
    view->show();
    StackCard& card = *view->cards()[1];
    QAccessibleInterface* fanCard = QAccessible::queryAccessibleInterface(view.get())->child(1);
    ASSERT_FALSE(fanCard->state().selected);

    QStringList titles;
    // showMenuAction does not return until the menu has closed, so nothing after it could close
    // the menu. The timer fires inside the menu's own event loop, notes the titles and closes it;
    // without the timer the test would hang.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Until the menu is up there is no active popup, the cast gives null and the timer simply
        // tries again 10 ms later.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions()) {
                titles << action->text();
            }
            menu->close();
        }
    });
    poll.start(10);
    bool selected = false;
    card.onSelect = [&] { selected = true; };
    fanCard->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(titles, (QStringList{"Open", "Quick Look", "Show in Finder"}))
        << "it returns once the menu closed";
    EXPECT_TRUE(selected);
}

} // namespace
} // namespace pilvo
