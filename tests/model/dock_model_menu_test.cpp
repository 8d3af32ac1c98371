/*
 * Builds the context menu of each kind of dock item, compares it as lines of text, and triggers
 * entries to see what reaches the workspace and the model. Entries are found by their title at any
 * depth, so a test need not know which submenu holds them. Most tests build a fresh menu for each
 * choice, because the entries follow the item's current state. Two tests keep an old menu on
 * purpose, to check what its entries do after the application has changed or the model is gone.
 */
#include "model/dock_model_actions_fixture.h"

namespace pilvo {
namespace {

using Kind = DockItem::Kind;

// A menu as lines: "-" for a separator, "[x] " or "[ ] " before a checkable item, a submenu's
// items indented below its title. Every item must be enabled.
QStringList outline(const QMenu& menu, const QString& indent = {}) {
    QStringList lines;
    for (const QAction* action : menu.actions()) {
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        // A separator has no text or submenu to report, so it ends here as a single dash.
        if (action->isSeparator()) {
            lines << indent + QStringLiteral("-");
            continue;
        }
        const QString mark = action->isCheckable()
                                 ? (action->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] "))
                                 : QString();
        lines << indent + mark + action->text();
        if (const QMenu* submenu = action->menu()) {
            EXPECT_EQ(submenu->title(), action->text());
            // Each level adds two spaces, so an entry under Options reads "  Show in Finder".
            lines << outline(*submenu, indent + QStringLiteral("  "));
        }
    }
    return lines;
}

// Searches depth first and returns the first match, or null if there is none. "Show in Finder" is
// found inside Options for an application and at the top level for a file. The menu owns the
// action, so the pointer is good only while the menu lives.
QAction* actionTitled(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        if (action->text() == title) {
            return action;
        }
        if (const QMenu* submenu = action->menu()) {
            if (QAction* inner = actionTitled(*submenu, title)) {
                return inner;
            }
        }
    }
    return nullptr;
}

class DockModelMenu : public DockModelActionsFixture {
protected:
    const QString preview = make(QStringLiteral("Apps/Preview.app"));
    const QString maps = make(QStringLiteral("Apps/Maps.app"));
    const QString notes = root.filePath(QStringLiteral("Notes.txt"));

    // Preview is pinned and stopped unless a test launches it; Maps runs unpinned.
    void makeStandardModel(bool mapsHidden = false) {
        RunningApplication running = runningBundle(maps, QStringLiteral("Maps"));
        running.isHidden = mapsHidden;
        // Maps has to run before the model is made, because it has no pin and appears only as a
        // running application.
        mapsPid = workspace.launch(running);
        makeModel({{preview, Kind::application, std::nullopt}, {notes, Kind::file, std::nullopt}});
    }

    void choose(const QString& itemTitle, const QString& entry) {
        // Held in a local so that the action is still alive while it is triggered.
        std::unique_ptr<QMenu> menu = model->contextMenu(item(itemTitle));
        QAction* action = actionTitled(*menu, entry);
        // Stops before a null pointer is used. It leaves this helper alone, so the calling test
        // goes on with the failure recorded.
        ASSERT_NE(action, nullptr) << entry.toStdString();
        action->trigger();
    }

    // Asks the workspace rather than the model, so a test sees the application's real state. Maps
    // must still be running, since the first element of an empty list is undefined.
    RunningApplication maps_() { return workspace.runningApplications(QStringLiteral("test.Maps")).front(); }

    pid_t mapsPid = 0;
};

TEST_F(DockModelMenu, EachKindListsItsEntriesInOrderWithTheirCheckmarks) {
    struct Row {
        const char* name;
        QString title;
        QStringList lines;
    };
    // The shared start of a pinned application's menu. Unpinned Maps lists its own lines because
    // its box is not checked, and Finder has no such entry.
    const QStringList options{QStringLiteral("Options"), QStringLiteral("  [x] Keep in Dock"),
                              QStringLiteral("  Show in Finder"), QStringLiteral("-")};
    const Row rows[] = {
        {"the Trash opens and empties", QStringLiteral("Trash"), {"Open Trash", "-", "Empty Trash…"}},
        {"Finder has no pin to keep and only opens",
         QStringLiteral("Finder"),
         {"Options", "  Show in Finder", "-", "Open"}},
        {"a pinned application that does not run opens", QStringLiteral("Preview"),
         options + QStringList{"Open"}},
        {"a running application that is not pinned hides and quits",
         QStringLiteral("Maps"),
         {"Options", "  [ ] Keep in Dock", "  Show in Finder", "-", "Hide", "Quit"}},
        {"a file opens, leaves the dock and shows in Finder",
         QStringLiteral("Notes.txt"),
         {"Open", "-", "Remove from Dock", "Show in Finder"}},
    };
    makeStandardModel();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<QMenu> menu = model->contextMenu(item(row.title));
        EXPECT_EQ(menu->title(), row.title);
        EXPECT_EQ(outline(*menu), row.lines);
    }
}

