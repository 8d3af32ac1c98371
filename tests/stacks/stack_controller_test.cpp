/*
 * Runs a StackController against fakes, with the folder reads held in a queue that the tests empty
 * by hand. A test sets the folder's listing, opens the controller, lets one read finish, and then
 * checks entries, view mode, selection and windows. A load has two stages, the queued work and a
 * turn of the event loop, so the order of setFiles, open and finishRead decides what a test sees.
 * The fakes belong to the fixture and keep their state when a test opens a second controller.
 */
#include "model/folder_access_store.h"
#include "platform/linux/bookmarks_linux.h"
#include "stacks/preview/quick_look_panel.h"
#include "stacks/stack_controller.h"
#include "stacks/stack_fan_view.h"
#include "stacks/stack_grid_view.h"
#include "stacks/stack_item_view.h"
#include "stacks/stack_panel.h"
#include "stacks/stack_preferences.h"
#include "support/event_wait.h"
#include "support/fake_appearance.h"
#include "support/fake_directory_reader.h"
#include "support/fake_folder_watcher.h"
#include "support/fake_global_click_monitor.h"
#include "support/fake_preference_service.h"
#include "support/fake_screens.h"
#include "support/fake_work_queue.h"
#include "support/fake_workspace.h"
#include "support/qt_printing.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

using Mode = StackViewMode;

// Members are destroyed in reverse order, so what the controller points to has to stay declared
// above it. Construction needs the order too: preferences and folderAccess take defaults, which
// takes domain.
class StackControllerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        root = QDir(home.path()).filePath(QStringLiteral("Stack"));
        ASSERT_TRUE(QDir().mkpath(root));
        screens.add(FakeScreens::screen(1, Rect(0, 0, 1920, 1080)));
        setFiles(root, 5);
    }

    void TearDown() override {
        // The reset comes before the flush, so that what the controller gives to deleteLater on
        // its way out is already queued.
        controller.reset();
        // Panels and cards are deleted on a later turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Pads to three digits, so name(7) is file007.txt and the names sort by number. A file's index
    // then equals its number while no extra item sorts before it.
    static QString name(int index) {
        return QStringLiteral("file%1.txt").arg(index, 3, 10, QLatin1Char('0'));
    }

    void setFiles(const QString& folder, int count, std::vector<DirectoryItem> extra = {}) {
        std::vector<DirectoryItem> items = std::move(extra);
        for (int i = 0; i < count; ++i) {
            items.push_back(file(folder, name(i)));
        }
        directories.setItems(folder, std::move(items));
    }

    static DirectoryItem file(const QString& folder, const QString& fileName) {
        DirectoryItemAttributes attributes;
        return DirectoryItem{folder + "/" + fileName, fileName, attributes};
    }

    static DirectoryItem subfolder(const QString& folder, const QString& fileName) {
        DirectoryItemAttributes attributes;
        attributes.isDirectory = true;
        return DirectoryItem{folder + "/" + fileName, fileName, attributes};
    }

    void setMode(Mode mode) {
        StackSettings settings = preferences.settings(root);
        settings.viewMode = mode;
        preferences.setSettings(settings, root);
    }

    // On return the first read is queued but has not run. The reference is good until the next
    // open or reset: a second call builds the new controller and then destroys the old one on the
    // assignment.
    StackController& open(Rect anchor = Rect(900, 1010, 64, 64)) {
        StackController::Dependencies dependencies{
            &workspace, &folderAccess,    &preferences, nullptr, &directories, nullptr, &screens, &appearance,
            &center,    &Clock::system(), &reads,       {},      {},           &clicks, &watcher, &preview};
        controller = std::make_unique<StackController>(root, std::move(dependencies));
        controller->onClose = [this] { ++closes; };
        controller->show(anchor, nullptr);
        return *controller;
    }

    /// Runs the oldest read and waits for its result to be applied or dropped.
    void finishRead() {
        // A failed assertion leaves only this helper, not the test that called it, and the events
        // are then not processed either.
        ASSERT_TRUE(reads.runNext());
        QCoreApplication::processEvents();
    }

    StackController& opened(Rect anchor = Rect(900, 1010, 64, 64)) {
        StackController& stack = open(anchor);
        finishRead();
        return stack;
    }

    QTemporaryDir home;
    QString root;
    std::shared_ptr<FakePreferenceDomain> domain =
        std::make_shared<FakePreferenceDomain>("com.quorvalen.Pilvo");
    UserDefaults defaults{domain};
    NotificationCenter center;
    StackPreferences preferences{defaults, QVariantMap(), nullptr, center};
    FolderAccessStore folderAccess{defaults, std::make_shared<LinuxBookmarkService>()};
    FakeWorkspace workspace;
    FakeDirectoryReader directories;
    FakeScreens screens;
    FakeAppearance appearance;
    FakeWorkQueue reads;
    FakeGlobalClickMonitor clicks;
    FakeFolderWatcher watcher;
    // The preview has a queue of its own, so reads.pending() counts no preview reads.
    std::shared_ptr<FakeWorkQueue> previewReads = std::make_shared<FakeWorkQueue>();
    QuickLookPanel preview{workspace, previewReads};
    std::unique_ptr<StackController> controller;
    int closes = 0;
};

