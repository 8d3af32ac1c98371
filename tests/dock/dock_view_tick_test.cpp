/*
 * Checks the rounds that drive a dock: hiding and revealing, magnification, the hover label, the
 * clickable shape, and how often the loop runs. A test places the fixture's pointer, then steps
 * the clock, and each round reads the pointer, moves the dock part of the way and leaves its
 * results on the view and its panel. Motion is gradual, so a test either settles the dock or
 * counts frames. The loop's interval can change before a round runs, because pointer motion and
 * reloads wake it. Dock points run upwards from the bottom edge, while Qt's window and image rows
 * run downwards.
 */
#include "dock/dock_hover_label.h"
#include "dock/dock_input_region.h"
#include "dock/dock_panel.h"
#include "dock_view_fixture.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <cmath>
#include <optional>

namespace pilvo {
namespace {

// Shared steps for the round tests. Time moves when a test says so, which lets them check exact
// frames and delays.
class FrameLoop : public DockViewFixture {
protected:
    // The settled row is the Finder, Mail, Notes and the Trash at indexes 0 to 3; several tests
    // use these numbers directly.
    DockView& openShownDock() {
        launch(QStringLiteral("Mail"));
        launch(QStringLiteral("Notes"));
        DockView& view = openDock().dockView();
        settle();
        return view;
    }

    // Taken from the frames of the moment, so it changes while tiles are magnified. Keep a copy
    // when a test needs the shelf at rest.
    Rect shelf(const DockView& view) const { return DockLayout::shelfFrame(view.frames()); }

    // Somewhere well above the dock, outside its zone.
    void pointAway(const DockView& view) { pointAt(view, Point{640, 300}); }

    // An auto-hiding dock whose last interaction was one frame ago, the pointer now away.
    DockView& openAutoHidingDock() {
        defaults.setValue(PreferenceKey::autoHide, true);
        DockView& view = openShownDock();
        // The round with the pointer over the dock is what marks the interaction. The idle delay
        // counts from there, and no round has yet seen the pointer away.
        pointAt(view, Point{shelf(view).midX(), 20});
        step();
        pointAway(view);
        return view;
    }

