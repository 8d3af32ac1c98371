/*
 * Acts on a dock view as a user would and checks what comes of it: the menu shown, the window or
 * application changed in the simulated desktop and workspace, or the focus handed on. Key and
 * mouse events go straight to the view through sendEvent, so they take effect before the next line
 * and need no real keyboard focus. shownDock runs frames until the tiles are at rest, and
 * positions are read only after that. Menus are compared by their titles in order and used by
 * triggering the items found in them.
 */
#include "dock/dock_panel.h"
#include "dock/input/dock_context_menu.h"
#include "dock_view_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>

namespace pilvo {
namespace {

/// The dock on a driven model, acted on through its view: keys, pointer events and menus.
class DockInput : public DockViewFixture {
protected:
    /// An application with windows of the simulated desktop, running under the same process id.
    pid_t launchWithWindows(const QString& name, const std::vector<std::pair<QString, bool>>& windows) {
        // The simulated desktop and the running applications are set up separately, and the shared
        // process id joins them. `elements` grows by one per window across calls, so elements[0]
        // is the first window of the first launch.
        const pid_t pid = desktop->addApplication(name);
        for (const auto& [title, minimized] : windows) {
            SimulatedWindow window = SimulatedWindow::at({0, 0, 400, 300});
            window.title = title;
            window.minimized = minimized;
            elements.push_back(desktop->addWindow(pid, window));
        }
        return launch(name, pid);
    }

    DockView& shownDock() {
        DockView& view = openDock().dockView();
        settle();
        return view;
    }

    // EXPECT does not stop the test, so a missing title falls back to entry 0 instead of using -1
    // as an index. The reference points into the view's entries; use it before they change.
    const DockEntry& entry(const DockView& view, const QString& title) {
        const int index = indexOf(view, title);
        EXPECT_GE(index, 0) << title.toStdString();
        return view.entries()[static_cast<std::size_t>(std::max(index, 0))];
    }

    /// The menu's titles in order: "-" for a separator, a submenu's title followed by ">".
    static QStringList titles(const QMenu& menu) {
        QStringList result;
        for (const QAction* action : menu.actions()) {
            result << (action->isSeparator()
                           ? QStringLiteral("-")
                           : action->text() + (action->menu() ? QStringLiteral(">") : QString()));
        }
        return result;
    }

    // Takes the first item with exactly this text: the diamond of a minimised window is part of
    // it, the ">" added by titles() is not. Where a window shares its title with a model item, the
    // window is found, as it stands higher up. A missing title is reported before null is
    // returned.
    static QAction* find(const QMenu& menu, const QString& title) {
        for (QAction* action : menu.actions()) {
            if (action->text() == title) {
                return action;
            }
        }
        ADD_FAILURE() << "no item " << title.toStdString();
        return nullptr;
    }

    static void key(DockView& view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&view, &event);
    }

    /// A mouse event at `point` in the view's coordinates (y up).
    static void mouse(DockView& view, QEvent::Type type, Point point, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF local(point.x, view.height() - point.y);
        // Qt leaves the released button out of the held ones, so a release reports none, while a
        // press includes its own button.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, local, view.mapToGlobal(local), button, held, modifiers);
        QCoreApplication::sendEvent(&view, &event);
    }

    static void click(DockView& view, Point point) {
        mouse(view, QEvent::MouseButtonPress, point);
        mouse(view, QEvent::MouseButtonRelease, point);
    }

    static Point centre(const DockView& view, int index) {
        const Rect& frame = view.tiles()[static_cast<std::size_t>(index)].frame;
        return {frame.midX(), frame.midY()};
    }

    std::vector<AccessibilityElement> elements;
};

TEST_F(DockInput, RunningApplicationMenuListsItsWindowsAndMinimizeAboveTheModelsHide) {
    launchWithWindows(QStringLiteral("Mail"),
                      {{QStringLiteral("Draft"), false}, {QStringLiteral("Inbox"), true}});
    DockView& view = shownDock();

    const auto menu = view.contextMenu(entry(view, QStringLiteral("Mail")));
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(*menu), (QStringList{"Draft", "\u25C7 Inbox", "-", "Options>", "-", "Minimize Window>",
                                          "Hide", "Quit"}));
    QMenu* minimize = find(*menu, QStringLiteral("Minimize Window"))->menu();
    EXPECT_EQ(titles(*minimize), QStringList{"Draft"}) << "only windows that are not minimised";