TEST_F(StackControllerTest, ShowsLoadingAtOnceThenTheEntries) {
    // The capture spans the read, because the count in the log line is known only after it.
    // GoogleTest allows one stderr capture at a time.
    testing::internal::CaptureStderr();
    StackController& stack = open();
    EXPECT_EQ(stack.messageText(), StackController::loadingText);
    EXPECT_FALSE(stack.showingEntries());
    EXPECT_TRUE(stack.isVisible());
    finishRead();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(stack.showingEntries());
    EXPECT_EQ(stack.mode(), Mode::fan);
    ASSERT_NE(stack.fan(), nullptr);
    EXPECT_EQ(stack.fan()->cards().size(), 5U);
    EXPECT_NE(log.find("Stack opened mode=fan count=5"), std::string::npos) << log;
}

// Two reloads are queued before either runs. After the older one finishes the count is still the
// first load's 5, neither 7 nor 9, so nothing of that read was applied.
TEST_F(StackControllerTest, OnlyTheNewestLoadIsApplied) {
    StackController& stack = opened();
    setFiles(root, 7);
    stack.loadFolder(false);
    setFiles(root, 9);
    stack.loadFolder(false);
    finishRead();
    EXPECT_EQ(stack.entries().size(), 5U) << "the older reload was dropped";
    finishRead();
    EXPECT_EQ(stack.entries().size(), 9U);
}

// Closing leaves the read in the queue: finishRead still finds it and runs it for a controller
// that is closed but alive. Its result must neither fill the entries nor build a view.
TEST_F(StackControllerTest, ALoadFinishingAfterCloseChangesNothing) {
    StackController& stack = open();
    stack.close();
    finishRead();
    EXPECT_TRUE(stack.entries().empty());
    EXPECT_EQ(stack.fan(), nullptr);
    EXPECT_EQ(stack.grid(), nullptr);
    EXPECT_FALSE(stack.panel()->isVisible());
}

// Each pass opens a new controller, but folderAccess carries over between the cases. The case that
// expects a grant therefore has to come before the one that remembers the parent folder.
TEST_F(StackControllerTest, FoldersThatCannotBeShownShowAMessage) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString text;
        bool grant;
        // Text to find in stderr; when it is empty, no load failure may be logged.
        std::string log;
    };
    const Case cases[] = {
        {"a missing folder could not be opened", [this] { directories.setError(root, ENOENT); },
         StackController::failedText, false, "Stack load failed domain=POSIX code=2"},
        {"a refused folder offers a grant", [this] { directories.setError(root, EACCES); },
         StackController::deniedText, true, "Stack load failed domain=POSIX code=13"},
        {"a refusal inside a remembered folder offers no grant that could not help",
         [this] {
             // The remembered folder is the parent of root, so root counts as covered. The EACCES
             // that led to an offer in the case before now gives the plain failure text.
             folderAccess.remember(home.path());
             directories.setError(root, EACCES);
         },
         StackController::failedText, false, "Stack load failed domain=POSIX code=13"},
        // Last: a successful read remembers the folder.
        {"an empty folder says so without an error", [this] { setFiles(root, 0); },
         StackController::emptyText, false, ""},
    };
    for (const Case& c : cases) {
        c.arrange();
        testing::internal::CaptureStderr();
        StackController& stack = opened();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(stack.messageText(), c.text) << c.name;
        EXPECT_EQ(stack.offersGrant(), c.grant) << c.name;
        EXPECT_FALSE(stack.showingEntries()) << c.name;
        if (c.log.empty()) {
            EXPECT_EQ(log.find("Stack load failed"), std::string::npos) << c.name;
        } else {
            EXPECT_NE(log.find(c.log), std::string::npos) << c.name << ": " << log;
        }
        EXPECT_FALSE(stack.handleKey(Qt::Key_Down, {})) << c.name << ": other keys pass a message by";
        EXPECT_TRUE(stack.handleKey(Qt::Key_Escape, {})) << c.name;
        EXPECT_TRUE(stack.dismissed()) << c.name;
    }
}

