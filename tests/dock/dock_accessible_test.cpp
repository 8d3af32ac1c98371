/*
 * Reads the dock through Qt's accessibility interfaces, as a screen reader would, and finds a
 * toolbar whose tiles are buttons. Each test launches an application, opens the dock and looks up
 * the tile's child by its index in the view. Interface pointers are compared directly, because an
 * assistive tool that holds one relies on it standing for the same tile.
 */
#include "dock/dock_tile.h"
#include "dock_view_fixture.h"
#include "support/event_wait.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

namespace pilvo {
namespace {

using DockAccessibility = DockViewFixture;

QAccessibleInterface* accessible(DockView& view) {
    return QAccessible::queryAccessibleInterface(&view);
}

TEST_F(DockAccessibility, TheDockIsAToolbarOfItsTilesAsButtons) {
    launch(QStringLiteral("Mail"));
    DockView& view = openDock().dockView();
    QAccessibleInterface* dock = accessible(view);
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->role(), QAccessible::ToolBar);
    EXPECT_EQ(dock->text(QAccessible::Name), QStringLiteral("Pilvo"));
    // The divider adds one child when it is shown. Since it comes after the tiles, a tile's index
    // in the view is also its child index, which the lookups below rely on.
    ASSERT_EQ(dock->childCount(), static_cast<int>(view.tiles().size()) + (view.isDividerShown() ? 1 : 0))
        << "the hover label is no child; the divider follows the tiles";

    const int mail = indexOf(view, QStringLiteral("Mail"));
    QAccessibleInterface* tile = dock->child(mail);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->role(), QAccessible::Button);
    EXPECT_EQ(tile->text(QAccessible::Name), QStringLiteral("Mail"));
    EXPECT_EQ(tile->text(QAccessible::Description), DockTile::runningHelp);
    EXPECT_EQ(tile->parent(), dock);
    EXPECT_EQ(dock->indexOfChild(tile), mail);
    ASSERT_NE(tile->actionInterface(), nullptr);
    EXPECT_EQ(tile->actionInterface()->actionNames(),
              (QStringList{QAccessibleActionInterface::pressAction(),
                           QAccessibleActionInterface::showMenuAction()}));
}

TEST_F(DockAccessibility, ATileKeepsItsElementWhileItStaysAndLosesItWhenItLeaves) {
    const pid_t notes = launch(QStringLiteral("Notes"));
    DockView& view = openDock().dockView();
    QAccessibleInterface* dock = accessible(view);
    QAccessibleInterface* tile = dock->child(indexOf(view, QStringLiteral("Notes")));

    launch(QStringLiteral("Mail"));
    // The index is looked up again because the new tile may have shifted Notes. The pointer must
    // stay the same, or a client would lose its place whenever the row changes.
    EXPECT_EQ(dock->child(indexOf(view, QStringLiteral("Notes"))), tile) << "another tile joined";

    workspace->terminate(notes);
    // The pointer is used after its tile has gone, so the interface must outlive the tile, report
    // itself invalid and answer with an empty name.
    EXPECT_FALSE(tile->isValid());
    EXPECT_EQ(tile->text(QAccessible::Name), QString());
}

TEST_F(DockAccessibility, PressingATileActivatesItOnTheNextTurnOfTheEventLoop) {
    launch(QStringLiteral("Mail"));
    DockView& view = openDock().dockView();
    QAccessibleInterface* tile = accessible(view)->child(indexOf(view, QStringLiteral("Mail")));
    ASSERT_NE(tile, nullptr);
    QAccessibleActionInterface* actions = tile->actionInterface();
    ASSERT_NE(actions, nullptr);

    actions->doAction(QAccessibleActionInterface::pressAction());
    // The request must not be made inside doAction: the caller gets its answer first, and the
    // activation shows up while the test waits.
    EXPECT_TRUE(workspace->applicationRequests().empty()) << "the press answers at once";
    EXPECT_TRUE(waitUntil([&] { return !workspace->applicationRequests().empty(); }));
}

} // namespace
} // namespace pilvo