TEST_F(DockModelMenu, AHiddenApplicationOffersShowAndFinderNeverOffersHideOrQuitEvenWhenItRuns) {
    RunningApplication finder = runningBundle(DockModel::finderURL, QStringLiteral("Finder"));
    // Replaces the "test.Finder" that the helper made, so the running application counts as the
    // model's own Finder item.
    finder.bundleIdentifier = DockModel::finderID;
    workspace.launch(finder);
    makeStandardModel(true);
    // Hidden Maps gets "Show" where the visible one has "Hide"; the rest of its menu is the same.
    EXPECT_EQ(outline(*model->contextMenu(item(QStringLiteral("Maps")))),
              (QStringList{"Options", "  [ ] Keep in Dock", "  Show in Finder", "-", "Show", "Quit"}));
    // The same lines as when Finder does not run: being launched adds neither Hide nor Quit.
    EXPECT_EQ(outline(*model->contextMenu(item(QStringLiteral("Finder")))),
              (QStringList{"Options", "  Show in Finder", "-", "Open"}));
}

TEST_F(DockModelMenu, HideAndShowLookAtTheApplicationWhenChosen) {
    makeStandardModel();
    // Built while Maps is visible and kept past the change below. The other choice builds its own
    // menu.
    const std::unique_ptr<QMenu> staleMenu = model->contextMenu(item(QStringLiteral("Maps")));
    choose(QStringLiteral("Maps"), QStringLiteral("Hide"));
    EXPECT_TRUE(maps_().isHidden);
    EXPECT_TRUE(item(QStringLiteral("Maps")).runningApplication->isHidden) << "the model refreshed";

    // The menu built before the hide still says "Hide"; chosen now it shows the application.
    actionTitled(*staleMenu, QStringLiteral("Hide"))->trigger();
    // The entry's effect follows the state at the moment of the click, not the title fixed when
    // the menu was built. Acting on the title would have hidden Maps again.
    EXPECT_FALSE(maps_().isHidden);
    EXPECT_TRUE(maps_().isActive);
}

TEST_F(DockModelMenu, QuitAsksTheApplicationToTerminate) {
    makeStandardModel();
    choose(QStringLiteral("Maps"), QStringLiteral("Quit"));
    EXPECT_TRUE(workspace.runningApplications(QStringLiteral("test.Maps")).empty());
}

TEST_F(DockModelMenu, KeepInDockPinsAtTheEndOfTheApplicationsOrRemovesThePin) {
    makeStandardModel();
    choose(QStringLiteral("Maps"), QStringLiteral("Keep in Dock"));
    EXPECT_TRUE(item(QStringLiteral("Maps")).isPinned);
    // The new pin goes after the last pinned application and before the first file, so Maps lands
    // between Preview and Notes.txt.
    EXPECT_EQ(titlesOf(model->items()), (QStringList{"Finder", "Preview", "Maps", "Notes.txt", "Trash"}));

    choose(QStringLiteral("Preview"), QStringLiteral("Keep in Dock"));
    // Preview does not run, so without its pin it leaves the dock. Maps stays, now as a pinned
    // application.
    EXPECT_EQ(titlesOf(model->items()), (QStringList{"Finder", "Maps", "Notes.txt", "Trash"}));
}

TEST_F(DockModelMenu, OpenShowInFinderAndRemoveFromDockActOnTheirItem) {
    makeStandardModel();
    choose(QStringLiteral("Notes.txt"), QStringLiteral("Open"));
    EXPECT_EQ(workspace.openedURLs(), (std::vector<QUrl>{QUrl::fromLocalFile(notes)}));
    choose(QStringLiteral("Preview"), QStringLiteral("Show in Finder"));
    choose(QStringLiteral("Notes.txt"), QStringLiteral("Show in Finder"));
    // Both paths in the order chosen, one from an entry in a submenu and one from the top level.
    EXPECT_EQ(workspace.revealedPaths(), (QStringList{preview, notes}));
    choose(QStringLiteral("Preview"), QStringLiteral("Open"));
    // Opening an application goes through an application request with its bundle path, not through
    // the opened addresses that files and the Trash use.
    EXPECT_EQ(workspace.applicationRequests().back().bundlePath, preview);
    choose(QStringLiteral("Trash"), QStringLiteral("Open Trash"));
    EXPECT_EQ(workspace.openedURLs().back(), QUrl::fromLocalFile(item(QStringLiteral("Trash")).url));
    choose(QStringLiteral("Notes.txt"), QStringLiteral("Remove from Dock"));
    // Only the file has gone: Preview keeps its pin and Maps is still running.
    EXPECT_EQ(titlesOf(model->items()), (QStringList{"Finder", "Preview", "Maps", "Trash"}));
}

TEST_F(DockModelMenu, AMenuThatOutlivesItsModelDoesNothing) {
    makeStandardModel();
    const std::unique_ptr<QMenu> menu = model->contextMenu(item(QStringLiteral("Maps")));
    // The caller owns the menu, so it outlives the model and its actions can still be triggered.
    // They have to find out that the model is gone before using it.
    model.reset();
    actionTitled(*menu, QStringLiteral("Quit"))->trigger();
    // Maps still runs, so the late Quit never reached the workspace.
    EXPECT_EQ(workspace.runningApplications(QStringLiteral("test.Maps")).size(), 1u);
}

} // namespace
} // namespace pilvo