    // Draft is elements[0] and Inbox elements[1], in the order given above. Both items come from a
    // menu built before either change.
    find(*minimize, QStringLiteral("Draft"))->trigger();
    EXPECT_TRUE(desktop->window(elements[0]).minimized);
    find(*menu, QStringLiteral("\u25C7 Inbox"))->trigger();
    EXPECT_FALSE(desktop->window(elements[1]).minimized) << "a window item restores and focuses it";
}

TEST_F(DockInput, AWindowTitledLikeAModelItemDoesNotMoveMinimizeWindow) {
    launchWithWindows(QStringLiteral("Mail"),
                      {{QStringLiteral("Show"), false}, {QStringLiteral("Quit"), false}});
    DockView& view = shownDock();

    const auto menu = view.contextMenu(entry(view, QStringLiteral("Mail")));
    // Looking up the place by title in the finished menu would hit the window Quit in second
    // place; Minimize Window has to stay with the model's own Hide and Quit.
    EXPECT_EQ(titles(*menu),
              (QStringList{"Show", "Quit", "-", "Options>", "-", "Minimize Window>", "Hide", "Quit"}));
}

TEST_F(DockInput, WindowTitlesAreShownAsPlainText) {
    launchWithWindows(QStringLiteral("Mail"), {{QStringLiteral("Tom & Jerry"), false}});
    setMinimized({minimisedWindow(1, QStringLiteral("1:9"), QStringLiteral("R&D notes"))});
    DockView& view = shownDock();

    const auto menu = view.contextMenu(entry(view, QStringLiteral("Mail")));
    // In an action's text a single & marks the shortcut letter, and iconText drops it. A title put
    // in unchanged would give "RD notes" below, so a kept & shows that it was escaped.
    EXPECT_EQ(menu->actions().front()->iconText(), QStringLiteral("Tom & Jerry"));
    const auto windowMenu = view.contextMenu(entry(view, QStringLiteral("R&D notes")));
    ASSERT_EQ(windowMenu->actions().size(), 1);
    EXPECT_EQ(windowMenu->actions().front()->iconText(), QStringLiteral("Restore R&D notes"))
        << "the window entry's one item";
}

TEST_F(DockInput, AllWindowsMinimisedGetNoMinimizeWindow) {
    launchWithWindows(QStringLiteral("Mail"), {{QStringLiteral("Inbox"), true}});
    DockView& view = shownDock();

    const auto menu = view.contextMenu(entry(view, QStringLiteral("Mail")));
    // With Inbox minimised the submenu would have no entry, so it is left out rather than shown
    // empty.
    EXPECT_EQ(titles(*menu), (QStringList{"\u25C7 Inbox", "-", "Options>", "-", "Hide", "Quit"}));
}

TEST_F(DockInput, WithoutWindowControlTheOptionsOfferToEnableIt) {
    launchWithWindows(QStringLiteral("Mail"), {{QStringLiteral("Inbox"), false}});
    DockView& view = shownDock();
    // Taken from the model itself, as the menu without anything the view adds.
    const QStringList modelTitles = titles(*model->contextMenu(*entry(view, QStringLiteral("Mail")).item()));

    desktop->setTrusted(false);
    const auto untrusted = view.contextMenu(entry(view, QStringLiteral("Mail")));
    EXPECT_EQ(titles(*untrusted), modelTitles) << "no windows without trust";
    QMenu* options = find(*untrusted, QStringLiteral("Options"))->menu();
    EXPECT_EQ(titles(*options).mid(titles(*options).size() - 2),
              (QStringList{"-", "Enable Window Controls…"}));
    find(*options, QStringLiteral("Enable Window Controls…"))->trigger();
    EXPECT_EQ(desktop->prompts(), 1);

    desktop->setTrusted(true);
    // With trust and no windows the menu is plain because there is nothing to list, not because
    // control is missing, so Options must not offer to enable it.
    const pid_t idle = launchWithWindows(QStringLiteral("Notes"), {});
    ASSERT_GT(idle, 0);
    const auto trusted = view.contextMenu(entry(view, QStringLiteral("Notes")));
    EXPECT_EQ(titles(*trusted), titles(*model->contextMenu(*entry(view, QStringLiteral("Notes")).item())))
        << "trusted and without windows: the model's menu unchanged";
    EXPECT_FALSE(
        titles(*find(*trusted, QStringLiteral("Options"))->menu()).contains("Enable Window Controls…"));
}