// POSIX errors count by code: EPERM and EACCES do, ENOENT does not. The wrapped error has a domain
// of neither kind, so its answer has to come from the error beneath it.
TEST_F(StackControllerTest, PermissionErrorsAreRecognisedThroughUnderlyingErrors) {
    const auto posix = [](int code) { return Error(QStringLiteral("x"), posixErrorDomain, code); };
    EXPECT_TRUE(StackController::isPermissionError(posix(EPERM)));
    EXPECT_TRUE(StackController::isPermissionError(posix(EACCES)));
    EXPECT_FALSE(StackController::isPermissionError(posix(ENOENT)));
    EXPECT_TRUE(StackController::isPermissionError(
        Error(QStringLiteral("x"), QStringLiteral("NSCocoaErrorDomain"), 257)));
    const Error wrapped(QStringLiteral("outer"), QStringLiteral("Other"), 1,
                        std::make_shared<Error>(posix(EACCES)));
    EXPECT_TRUE(StackController::isPermissionError(wrapped));
}

// The selection follows the file, not the index: file030.txt is at 30 before the reload and at 31
// after it. Sixty files also make the grid long enough to scroll; a scroll bar clamps setValue to
// its maximum, so a short grid would never reach 200.
TEST_F(StackControllerTest, AReloadKeepsTheSelectionAndScrollByURL) {
    setFiles(root, 60);
    StackController& stack = opened();
    ASSERT_EQ(stack.mode(), Mode::grid);
    stack.select(30);
    QScrollArea* area = stack.gridScrollArea();
    ASSERT_NE(area, nullptr);
    area->verticalScrollBar()->setValue(200);
    // A new item sorts first: the selected file moves one place on.
    setFiles(root, 60, {file(root, QStringLiteral("a-new.txt"))});
    stack.loadFolder(false);
    finishRead();
    ASSERT_EQ(stack.entries().size(), 61U);
    ASSERT_TRUE(stack.selected());
    EXPECT_EQ(stack.entries()[static_cast<std::size_t>(*stack.selected())].title, name(30));
    ASSERT_NE(stack.gridScrollArea(), nullptr);
    EXPECT_EQ(stack.gridScrollArea()->verticalScrollBar()->value(), 200);
    EXPECT_TRUE(stack.grid()->cards().value(*stack.selected())->card().selected());
}

// With 16 files in 4 columns, Up from 6 gives 2, and Up again would give -2, which is clamped to
// 0. Down then gives 4 and Right 5, the file that Return opens. The very first arrow only selects
// index 0.
TEST_F(StackControllerTest, ArrowsMoveTheGridSelectionAndReturnOpensIt) {
    setFiles(root, 16);
    StackController& stack = opened();
    ASSERT_EQ(stack.grid()->columns(), 4);
    EXPECT_TRUE(stack.handleKey(Qt::Key_Return, {})) << "Return without a selection is consumed";
    EXPECT_FALSE(stack.dismissed());
    EXPECT_TRUE(stack.handleKey(Qt::Key_Backspace, {})) << "Backspace at the root is consumed";
    EXPECT_TRUE(stack.handleKey(Qt::Key_Right, {}));
    EXPECT_EQ(stack.selected(), 0);
    stack.select(6);
    stack.handleKey(Qt::Key_Up, {});
    EXPECT_EQ(stack.selected(), 2);
    stack.handleKey(Qt::Key_Up, {});
    EXPECT_EQ(stack.selected(), 0);
    stack.handleKey(Qt::Key_Down, {});
    stack.handleKey(Qt::Key_Right, {});
    EXPECT_EQ(stack.selected(), 5);
    EXPECT_TRUE(stack.grid()->cards().value(5)->card().selected());
    EXPECT_FALSE(stack.grid()->cards().value(0)->card().selected());
    EXPECT_FALSE(stack.handleKey(Qt::Key_A, {}));
    EXPECT_TRUE(stack.handleKey(Qt::Key_Return, {}));
    ASSERT_EQ(workspace.openedURLs().size(), 1U);
    EXPECT_EQ(workspace.openedURLs()[0], QUrl::fromLocalFile(root + "/" + name(5)));
    EXPECT_TRUE(stack.dismissed());
    EXPECT_EQ(closes, 1);
}