    void runFor(double seconds) {
        // The small tolerance absorbs rounding from adding 1/60 again and again. Without it a sum
        // just short of the limit could add a frame: 0.75 s should be 45 steps, not 46.
        for (double elapsed = 0; elapsed < seconds - 1e-9; elapsed += 1.0 / 60) {
            step();
        }
    }
};

TEST_F(FrameLoop, AutoHideHidesOnlyAfterTheIdleDelay) {
    DockView& view = openAutoHidingDock();
    // 45 frames are 0.75 s and still inside the delay of 0.8 s; six more make 0.85 s, and the dock
    // has begun to move.
    runFor(0.75);
    EXPECT_EQ(view.hiddenAmount(), 0) << "the dock is still shown within 0.8 s of the last interaction";
    runFor(0.1);
    EXPECT_GT(view.hiddenAmount(), 0);
    runFor(1);
    EXPECT_EQ(view.hiddenAmount(), 1);
}

TEST_F(FrameLoop, AutoHideKeepsWorkingWhenTheWallClockIsSetBack) {
    DockView& view = openAutoHidingDock();
    // Only the time of day changes here. The idle time has to come from the uptime, or the dock
    // would wait another hour before hiding.
    clock.setNow(clock.now().addSecs(-3600));

    runFor(2);
    EXPECT_EQ(view.hiddenAmount(), 1);
}

TEST_F(FrameLoop, PointerBackInTheZoneCancelsHidingUntilTheDockIsMostlyHidden) {
    DockView& view = openAutoHidingDock();
    const Rect shelfFrame = shelf(view);
    // At 0.85 s the hide has just begun, so the dock is still far from mostly hidden. The same
    // point, 20 pt above the edge, brings it back now and does nothing once it is fully hidden.
    runFor(0.85);
    ASSERT_GT(view.hiddenAmount(), 0);
    ASSERT_LT(view.hiddenAmount(), 0.8);

    pointAt(view, Point{shelfFrame.midX(), 20});
    runFor(1.5);
    EXPECT_EQ(view.hiddenAmount(), 0) << "a dock that is not mostly hidden comes back for its zone";

    pointAway(view);
    runFor(2);
    ASSERT_EQ(view.hiddenAmount(), 1);
    pointAt(view, Point{shelfFrame.midX(), 20});
    runFor(0.5);
    EXPECT_EQ(view.hiddenAmount(), 1) << "a hidden dock ignores the zone above the edge";
}

TEST_F(FrameLoop, OnlyTheBottomEdgeNearTheShelfRevealsAHiddenDock) {
    DockView& view = openAutoHidingDock();
    runFor(2);
    const Rect shelfFrame = shelf(view);
    // The rows sit on both sides of each limit: 20 pt beyond the shelf's end still reveals the
    // dock and 21 pt does not, and a height of 2 does while 4 does not.
    struct Case {
        const char* name;
        Point point;
        bool reveals;
    };
    const std::vector<Case> cases{
        {"the edge under the shelf", {shelfFrame.midX(), 2}, true},
        {"the edge 20 pt beyond the shelf's end", {shelfFrame.maxX() + 20, 0}, true},
        {"the edge 21 pt beyond the shelf's end", {shelfFrame.maxX() + 21, 0}, false},
        {"4 pt above the edge", {shelfFrame.midX(), 4}, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row needs a hidden dock to start from, and a row that revealed it has to be undone
        // first.
        pointAway(view);
        runFor(2);
        ASSERT_EQ(view.hiddenAmount(), 1);
        pointAt(view, row.point);
        runFor(1);
        EXPECT_EQ(view.hiddenAmount() == 0, row.reveals);
    }
}

TEST_F(FrameLoop, RestingDockPollsSlowlyUntilSomethingNeedsFrames) {
    DockView& view = openShownDock();
    const DockFrameLoop& loop = host->frameLoop();
    const int fullRate = loop.frameInterval();
    pointAway(view);
    settle();
    EXPECT_EQ(loop.interval(), DockFrameLoop::slowPollInterval) << "shown, the pointer away";

    // No step follows before the check, so the change of interval comes from the motion itself.
    // Otherwise the dock would react only after the rest of a slow poll.
    pointAt(view, Point{shelf(view).midX(), 20});
    EXPECT_EQ(loop.interval(), fullRate) << "the pointer's motion wakes the loop before its next poll";
    // Two rounds with the pointer in the same place show that being in the zone keeps the full
    // rate, not only arriving there.
    step();
    EXPECT_EQ(loop.interval(), fullRate) << "the pointer in the zone";
    step();
    EXPECT_EQ(loop.interval(), fullRate) << "the pointer resting in the zone";

    pointAway(view);
    settle();
    ASSERT_EQ(loop.interval(), DockFrameLoop::slowPollInterval);
    launch(QStringLiteral("Maps"));
    EXPECT_EQ(loop.interval(), fullRate) << "a reload wakes the loop before its next round";
}

TEST_F(FrameLoop, HiddenDockPollsSlowlyAndStillComesBackAtTheEdge) {
    DockView& view = openAutoHidingDock();
    const DockFrameLoop& loop = host->frameLoop();
    // Nothing moves yet, but the loop stays at the full rate so that the hide can start on time.
    step();
    EXPECT_EQ(loop.interval(), loop.frameInterval()) << "while the hide is pending";
    runFor(2);
    ASSERT_EQ(view.hiddenAmount(), 1);
    EXPECT_EQ(loop.interval(), DockFrameLoop::slowPollInterval);

    pointAt(view, Point{shelf(view).midX(), 1});
    // The interval is in milliseconds and the step in seconds. This is the first round after a
    // rest of one slow poll.
    step(DockFrameLoop::slowPollInterval / 1000.0);
    EXPECT_EQ(loop.interval(), loop.frameInterval());
    const double afterRest = view.hiddenAmount();
    runFor(1);
    EXPECT_EQ(view.hiddenAmount(), 0);

    // The same reveal stepped one frame after a frame's rest: the time spent at rest counts as one
    // frame, however long it was.
    pointAway(view);
    runFor(2);
    ASSERT_EQ(view.hiddenAmount(), 1);
    pointAt(view, Point{shelf(view).midX(), 1});
    step();
    EXPECT_LT(afterRest, 1) << "the first frame after rest already moves";
    EXPECT_DOUBLE_EQ(afterRest, view.hiddenAmount());
}

TEST_F(FrameLoop, MotionIntoTheZoneBesideARestingShelfMagnifiesInTheNextTurnOfTheEventLoop) {
    DockView& view = openShownDock();
    pointAway(view);
    settle();
    ASSERT_EQ(host->frameLoop().interval(), DockFrameLoop::slowPollInterval);
    const DockLayout::Frames resting = view.frames();
    const Rect shelfFrame = shelf(view);

    // Half a poll has passed, so the timer's own round is not yet due. A frame shown below must
    // come from the round that the motion asks for.
    clock.advance(DockFrameLoop::slowPollInterval / 1000.0 / 2);
    // The point lies 10 pt to the left of the shelf: the zone reaches past the shelf's ends, and
    // the row reacts there already.
    pointAt(view, Point{shelfFrame.minX() - 10, shelfFrame.midY()});
    QCoreApplication::processEvents();
    EXPECT_NE(view.frames(), resting) << "the round the motion asks for runs at once and shows a frame";
}

TEST_F(FrameLoop, PointerReportsOverTheDockBringTheirOwnRoundsAtMostOnePerFrame) {
    DockView& view = openShownDock();
    const DockFrameLoop& loop = host->frameLoop();
    const Rect shelfFrame = shelf(view);
    pointAt(view, Point{shelfFrame.minX() + 10, 20});
    settle();
    // Sends a real mouse move to the view without a step, so a round that follows comes from the
    // report itself.
    const auto report = [&](double x) {
        const QPointF local(x, view.height() - 20);
        QMouseEvent event(QEvent::MouseMove, local, view.mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    };
    step();
    ASSERT_EQ(loop.interval(), loop.frameInterval());
    const DockLayout::Frames resting = view.frames();

    clock.advance(frameTime);
    report(shelfFrame.midX());
    QCoreApplication::processEvents();
    EXPECT_NE(view.frames(), resting) << "a report a frame after the last round gets a round at once";
    EXPECT_EQ(loop.interval(), loop.reportWaitInterval()) << "and the timer waits for the next report";

    // Only a third of a frame has passed since the last round, too soon for another. The report is
    // left to the timer, which goes back to the full rate to pick it up.
    clock.advance(frameTime / 3);
    report(shelfFrame.midX() + 4);
    EXPECT_EQ(loop.interval(), loop.frameInterval())
        << "a report sooner than a frame waits for the full rate's round, which no longer waits";

    step();
    // The step was a frame and this is a quarter more. The report comes a quarter of a frame after
    // the last round, but one and a quarter after the previous report, and it is the spacing of
    // the reports that makes the timer wait.
    clock.advance(frameTime / 4);
    report(shelfFrame.midX() + 8);
    EXPECT_EQ(loop.interval(), loop.reportWaitInterval())
        << "a report soon after the full rate's round but about a frame after the report before it "
           "makes the timer wait for the next report again";
}

TEST_F(FrameLoop, BusyDockStaysShown) {
    DockView& view = openAutoHidingDock();
    struct Case {
        const char* name;
        // Turns the busy state on or off, so each row can show that the dock stays while it lasts
        // and hides once it ends.
        std::function<void(bool)> busy;
    };
    const std::vector<Case> cases{
        {"a menu is open", [this](bool on) { host->menuTracking = on; }},
        {"keyboard navigation is on",
         [&view](bool on) { view.setKeyboardIndex(on ? std::optional(0) : std::nullopt); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        row.busy(true);
        runFor(2);
        EXPECT_EQ(view.hiddenAmount(), 0);
        row.busy(false);
        runFor(2);
        EXPECT_EQ(view.hiddenAmount(), 1);
        // Brings the dock back for the next row, which has to become busy while the dock is shown;
        // the pointer then leaves so that it does not keep the dock there.
        pointAt(view, Point{shelf(view).midX(), 1});
        runFor(1);
        pointAway(view);
    }
}

TEST_F(FrameLoop, ClockStepsAreLimitedToATenthOfASecond) {
    DockView& view = openAutoHidingDock();
    runFor(0.85);
    const double before = view.hiddenAmount();
    ASSERT_GT(before, 0);
    ASSERT_LT(before, 0.5);

    // The 10 s count as 0.1 s, which is 6 frames. Each frame leaves 0.82 of the remaining
    // distance, so about 0.304 is left after six: from 0.3 hidden the dock would reach about
    // 0.787. Without the limit it would jump to the end.
    step(10);
    const double afterStall = view.hiddenAmount();
    EXPECT_NEAR(afterStall, before + (1 - before) * (1 - std::pow(0.82, 6)), 1e-12);

    // The clock now reads earlier than at the last round. The elapsed time must not become
    // negative, or the dock would move back out.
    clock.stepBack(5);
    step(0);
    EXPECT_EQ(view.hiddenAmount(), afterStall) << "time running backwards moves nothing";
}

TEST_F(FrameLoop, PointerMagnifiesTheTileUnderItAndShowsItsTitle) {
    DockView& view = openShownDock();
    const int mail = indexOf(view, QStringLiteral("Mail"));
    const Rect resting = view.frames()[static_cast<std::size_t>(mail)];
    pointAt(view, Point{resting.midX(), resting.midY()});
    settle();

    const DockLayout::Frames& frames = view.frames();
    // The largest tile is looked up over the whole row, so the check fails if the magnification is
    // centred on a neighbour.
    const auto largest = std::max_element(frames.begin(), frames.end(),
                                          [](const Rect& a, const Rect& b) { return a.width() < b.width(); });
    EXPECT_EQ(largest - frames.begin(), mail);
    EXPECT_GT(largest->width(), resting.width() * 1.5);
    EXPECT_EQ(largest->minY(), resting.minY()) << "tiles grow upward only";
    EXPECT_EQ(view.hovered(), mail);
    EXPECT_FALSE(view.hoverLabel().isHidden());
    EXPECT_EQ(view.hoverLabel().text(), QStringLiteral("Mail"));

    pointAway(view);
    settle();
    EXPECT_FALSE(view.hovered());
    EXPECT_TRUE(view.hoverLabel().isHidden());
}

TEST_F(FrameLoop, KeyboardTileIsMagnifiedAndHoveredWherePointerIs) {
    DockView& view = openShownDock();
    pointAway(view);
    const Rect resting = view.frames()[2];
    // Index 2 is Notes. The pointer is away, so the magnification, the hovered tile and the label
    // can only come from the keyboard.
    view.setKeyboardIndex(2);
    settle();

    EXPECT_EQ(view.hovered(), 2);
    EXPECT_GT(view.frames()[2].width(), resting.width() * 1.5);
    EXPECT_EQ(view.hoverLabel().text(), QStringLiteral("Notes"));

    // The view takes an index past its four tiles without clamping it here; it simply matches
    // none, so the label goes and no tile is hovered.
    view.setKeyboardIndex(99);
    settle();
    EXPECT_FALSE(view.hovered()) << "an index past the last tile highlights nothing";
    EXPECT_TRUE(view.hoverLabel().isHidden());
}

TEST_F(FrameLoop, ReduceMotionTurnsMagnificationOff) {
    appearance->setReduceMotion(true);
    DockView& view = openShownDock();
    const DockLayout::Frames resting = view.frames();
    pointAt(view, Point{resting[1].midX(), resting[1].midY()});
    // One round is enough. With magnification the row would have begun to move by now and the view
    // would be animating; the hovered tile still changes.
    step();

    EXPECT_EQ(view.frames(), resting);
    EXPECT_EQ(view.hovered(), 1);
    EXPECT_FALSE(view.isAnimating());
}

TEST_F(FrameLoop, MembershipAnimationEasesFromTheStartFramesOnItsOwnClock) {
    DockView& view = openShownDock();
    launch(QStringLiteral("Photos"));
    const int photos = indexOf(view, QStringLiteral("Photos"));
    ASSERT_EQ(view.frames()[static_cast<std::size_t>(photos)].width(), 0);

    // Halfway through the opening animation the smoothed progress is exactly one half.
    clock.advance(0.175 - 1.0 / 60);
    step();
    const Rect target = DockLayout::frames(static_cast<int>(view.entries().size()), view.width(), 58, 1,
                                           std::nullopt, DockView::influence, view.preferredDockWidth(),
                                           view.separatorIndex())[static_cast<std::size_t>(photos)];
    // The tile grows from width 0, so half the progress is half its final width. The row's frame
    // grows while the tile's own frame already has its full size; only its opacity changes.
    EXPECT_NEAR(view.frames()[static_cast<std::size_t>(photos)].width(), target.width() / 2, 1e-6);
    EXPECT_GT(view.tiles()[static_cast<std::size_t>(photos)].opacity, 0);
    EXPECT_LT(view.tiles()[static_cast<std::size_t>(photos)].opacity, 1);
    EXPECT_EQ(view.tiles()[static_cast<std::size_t>(photos)].frame.width(), target.width())
        << "a tile fading in shows at full size";

    // 0.175 s and 0.2 s make 0.375 s, just past the end of the animation.
    runFor(0.2);
    EXPECT_FALSE(view.membershipTransition());
    EXPECT_EQ(view.tiles()[static_cast<std::size_t>(photos)].opacity, 1);
}

TEST_F(FrameLoop, ClicksPassThroughWhereTheDockDrawsNothing) {
    DockView& view = openAutoHidingDock();
    pointAt(view, Point{shelf(view).midX(), 20});
    settle();
    const Rect mail = view.tiles()[1].frame;
    const Rect trash = view.tiles()[3].frame;
    const Rect shelfFrame = shelf(view);
    struct Case {
        const char* name;
        Point point;
        // Whether the point takes clicks while the dock is shown, and then while it is hidden.
        // Only the bottom edge under the shelf does in both states.
        bool shown;
        bool hidden;
    };
    const std::vector<Case> cases{
        {"the shelf", {shelfFrame.midX(), shelfFrame.midY()}, true, false},
        {"below the shelf under an application", {mail.midX(), 4.5}, true, false},
        {"below the shelf under the Trash", {trash.midX(), 4.5}, false, false},
        {"the top of an icon", {mail.midX(), mail.maxY() - 1}, true, false},
        {"just above a folder-like tile's reach", {trash.midX(), trash.maxY() + 3}, false, false},
        {"high above the dock", {shelfFrame.midX(), 200}, false, false},
        {"the bottom edge", {shelfFrame.midX(), 1}, true, true},
        {"the bottom edge far beside the shelf", {shelfFrame.maxX() + 40, 1}, false, false},
    };
    // The points were taken from the shown dock and are used again after it hides, so both passes
    // ask about the same places.
    const auto check = [&](bool hidden) {
        for (const Case& row : cases) {
            EXPECT_EQ(view.inputRegion().contains(row.point), hidden ? row.hidden : row.shown)
                << row.name << (hidden ? " of a hidden dock" : " of a shown dock");
        }
    };
    check(false);
    pointAway(view);
    runFor(3);
    ASSERT_EQ(view.hiddenAmount(), 1);
    check(true);

    // A copy of what reached the platform window, kept so that its write count can be compared
    // later. Its rows run downwards: 339 lies in the strip at the bottom edge and 300 above it.
    const FakePanelWindows::Panel written = panels->panel(*view.window()->windowHandle());
    ASSERT_TRUE(written.inputRegion);
    EXPECT_TRUE(written.inputRegion->contains(QPoint(static_cast<int>(shelfFrame.midX()), 339)));
    EXPECT_FALSE(written.inputRegion->contains(QPoint(static_cast<int>(shelfFrame.midX()), 300)));
    runFor(1);
    EXPECT_EQ(panels->panel(*view.window()->windowHandle()).inputRegionWrites, written.inputRegionWrites)
        << "an unchanged region is not written again";
}

TEST_F(FrameLoop, WhileTheRowMovesTheWrittenShapeGrowsOnlyYetIsExactWhereThePointerIs) {
    DockView& view = openShownDock();
    pointAway(view);
    settle();
    const Rect shelfFrame = shelf(view);
    const auto written = [&] { return panels->panel(*view.window()->windowHandle()); };
    // The region the dock needs at this moment, worked out afresh, against the shape last handed
    // to the panel.
    const auto exact = [&] { return DockInputRegion::unite(view.inputRegion().windowRects(view.height())); };
    // Along the shelf, and higher up where the pointer passes over the gaps between the tiles
    // (the shape then gives back what it gained each time).
    const double tileTop = view.frames().front().maxY();
    // Moves the pointer 6 pt a frame in either direction and checks two rules after each: the
    // written shape holds the whole exact region, and at the pointer's own pixel the two agree.
    // Elsewhere the shape may be larger, which saves writes, but a click where the pointer is must
    // go to the right window. Returns the number of frames.
    const auto sweep = [&](double y, double from, double to) {
        int frames = 0;
        for (double x = from; from < to ? x <= to : x >= to; x += from < to ? 6 : -6, ++frames) {
            pointAt(view, Point{x, y});
            step();
            // Rounded down to the pixel holding the pointer, after turning the upward y into a
            // window row.
            const QPoint at(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(view.height() - y)));
            const QRegion shape = *written().inputRegion;
            EXPECT_EQ(shape.contains(at), exact().contains(at)) << "at x " << x << ", y " << y;
            EXPECT_EQ(shape & exact(), exact()) << "the shape holds the whole region";
        }
        return frames;
    };
    const double left = shelfFrame.minX() + 4;
    const double right = shelfFrame.maxX() - 4;
    for (const double y : {20.0, tileTop + 4}) {
        SCOPED_TRACE(y);
        sweep(y, left, right);
        sweep(y, right, left);
        const int writes = written().inputRegionWrites;
        // The first two sweeps have grown the shape to cover what the row needs along this path,
        // so the same sweep now needs new writes in less than a quarter of its frames. Higher up
        // the shape shrinks again and again, so no such limit is checked there.
        const int frames = sweep(y, left, right);
        if (y == 20.0) {
            EXPECT_LT(written().inputRegionWrites - writes, frames / 4)
                << "sweeping along the shelf as it swept before, the row needs hardly a new shape";
        }
    }
    pointAway(view);
    settle();
    // Once nothing moves, the extra area has to go, or the dock would go on taking clicks beside
    // its tiles.
    EXPECT_EQ(*written().inputRegion, exact()) << "the settled dock's shape is the region itself";
}

// How many pixels `image` does not leave transparent, and the first of them outside `region`.
struct DrawnPixels {
    int count = 0;
    std::optional<QPoint> outside;
};

// Reads each row as 32-bit pixels with alpha, so the image must have such a format. Rows go from
// the top and pixels from the left, and the region is no longer asked once a pixel outside has
// been found.
DrawnPixels drawnPixels(const QImage& image, const QRegion& region) {
    DrawnPixels drawn;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                ++drawn.count;
                if (!drawn.outside && !region.contains(QPoint(x, y))) {
                    drawn.outside = QPoint(x, y);
                }
            }
        }
    }
    return drawn;
}

TEST_F(FrameLoop, EverythingDrawnLiesInsideTheRepaintedRegion) {
    DockView& view = openShownDock();
    for (const RunningApplication& application : workspace->runningApplications()) {
        // Four digits make a wide badge, which reaches further beyond its icon than a short one;
        // the refresh below brings the badges into the model.
        badges[application.processIdentifier] = QStringLiteral("1234");
    }
    defaults.setValue(PreferenceKey::magnification, 2.0);
    model->refresh();
    // Icons small enough for the pill's least height, and large ones; the last application
    // magnified, its badge at the dock's right-hand end of the applications.
    for (const double size : {16.0, 48.0, 96.0}) {
        defaults.setValue(PreferenceKey::restingIconSize, size);
        view.refreshLayout();
        const Rect notes = view.frames()[static_cast<std::size_t>(indexOf(view, QStringLiteral("Notes")))];
        pointAt(view, Point{notes.midX(), notes.midY()});
        settle();

        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, and leftover pixels would count as drawn.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.paintDock(painter);
        painter.end();
        const DrawnPixels drawn = drawnPixels(image, view.contentRegion());
        EXPECT_GT(drawn.count, 0) << size;
        // The message reads the pixel's position without a check. That works because it is built
        // only when the expectation fails, and then there is such a pixel.
        EXPECT_EQ(drawn.outside, std::nullopt)
            << "icon size " << size << ": drawn at " << drawn.outside->x() << "," << drawn.outside->y();
    }
}

TEST_F(FrameLoop, ClickReachesAnApplicationTileBelowItsIconButNotOtherTiles) {
    DockView& view = openShownDock();
    const Rect mail = view.tiles()[1].frame;
    const Rect trash = view.tiles()[3].frame;
    // 10 pt below the icon an application's tile still takes the click, while the Trash needs the
    // pointer on the icon itself.
    EXPECT_EQ(view.tileAt(Point{mail.midX(), mail.minY() - 10}), 1);
    EXPECT_EQ(view.tileAt(Point{trash.midX(), trash.minY() - 10}), std::nullopt);
    EXPECT_EQ(view.tileAt(Point{trash.midX(), trash.midY()}), 3);
    EXPECT_EQ(view.tileAt(Point{mail.midX(), -1}), std::nullopt) << "outside the view";
}

TEST_F(FrameLoop, OneRoundSamplesThePointerOnceForEveryView) {
    openDock();
    openDock(true);
    openDock();
    const int before = pointer->reads();
    // Three docks share this round, yet the pointer is read once. All of them then work from the
    // same position, and the cost does not grow with the number of docks.
    host->frameLoop().runRound();
    EXPECT_EQ(pointer->reads(), before + 1);
}

TEST_F(FrameLoop, PointerEventsOverThePanelStandInForRequestsUntilTheyAgeOrLeave) {
    DockView& view = openShownDock();
    pointAway(view);
    settle();
    const int mail = indexOf(view, QStringLiteral("Mail"));
    const Rect tile = view.frames()[static_cast<std::size_t>(mail)];
    const QPointF local(tile.midX(), view.height() - tile.midY());
    QMouseEvent move(QEvent::MouseMove, local, view.mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The event puts the pointer over Mail while the fixture's pointer is still far away, so the
    // hovered tile tells which of the two a round used.
    QCoreApplication::sendEvent(&view, &move);

    const int before = pointer->reads();
    step();
    EXPECT_EQ(pointer->reads(), before) << "a fresh event needs no request";
    EXPECT_EQ(view.hovered(), mail) << "and stands for the pointer";

    // With the step before it, the report is now older than its lifetime, and the rounds go back
    // to asking.
    runFor(DockFrameLoop::reportLifetime);
    EXPECT_GT(pointer->reads(), before) << "an old event does not";
    EXPECT_FALSE(view.hovered()) << "the pointer read away from the dock wins";

    // A fresh report would normally save the next request. The leave event after it cancels that,
    // as the pointer may now be anywhere.
    QCoreApplication::sendEvent(&view, &move);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    const int afterLeave = pointer->reads();
    step();
    EXPECT_EQ(pointer->reads(), afterLeave + 1) << "once the pointer left, rounds ask again";
}

TEST_F(FrameLoop, OverlayTakesOverInAFullScreenSpaceAndComesInFromTheEdge) {
    DockView& normal = openShownDock();
    DockWindowController& overlayDock = openDock(true);
    DockView& overlay = overlayDock.dockView();
    // Outside a full-screen space the overlay's panel stays hidden, and the normal dock is the one
    // in use.
    EXPECT_FALSE(overlayDock.panel().isVisible());
    const int updates = host->avoidanceUpdates;

    spaces->setFullScreenDisplays({screen.displayUUID});
    spaces->switchSpace();
    EXPECT_TRUE(overlay.isInFullScreenSpace());
    EXPECT_TRUE(normal.isInFullScreenSpace());
    // Both docks change over on the switch, and each asks for one update.
    EXPECT_EQ(host->avoidanceUpdates, updates + 2);
    EXPECT_TRUE(overlayDock.panel().isVisible());
    EXPECT_EQ(overlayDock.panel().windowHandle()->opacity(), 1);
    EXPECT_EQ(overlay.hiddenAmount(), 1) << "its first frame shows it hidden";
    EXPECT_TRUE(overlay.awaitingFullScreenEdge());
    step();
    EXPECT_TRUE(normal.inputRegion().isEmpty()) << "the normal panel is inactive in full screen";

    // The overlay waits for the bottom edge, so 20 pt above it nothing happens, however long the
    // pointer stays; a height of 1 brings it in and ends the waiting.
    pointAt(overlay, Point{shelf(overlay).midX(), 20});
    runFor(1);
    EXPECT_EQ(overlay.hiddenAmount(), 1) << "the zone does not bring the overlay in";
    pointAt(overlay, Point{shelf(overlay).midX(), 1});
    runFor(1);
    EXPECT_EQ(overlay.hiddenAmount(), 0);
    EXPECT_FALSE(overlay.awaitingFullScreenEdge());

    spaces->setFullScreenDisplays({});
    spaces->switchSpace();
    EXPECT_FALSE(overlayDock.panel().isVisible());
    EXPECT_FALSE(normal.isInFullScreenSpace());
}

TEST_F(FrameLoop, ResigningKeyEndsKeyboardMode) {
    DockWindowController& dock = openDock();
    DockPanel& panel = dock.panel();
    panel.beginKeyboardMode();
    // The keyboard index belongs to the view and the mode to the panel. Both have to end together,
    // or a tile would stay highlighted in a dock that no longer gets keys.
    dock.dockView().setKeyboardIndex(1);
    ASSERT_TRUE(panels->panel(*panel.windowHandle()).acceptsFocus);

    QEvent deactivated(QEvent::ActivationChange);
    // Sent straight to the panel, so the test does not depend on a window system taking the focus
    // away.
    QCoreApplication::sendEvent(&panel, &deactivated);
    EXPECT_FALSE(panel.keyboardMode());
    EXPECT_FALSE(panels->panel(*panel.windowHandle()).acceptsFocus);
    EXPECT_FALSE(dock.dockView().keyboardIndex());
}

} // namespace
} // namespace pilvo
