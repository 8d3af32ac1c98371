/*
 * Operates the running dock as a user would, with xdotool's mouse and keys, and judges it from
 * outside by the screen's pixels, the mapped windows, the running processes and the stored
 * preference file. SetUp creates one application with a cyan icon and pins it through the system
 * dock's preferences, so this has to happen before the dock starts. The tests then find the tile
 * by its colour, act on it and poll until the effect shows. Baselines such as a picture or a
 * window count are taken before the action they are compared with.
 */
#include "dock_session_fixture.h"
#include "model/pin.h"
#include "platform/property_list.h"
#include "support/event_wait.h"
#include "support/processes_running.h"
#include "support/test_bundle.h"
#include "support/test_window_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <memory>

namespace pilvo {
namespace {

// The one pinned application, in a colour nothing else on screen has.
const QColor tileColour(0, 255, 255);
// The tolerance is the sum over the three channels. The pixel count is the least that counts as a
// visible tile, not the tile's size.
constexpr int tileTolerance = 24;
constexpr int tilePixels = 200;
const Rect clientGeometry{300, 150, 320, 200};

void xdotool(const QStringList& arguments) {
    output(QStringLiteral("xdotool"), arguments);
}

// Further commands in `then` work on the window found: with "getwindowpid" the answer is the
// owner's process id instead of the window's. The trim drops the newline, so that answers compare
// equal to plain numbers.
QString activeWindow(const QStringList& then = {}) {
    return QString::fromUtf8(
               output(QStringLiteral("xdotool"), QStringList{QStringLiteral("getactivewindow")} + then))
        .trimmed();
}

/// The dock with one pinned, stopped application, "Cyan", whose executable is the tests' small X
/// client: launched by the dock it opens a window and runs until it is signalled.
class ActionsTest : public DockSessionTest {
protected:
    void SetUp() override {
        DockSessionTest::SetUp();
        screen_ = monitors().at(0);
        // Needs the screen set above. The pointer leaves the dock's band before the dock starts,
        // so no tile is under it.
        moveAway();
        const QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.Cyan")},
                               {QStringLiteral("CFBundleExecutable"), QStringLiteral("Cyan")},
                               {QStringLiteral("CFBundleIconFile"), QStringLiteral("icon.png")}};
        bundle_ = makeTestBundle(home_.filePath(QStringLiteral("Applications")), QStringLiteral("Cyan.app"),
                                 info, testWindowClientProgram());
        // The path by which the tests later find the application's processes, whether the dock or
        // a test started them.
        executable_ = testBundleExecutable(bundle_, info);
        writeTestIcon(bundle_, QStringLiteral("icon.png"), tileColour, 256);
        // The bundle's path sits two levels down in a tile entry: tile-data, then file-data, then
        // _CFURLString.
        const QVariantMap fileData{{QStringLiteral("_CFURLString"), bundle_}};
        const QVariantMap tile{
            {QStringLiteral("tile-data"), QVariantMap{{QStringLiteral("file-data"), fileData}}}};
        // Goes to the system dock's domain. startDock writes the program's own domain, so the two
        // do not overwrite each other.
        writeDomain(QStringLiteral("com.apple.dock"),
                    {{QStringLiteral("persistent-apps"), QVariantList{tile}}});
    }

    void TearDown() override {
        // The dock ends first; the applications are signalled once it no longer watches them.
        DockSessionTest::TearDown();
        // What the dock launched outlives it.
        for (const pid_t pid : processesRunning(executable_)) {
            ::kill(pid, SIGTERM);
        }
    }

    // Takes a new screenshot on each call, so two calls can differ while the tile is moving.
    Marker tile() const { return colourPixels(dockBand(screen_), tileColour, tileTolerance); }

    void moveAway() const {
        xdotool({QStringLiteral("mousemove"), QString::number(screen_.center().x()),
                 QString::number(screen_.top() + 100)});
    }

    /// Starts the dock and waits for the tile at rest; answers its place.
    QRect startAtRest() {
        startDock();
        // Two equal looks in a row are needed because the bounds serve as the resting place in
        // later comparisons and clicks.
        const Marker shown = settledMarker([this] { return tile(); }, tilePixels, changeDeadline);
        EXPECT_GE(shown.pixels, tilePixels);
        return shown.bounds;
    }