// The anchor at y 416 leaves 400 points, as 16 are kept free. Twelve entries then have only four
// cards, and the selection has to stay within the cards' indexes, 0 to 3, not the entries'.
TEST_F(StackControllerTest, TheFanSelectionStaysOnItsCards) {
    setFiles(root, 12);
    setMode(Mode::fan);
    // 400 points above the tile hold four cards.
    StackController& stack = opened(Rect(900, 416, 64, 64));
    ASSERT_EQ(stack.mode(), Mode::fan);
    ASSERT_EQ(stack.fan()->cards().size(), 4U);
    stack.select(6);
    EXPECT_FALSE(stack.selected()) << "an entry without a card is not selected";
    stack.handleKey(Qt::Key_Up, {});
    EXPECT_EQ(stack.selected(), 0);
    for (int i = 0; i < 6; ++i) {
        stack.handleKey(Qt::Key_Up, {});
    }
    EXPECT_EQ(stack.selected(), 3) << "up moves away from the dock up to the last card";
    stack.handleKey(Qt::Key_Down, {});
    EXPECT_EQ(stack.selected(), 2);
    EXPECT_TRUE(stack.fan()->cards()[2]->selected());

    // A reload whose remembered item lies beyond the cards leaves nothing selected.
    setFiles(root, 12, {file(root, QStringLiteral("a.txt")), file(root, QStringLiteral("b.txt"))});
    // The selected file002.txt moves from index 2 to 4 behind the two new names, past the last
    // card at 3. The selection is dropped, not moved to a card that shows another file.
    stack.loadFolder(false);
    finishRead();
    EXPECT_FALSE(stack.selected());
    EXPECT_TRUE(stack.handleKey(Qt::Key_Return, {}));
    EXPECT_TRUE(workspace.openedURLs().empty()) << "Return opens nothing that is not on screen";
}

// Opening a folder entry moves the same controller into it: the folder and the history change at
// once, while the entries wait for a read. Going back takes root off the history and needs a read
// of its own, which also brings back the fan.
TEST_F(StackControllerTest, SubfoldersShowAsGridsAndBackRestoresTheRoot) {
    const QString sub = root + "/A Sub";
    setFiles(root, 2, {subfolder(root, QStringLiteral("A Sub"))});
    setFiles(sub, 1);
    StackController& stack = opened();
    ASSERT_EQ(stack.mode(), Mode::fan);
    ASSERT_EQ(stack.entries()[0].title, "A Sub");
    stack.openEntry(0);
    EXPECT_EQ(stack.folder(), sub);
    EXPECT_EQ(stack.history(), std::vector<QString>{root});
    EXPECT_EQ(stack.messageText(), StackController::loadingText);
    finishRead();
    EXPECT_EQ(stack.mode(), Mode::grid) << "a subfolder always shows a grid";
    EXPECT_EQ(stack.entries().size(), 1U);
    EXPECT_TRUE(stack.handleKey(Qt::Key_BracketLeft, Qt::ControlModifier));
    EXPECT_EQ(stack.folder(), root);
    EXPECT_TRUE(stack.history().empty());
    finishRead();
    EXPECT_EQ(stack.mode(), Mode::fan);
    EXPECT_TRUE(workspace.openedURLs().empty());
}

TEST_F(StackControllerTest, ClosingTwiceRunsTheCallbackOnce) {
    StackController& stack = opened();
    stack.close();
    stack.close();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(stack.isVisible());
}

// The callback sets destroyed after the reset, through a capture it holds itself. The controller
// that owns onClose is gone by then, so close has to run the function from somewhere other than
// the member, and touch no member afterwards.
TEST_F(StackControllerTest, TheCloseCallbackMayDestroyTheController) {
    open();
    bool destroyed = false;
    controller->onClose = [this, &destroyed] {
        controller.reset();
        destroyed = true;
    };
    // Deleted from inside its own close: ASan reports any use of it afterwards.
    StackController* raw = controller.get();
    raw->close();
    EXPECT_TRUE(destroyed);
}