TEST_F(DockInput, TrashMenuEndsWithTheAppearanceChoice) {
    DockView& view = shownDock();
    int changes = 0;
    preferences.onChange = [&changes] { ++changes; };

    const auto menu = view.contextMenu(entry(view, QStringLiteral("Trash")));
    const QStringList all = titles(*menu);
    EXPECT_EQ(all.mid(all.size() - 2), (QStringList{"-", "Appearance>"}));
    QMenu* choice = find(*menu, QStringLiteral("Appearance"))->menu();
    EXPECT_EQ(titles(*choice), (QStringList{"Automatic", "Always Empty"}));
    QAction* automatic = find(*choice, QStringLiteral("Automatic"));
    QAction* alwaysEmpty = find(*choice, QStringLiteral("Always Empty"));
    EXPECT_TRUE(automatic->isChecked());
    EXPECT_FALSE(alwaysEmpty->isChecked());
    // QAction falls back to its text when no tool tip is set, so equality means that none was.
    EXPECT_TRUE(automatic->toolTip() == automatic->text()) << "only Always Empty has a tool tip";
    EXPECT_EQ(alwaysEmpty->toolTip(), DockContextMenu::alwaysEmptyToolTip);

    alwaysEmpty->trigger();
    EXPECT_TRUE(defaults.boolValue(PreferenceKey::alwaysEmptyTrashIcon));
    EXPECT_EQ(changes, 1);
    // A new menu has to read the stored choice; the check mark in the first one could have changed
    // by the trigger alone.
    const auto again = view.contextMenu(entry(view, QStringLiteral("Trash")));
    EXPECT_TRUE(find(*find(*again, QStringLiteral("Appearance"))->menu(), QStringLiteral("Always Empty"))
                    ->isChecked());
}

TEST_F(DockInput, FolderMenuOffersOptionsAndOpensTheFolder) {
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("Projects"));
    ASSERT_TRUE(QDir().mkpath(folder));
    model->pin(QUrl::fromLocalFile(folder));
    DockView& view = shownDock();

    const auto menu = view.contextMenu(entry(view, QStringLiteral("Projects")));
    EXPECT_EQ(menu->title(), QStringLiteral("Projects"));
    EXPECT_EQ(titles(*menu), (QStringList{"Options>", "Open “Projects”"}));
    EXPECT_EQ(titles(*find(*menu, QStringLiteral("Options"))->menu()),
              (QStringList{"Remember Folder Access…", "Remove from Dock"}));

    find(*menu, QStringLiteral("Open “Projects”"))->trigger();
    EXPECT_EQ(workspace->openedURLs(), std::vector{QUrl::fromLocalFile(folder)});
    find(*find(*menu, QStringLiteral("Options"))->menu(), QStringLiteral("Remove from Dock"))->trigger();
    // No frames run in between: the entry is gone as soon as the item is triggered.
    EXPECT_EQ(indexOf(view, QStringLiteral("Projects")), -1);
}

TEST_F(DockInput, KeyboardNavigationMovesActivatesAndGivesTheKeyboardBack) {
    const pid_t mail = launch(QStringLiteral("Mail"));
    launch(QStringLiteral("Notes"));
    DockView& view = shownDock();
    DockPanel& panel = *dynamic_cast<DockPanel*>(view.window());
    // The window that has the keyboard beforehand. It is set before navigation begins, so that the
    // end of navigation can ask for the same window again.
    panels->active = 0x2a00007;

    view.beginKeyboardNavigation();
    EXPECT_EQ(view.keyboardIndex(), 0);
    EXPECT_TRUE(panel.keyboardMode());
    EXPECT_TRUE(panels->panel(*panel.windowHandle()).acceptsFocus);

    // Navigation starts on Finder at 0, so one step right is Mail, the application launched first.
    key(view, Qt::Key_Right);
    EXPECT_EQ(view.keyboardIndex(), 1);
    EXPECT_EQ(view.hovered(), 1) << "the selected tile is magnified at the next frame";
    key(view, Qt::Key_Return);
    EXPECT_FALSE(view.keyboardIndex()) << "activation ends navigation";
    EXPECT_FALSE(panel.keyboardMode());
    EXPECT_EQ(panels->focusRequests, std::vector<std::optional<std::uint64_t>>{0x2a00007});
    ASSERT_EQ(workspace->applicationRequests().size(), 1u);
    EXPECT_EQ(workspace->applicationRequests()[0].bundlePath, QStringLiteral("/Applications/Mail.app"));
    EXPECT_EQ(workspace->runningApplications()[0].processIdentifier, mail);
    EXPECT_TRUE(workspace->runningApplications()[0].isActive);
}