    /// Gives the dock the keyboard with the key chord, as a user does.
    void focusDock() {
        keys({QStringLiteral("ctrl+alt+d")});
        const QString dock = QString::number(dock_.processId());
        // Waits until the active window belongs to the dock's process, since keys sent earlier
        // would go to whichever window still had the keyboard.
        ASSERT_TRUE(
            waitUntil([&] { return activeWindow({QStringLiteral("getwindowpid")}) == dock; }, changeDeadline))
            << errors_.toStdString();
    }

    QRect indicatorArea(const QRect& resting) const { return runningIndicatorArea(resting, screen_); }

    /// Waits until the tile is back at rest and the column under it differs from `before` or, with
    /// `same`, equals it again.
    bool waitForIndicator(const QRect& resting, const QImage& before, bool same = false) const {
        // A pointer left on the tile by a click could keep it from returning to rest.
        moveAway();
        return waitUntil(
            [&] {
                // The tile has to be at rest before the column under it is compared. The
                // comparison then has to equal `same`: false waits for a difference from the
                // picture, true for a match with it.
                return tile().bounds == resting && (screenshot(indicatorArea(resting)) == before) == same;
            },
            changeDeadline);
    }

    void click(const QRect& resting, int button = 1) const {
        // Moves first, because xdotool clicks wherever the pointer is. Button 1 is the left one
        // and 3 the right one.
        xdotool({QStringLiteral("mousemove"), QString::number(resting.center().x()),
                 QString::number(resting.center().y())});
        xdotool({QStringLiteral("click"), QString::number(button)});
    }

    /// Right-clicks the tile and sends `keys` once its menu shows.
    void chooseFromMenu(const QRect& resting, const QStringList& names) {
        // The dock's panels are mapped windows too, so a menu shows only as a rise over this
        // count.
        const int panels = dockWindows();
        click(resting, 3);
        ASSERT_TRUE(waitUntil([&] { return dockWindows() > panels; }, changeDeadline)) << "the menu shows";
        keys(names);
    }

    /// The application started as the test's own window client, once the dock shows it running.
    std::unique_ptr<TestWindowClient> runApplication(const QRect& resting) {
        // Has to be taken while the application is still stopped, or there would be no difference
        // to wait for.
        const QImage stopped = screenshot(indicatorArea(resting));
        auto client =
            std::make_unique<TestWindowClient>(clientGeometry, QStringLiteral("Cyan window"), executable_);
        // The client's window comes first, then the indicator; the caller gets an application that
        // the dock already shows as running.
        EXPECT_TRUE(client->waitFor(QStringLiteral("mapped"), changeDeadline));
        EXPECT_TRUE(waitForIndicator(resting, stopped)) << "the tile shows the application running";
        return client;
    }

    /// The canonical paths of the pins the program stored in its preference file.
    QStringList storedPins() const {
        QFile file(home_.filePath(QStringLiteral("Library/Preferences/com.quorvalen.Pilvo.plist")));
        QVariantMap domain;
        if (file.open(QIODevice::ReadOnly)) {
            // A file that cannot be decoded leaves the domain empty and so gives no pins; a caller
            // that polls reads it again.
            try {
                domain = PropertyList::decode(file.readAll()).toMap();
            } catch (const std::exception&) {
            }
        }
        QStringList paths;
        for (const Pin& pin :
             Pin::decode(domain.value(Pin::storageKey).toByteArray()).value_or(std::vector<Pin>{})) {
            // Canonical paths have symbolic links resolved, so they can be compared with the
            // canonical path of the test bundle. A pin whose file is gone gives an empty string.
            paths << QFileInfo(pin.path).canonicalFilePath();
        }
        return paths;
    }