TEST_F(StackControllerTest, DragsOutFreezeTheStackUntilTheyEnd) {
    StackController& stack = opened();
    // Queued before the drag and run during it, this load leaves the queue empty, so the next
    // count shows only what was started while dragging.
    stack.loadFolder(false);
    stack.dragStarted();
    finishRead();
    EXPECT_EQ(reads.pending(), 0U);
    stack.loadFolder(false);
    EXPECT_EQ(reads.pending(), 0U) << "no load starts while a file is dragged out";
    setFiles(root, 6);
    // Ending the drag without a drop starts a load by itself; the finishRead below runs it, and it
    // brings the sixth file.
    stack.dragEnded(Qt::IgnoreAction);
    EXPECT_FALSE(stack.dismissed()) << "a cancelled drag keeps the stack";
    finishRead();
    EXPECT_EQ(stack.entries().size(), 6U) << "and reloads it";
    stack.dragStarted();
    stack.dragEnded(Qt::CopyAction);
    EXPECT_TRUE(stack.dismissed()) << "a drop elsewhere closes it";
}

// The controller and the preferences are given the same center. A change saved for home, the
// parent of root, must start no read, while one for root starts exactly one.
TEST_F(StackControllerTest, OnlyTheRootsSettingsChangeReloads) {
    StackController& stack = opened();
    StackSettings other = preferences.settings(home.path());
    other.sortOrder = StackSortOrder::kind;
    preferences.setSettings(other, home.path());
    EXPECT_EQ(reads.pending(), 0U);
    setMode(Mode::grid);
    ASSERT_EQ(reads.pending(), 1U);
    finishRead();
    EXPECT_EQ(stack.mode(), Mode::grid);
}

// The 251 entries give 202 actions: items at 0 to 199, a separator at 200 and the line for the
// whole folder at 201. The subfolder's name starts with a digit and sorts before the files, so its
// submenu is at index 0.
TEST_F(StackControllerTest, TheListShowsAtMost200ItemsAndFillsSubmenusOnce) {
    setFiles(root, 250, {subfolder(root, QStringLiteral("000 Sub"))});
    setFiles(root + "/000 Sub", 3);
    setMode(Mode::list);
    StackController& stack = opened();
    ASSERT_EQ(stack.mode(), Mode::list);
    QMenu* menu = stack.trackingMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(stack.isVisible()) << "the tracking menu keeps the stack visible";
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 202);
    EXPECT_TRUE(actions[200]->isSeparator());
    EXPECT_EQ(actions[201]->text(), "Show All 251 Items in Finder");
    QMenu* submenu = actions[0]->menu();
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(submenu->actions().value(0)->text(), StackController::loadingText);
    stack.menuNeedsUpdate(submenu);
    stack.menuNeedsUpdate(submenu);
    ASSERT_EQ(reads.pending(), 1U) << "a submenu is read once";
    // Not finishRead, which also processes events: the menu could pop up and run its own loop
    // there, before the timer that closes it is set.
    ASSERT_TRUE(reads.runNext());
    // The menu pops up on the next turn and runs until it closes: look at it from inside, then
    // choose its last item, which opens the folder and closes the stack.
    int submenuItems = 0;
    std::function<void()> inside = [&] {
        // A size of 1 means that only the loading text is there. Until that changes submenuItems
        // counts the tries, and afterwards it holds the number of actions. After 1000 tries the
        // function goes on regardless, so the checks fail but the menu still closes.
        if (submenu->actions().size() == 1 && submenuItems++ < 1000) {
            QTimer::singleShot(1, menu, inside);
            return;
        }
        submenuItems = static_cast<int>(submenu->actions().size());
        EXPECT_EQ(submenu->actions().last()->text(), "Open in Finder");
        menu->actions().last()->trigger();
    };
    QTimer::singleShot(0, menu, inside);
    ASSERT_TRUE(waitUntil([&] { return stack.dismissed(); }));
    EXPECT_EQ(submenuItems, 5);
    ASSERT_EQ(workspace.openedURLs().size(), 1U);
    EXPECT_EQ(workspace.openedURLs()[0], QUrl::fromLocalFile(root));
}