TEST_F(DockInput, EscapeHandsTheKeyboardToNoWindowWhenNoneHadIt) {
    DockView& view = shownDock();
    view.beginKeyboardNavigation();
    key(view, Qt::Key_Tab);
    key(view, Qt::Key_Escape);

    EXPECT_FALSE(view.keyboardIndex());
    // One request that names no window, not an empty list: the dock still gives up the keyboard
    // when there is no window to hand it to.
    EXPECT_EQ(panels->focusRequests, std::vector<std::optional<std::uint64_t>>{std::nullopt});
    EXPECT_TRUE(workspace->applicationRequests().empty());
    EXPECT_TRUE(workspace->openedURLs().empty());
}

TEST_F(DockInput, SpaceShowsTheSelectedRowsMenuAndKeepsNavigating) {
    DockView& view = shownDock();
    view.beginKeyboardNavigation();
    // The dock holds only Finder at 0 and the Trash at 1, so a step left from the start wraps
    // round to the Trash.
    key(view, Qt::Key_Left);
    key(view, Qt::Key_Space);

    ASSERT_NE(view.openMenu(), nullptr);
    EXPECT_EQ(view.openMenu()->title(), QStringLiteral("Trash"));
    EXPECT_EQ(view.keyboardIndex(), 1);
    // Once its menu is hidden the view must forget it, or openMenu would go on returning a closed
    // menu.
    view.openMenu()->hide();
    EXPECT_EQ(view.openMenu(), nullptr);
}

TEST_F(DockInput, AClickActivatesTheTileUnderItAndARightClickShowsItsMenu) {
    DockView& view = shownDock();
    // Hovering magnifies the tiles and can shift them, so the centre is read again once they have
    // settled; the first point need not be the middle any more.
    pointAt(view, centre(view, 1));
    settle();
    click(view, centre(view, 1));
    EXPECT_EQ(workspace->openedURLs().size(), 1u) << "the Trash opens";

    const Point finder = centre(view, 0);
    mouse(view, QEvent::MouseButtonPress, finder, Qt::RightButton);
    ASSERT_NE(view.openMenu(), nullptr);
    EXPECT_EQ(view.openMenu()->title(), entry(view, QStringLiteral("Finder")).title());

    // A left press with Control asks for the menu as well. Its release below comes without the
    // modifier, so the release alone cannot tell it from the end of a click.
    mouse(view, QEvent::MouseButtonPress, centre(view, 1), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_NE(view.openMenu(), nullptr);
    EXPECT_EQ(view.openMenu()->title(), QStringLiteral("Trash")) << "a new menu replaces the open one";
    mouse(view, QEvent::MouseButtonRelease, centre(view, 1));
    EXPECT_EQ(workspace->openedURLs().size(), 1u) << "a Control-click is no click";
}

// Every right-click asks for a new menu: the program's menu is never shared between popups.
TEST_F(DockInput, ARightClickBesideTheTilesShowsTheProgramsMenu) {
    DockView& view = shownDock();
    const Rect& first = view.tiles().front().frame;
    // Two points left of the first tile, at its mid height. Should a tile ever reach this point,
    // the check below stops the test before it looks at the wrong menu.
    const Point beside{first.minX() - 2, first.midY()};
    ASSERT_FALSE(view.tileAt(beside).has_value());

    mouse(view, QEvent::MouseButtonPress, beside, Qt::RightButton);
    ASSERT_NE(view.openMenu(), nullptr);
    EXPECT_EQ(view.openMenu()->title(), QStringLiteral("Pilvo"));
    mouse(view, QEvent::MouseButtonPress, beside, Qt::RightButton);
    EXPECT_EQ(host->menusMade, 2);
}

TEST_F(DockInput, AClickOnAMinimisedWindowRestoresIt) {
    const pid_t mail = launchWithWindows(QStringLiteral("Mail"), {{QStringLiteral("Draft"), true}});
    // The desktop's window and the dock's entry are two records of one window. The entry takes its
    // process id, identifier and element from the simulated one, so that activating it can reach
    // elements[0].
    DockWindow window = minimisedWindow(mail, DockWindow::identifier(elements[0]), QStringLiteral("Draft"));
    window.element = elements[0];
    setMinimized({window});
    DockView& view = shownDock();

    // Activates by index, without mouse events, so the position of the tile plays no part.
    view.activate(indexOf(view, QStringLiteral("Draft")));
    EXPECT_FALSE(desktop->window(elements[0]).minimized);
}

} // namespace
} // namespace pilvo