    /// The mapped windows of the program: its panels, and a menu or an alert while one shows.
    QStringList dockWindowIds() const {
        // Empty parts are skipped, or the newline at the end of the output would count as a
        // window.
        return QString::fromUtf8(output(QStringLiteral("xdotool"),
                                        {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--pid"), QString::number(dock_.processId())}))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    int dockWindows() const { return static_cast<int>(dockWindowIds().size()); }

    static void keys(const QStringList& names) {
        // The keys go out in one call, 100 ms apart, in the order given.
        xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} + names);
    }

    QRect screen_;
    QString bundle_;
    QString executable_;
};

TEST_F(ActionsTest, AClickStartsTheStoppedApplicationAndItsTileShowsItRunning) {
    const QRect resting = startAtRest();
    // The picture without the indicator, taken before the click that starts the application.
    const QImage stopped = screenshot(indicatorArea(resting));

    click(resting);
    // The process is awaited before the indicator, so a failure tells a missing launch from a
    // missing indicator.
    ASSERT_TRUE(waitUntil([&] { return !processesRunning(executable_).empty(); }, changeDeadline))
        << errors_.toStdString();
    EXPECT_EQ(processesRunning(executable_).size(), 1U);
    EXPECT_TRUE(waitForIndicator(resting, stopped));
}

TEST_F(ActionsTest, AClickBringsTheRunningApplicationsWindowForward) {
    FocusWindow other;
    const QRect resting = startAtRest();
    const std::unique_ptr<TestWindowClient> application = runApplication(resting);
    // Gives the keyboard to another window first; otherwise the application could already be
    // active and the click would prove nothing. With --sync the command returns once the window is
    // active.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), other.id()});
    ASSERT_EQ(activeWindow(), other.id());

    click(resting);
    EXPECT_TRUE(
        waitUntil([&] { return activeWindow() == QString::number(application->window()); }, changeDeadline));
    EXPECT_EQ(processesRunning(executable_).size(), 1U) << "no second copy starts";
}

TEST_F(ActionsTest, QuitFromTheMenuEndsTheApplicationAndItsTileStopsShowingItRunning) {
    const QRect resting = startAtRest();
    // Taken before the application starts, as the state the tile has to return to after the quit.
    const QImage stopped = screenshot(indicatorArea(resting));
    const std::unique_ptr<TestWindowClient> application = runApplication(resting);
    const pid_t pid = application->pid();

    // The menu's last item.
    chooseFromMenu(resting, {QStringLiteral("Up"), QStringLiteral("Return")});
    // Signal 0 only asks whether the process exists. A process that has ended but has not been
    // waited for still answers it, so the process list is asked as well.
    EXPECT_TRUE(waitUntil([&] { return ::kill(pid, 0) != 0 || processesRunning(executable_).empty(); },
                          changeDeadline));
    EXPECT_TRUE(waitForIndicator(resting, stopped, true)) << "the pinned tile stays, without its indicator";
}

TEST_F(ActionsTest, HideFromTheMenuIconifiesTheWindowsAndAClickBringsThemBack) {
    const QRect resting = startAtRest();
    const std::unique_ptr<TestWindowClient> application = runApplication(resting);

    // "Hide" stands right above "Quit", the last item.
    chooseFromMenu(resting, {QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")});
    // Hiding reaches the client as its window being unmapped, while its process keeps running.
    ASSERT_TRUE(application->waitFor(QStringLiteral("unmapped"), changeDeadline)) << errors_.toStdString();

    click(resting);
    // runApplication already waited for the first mapping; this one comes from the click on the
    // hidden application's tile.
    ASSERT_TRUE(application->waitFor(QStringLiteral("mapped"), changeDeadline)) << errors_.toStdString();
    EXPECT_TRUE(
        waitUntil([&] { return activeWindow() == QString::number(application->window()); }, changeDeadline));
}

TEST_F(ActionsTest, ReturnOnTheTileRightOfTheFirstActivatesIt) {
    // Only the wait matters here, as the keys need no position.
    startAtRest();

    // Navigation starts on the first tile, the file viewer's; the application is the second.
    focusDock();
    // One step right from the first tile reaches the application, and Return activates it.
    keys({QStringLiteral("Right"), QStringLiteral("Return")});
    EXPECT_TRUE(waitUntil([&] { return !processesRunning(executable_).empty(); }, changeDeadline))
        << errors_.toStdString();
}

TEST_F(ActionsTest, EmptyTrashConfirmedErasesWhatTheTrashHolds) {
    const QDir trash(home_.filePath(QStringLiteral(".Trash")));
    // Creates the Trash along with the folder, so there is a nested file to erase and not just an
    // empty directory.
    ASSERT_TRUE(trash.mkpath(QStringLiteral("old folder")));
    QFile file(trash.filePath(QStringLiteral("old folder/letter.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("draft");
    // Writes the buffered text to disk before the copy below reads the file by its path.
    file.close();
    const QString kept = home_.filePath(QStringLiteral("kept.txt"));
    // A copy outside the Trash, which has to survive the emptying.
    ASSERT_TRUE(QFile(trash.filePath(QStringLiteral("old folder/letter.txt"))).copy(kept));
    startAtRest();
    // The ids and not only their number, so that the alert can later be told from the panels.
    const QStringList panels = dockWindowIds();

    // Navigation wraps from the first tile to the last, the Trash; Down opens its menu, whose
    // second item is "Empty Trash…". The alert's default button is "Cancel"; Tab moves to the other.
    focusDock();
    keys({QStringLiteral("Left"), QStringLiteral("Down")});
    ASSERT_TRUE(waitUntil([&] { return dockWindowIds().size() > panels.size(); }, changeDeadline))
        << "the menu shows";
    keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(waitUntil(
        [&] {
            // The active window has to belong to the dock and be none of the panels noted earlier.
            // Without this wait, Tab and space could arrive before the alert takes the keyboard.
            const QString active = activeWindow();
            return !panels.contains(active) && dockWindowIds().contains(active);
        },
        changeDeadline))
        << "the alert takes the keyboard";
    keys({QStringLiteral("Tab"), QStringLiteral("space")});

    EXPECT_TRUE(waitUntil(
        [&] {
            // The Trash folder itself has to remain and only its contents go. Hidden entries are
            // listed too, so a leftover dot file would fail the test.
            return trash.exists() &&
                   trash.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
        },
        changeDeadline))
        << errors_.toStdString();
    EXPECT_TRUE(QFileInfo::exists(kept)) << "nothing outside the Trash is touched";
}

TEST_F(ActionsTest, RightClickShowsTheMenuAndKeepInDockUncheckedRemovesThePin) {
    startDock();
    Marker shown;
    // The assignment inside the condition keeps the last look, whose bounds give the place to
    // click. It asks only for enough pixels, not for a tile at rest.
    ASSERT_TRUE(waitUntil([&] { return (shown = tile()).pixels >= tilePixels; }, changeDeadline));
    const QString path = QFileInfo(bundle_).canonicalFilePath();
    // The pin has to be in the file before it is removed, or the wait for its absence would
    // succeed at once.
    ASSERT_TRUE(waitUntil([&] { return storedPins().contains(path); }, changeDeadline))
        << "the import is stored";
    const int panels = dockWindows();

    xdotool({QStringLiteral("mousemove"), QString::number(shown.bounds.center().x()),
             QString::number(shown.bounds.center().y())});
    xdotool({QStringLiteral("click"), QStringLiteral("3")});
    ASSERT_TRUE(waitUntil([&] { return dockWindows() > panels; }, changeDeadline)) << "the menu shows";
    // "Options", then its first item, "Keep in Dock".
    keys({QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Return")});

    // Reads the stored file, so unpinning counts only once it has reached the preferences and not
    // merely the screen.
    EXPECT_TRUE(waitUntil([&] { return !storedPins().contains(path); }, changeDeadline));
    xdotool({QStringLiteral("mousemove"), QString::number(screen_.center().x()),
             QString::number(screen_.top() + 100)});
    // Asks for no matching pixel at all in the band, so a tile that is still fading does not count
    // as gone.
    EXPECT_TRUE(waitUntil([&] { return tile().pixels == 0; }, changeDeadline)) << "the tile leaves";
}

TEST_F(ActionsTest, TheKeyChordGivesTheDockTheKeyboardAndEscapeGivesItBack) {
    FocusWindow window;
    startDock();
    ASSERT_TRUE(waitUntil([&] { return tile().pixels >= tilePixels; }, changeDeadline));
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window.id()});
    // Confirms who holds the keyboard before the chord, since this is the window that Escape has
    // to give it back to.
    ASSERT_EQ(activeWindow(), window.id());

    focusDock();
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == window.id(); }, changeDeadline));
}

} // namespace
} // namespace pilvo