TEST_F(StackControllerTest, AnEmptyListSaysSo) {
    setFiles(root, 0);
    setMode(Mode::list);
    StackController& stack = opened();
    EXPECT_EQ(stack.messageText(), StackController::emptyText) << "an empty folder shows the message";
}

// Sends the press straight to the window object, which has to exist already. sendEvent returns
// once the event is handled, so the caller can check the result at once.
void press(QWindow* window) {
    const QPointF place(5, 5);
    QMouseEvent event(QEvent::MouseButtonPress, place, window->mapToGlobal(place), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

TEST_F(StackControllerTest, PressesCloseTheStackOnlyOutsideItsWindows) {
    StackController& stack = opened();
    press(stack.panel()->windowHandle());
    EXPECT_FALSE(stack.dismissed()) << "a press on the stack itself";
    QWidget other;
    other.show();
    press(other.windowHandle());
    EXPECT_TRUE(stack.dismissed()) << "a press on another window of the program";
    EXPECT_EQ(closes, 1);

    // This destroys the first controller, so stack must not be used from here on. Both share the
    // click monitor, and the final count covers the two of them.
    StackController& second = opened();
    second.dragStarted();
    clicks.click();
    EXPECT_FALSE(second.dismissed()) << "a click elsewhere while a file is dragged out";
    second.dragEnded(Qt::IgnoreAction);
    clicks.click();
    EXPECT_TRUE(second.dismissed()) << "a click in another program";
    EXPECT_EQ(clicks.observationCount(), 0U) << "a closed stack watches no more clicks";
}

// A change does not queue a read at once but waits for a pause, so the count right after the ten
// changes is 0 and the test has to wait.
TEST_F(StackControllerTest, ChangesOfTheFolderReloadOnceAfterTheyStop) {
    setFiles(root, 60);
    StackController& stack = opened();
    ASSERT_EQ(watcher.watchedPaths(), QStringList{root});
    stack.select(12);
    stack.gridScrollArea()->verticalScrollBar()->setValue(150);
    setFiles(root, 60, {file(root, QStringLiteral("a-new.txt"))});
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(watcher.change(root));
    }
    EXPECT_EQ(reads.pending(), 0U) << "nothing is read during the burst";
    ASSERT_TRUE(waitUntil([&] { return reads.pending() > 0; }));
    EXPECT_EQ(reads.pending(), 1U) << "ten changes make one reload";
    finishRead();
    EXPECT_EQ(stack.entries().size(), 61U);
    // Without a selection this looks at index 0, which is a-new.txt, so a lost selection fails the
    // comparison. The kept one is at 13.
    EXPECT_EQ(stack.entries()[static_cast<std::size_t>(stack.selected().value_or(0))].title, name(12));
    EXPECT_EQ(stack.gridScrollArea()->verticalScrollBar()->value(), 150);
    stack.close();
    EXPECT_TRUE(watcher.watchedPaths().isEmpty());
}

// With 16 files in 4 columns, Right moves from 0 to 1 and Down from 1 to 5. Down arrives through
// onKey, the preview's own hook, and must change the same selection. The fixture owns the preview,
// which outlives the stack, so close has to hide it.
TEST_F(StackControllerTest, SpaceShowsThePreviewThatFollowsTheSelection) {
    setFiles(root, 16);
    StackController& stack = opened();
    EXPECT_TRUE(stack.handleKey(Qt::Key_Space, {}));
    EXPECT_EQ(stack.selected(), 0) << "the first item is selected";
    ASSERT_TRUE(stack.isPreviewing());
    EXPECT_EQ(preview.previewPath(), root + "/" + name(0));
    stack.handleKey(Qt::Key_Right, {});
    EXPECT_EQ(preview.previewPath(), root + "/" + name(1)) << "the preview follows the selection";
    ASSERT_TRUE(preview.onKey);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    EXPECT_TRUE(preview.onKey(down)) << "arrows in the preview move the stack's selection";
    EXPECT_EQ(preview.previewPath(), root + "/" + name(5));
    EXPECT_TRUE(stack.handleKey(Qt::Key_Space, {}));
    EXPECT_FALSE(preview.isVisible());
    stack.handleKey(Qt::Key_Space, {});
    ASSERT_TRUE(preview.isVisible());
    stack.close();
    EXPECT_FALSE(preview.isVisible()) << "closing the stack hides its preview";
}

} // namespace
} // namespace pilvo
