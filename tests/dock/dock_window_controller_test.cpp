/*
 * Opens docks on a fake screen and checks where their panels, the frame loop and the space
 * observer end up. What a test stores in screen before openDock decides the geometry and refresh
 * rate of that dock, so the assignment comes first. The docks share one host, so opening or
 * closing one shows in the same frame loop.
 */
#include "dock/dock_panel.h"
#include "dock_view_fixture.h"

#include <QWindow>

namespace pilvo {
namespace {

using DockWindows = DockViewFixture;

// The screen starts away from the origin, so a position without its offset would fail: the top is
// 100 + 768 - 340 = 528.
TEST_F(DockWindows, NormalPanelShowsAtTheBottomOfItsScreenAndTheOverlayWaits) {
    screen = FakeScreens::screen(7, Rect(1280, 100, 1024, 768));
    DockWindowController& normal = openDock();
    DockWindowController& overlay = openDock(true);

    EXPECT_EQ(normal.displayID(), 7U);
    EXPECT_EQ(normal.panel().geometry(), QRect(1280, 100 + 768 - 340, 1024, 340));
    EXPECT_EQ(normal.dockView().size(), QSize(1024, 340));
    EXPECT_TRUE(normal.panel().isVisible());
    EXPECT_FALSE(overlay.panel().isVisible());
    EXPECT_FALSE(normal.dockView().isFullScreenOverlay());
    EXPECT_TRUE(overlay.dockView().isFullScreenOverlay());
    for (const DockWindowController* dock : {&normal, &overlay}) {
        const FakePanelWindows::Panel panel = panels->panel(*dock->panel().windowHandle());
        EXPECT_TRUE(panel.configured);
        EXPECT_FALSE(panel.shownWhenConfigured);
        EXPECT_FALSE(panel.acceptsFocus);
        EXPECT_TRUE(host->frameLoop().contains(dock->dockView()));
    }
}

TEST_F(DockWindows, CloseStopsTheFrameLoopAndSpaceObserving) {
    DockWindowController& dock = openDock();
    dock.close();
    EXPECT_FALSE(host->frameLoop().contains(dock.dockView()));
    EXPECT_FALSE(dock.panel().isVisible());
    EXPECT_EQ(host->frameLoop().interval(), 0) << "the timer stops with the last view";

    // Read after close, so queries made while opening don't count.
    const int queries = spaces->queries();
    spaces->switchSpace();
    EXPECT_EQ(spaces->queries(), queries) << "a closed dock no longer follows space changes";
}

// Intervals are whole milliseconds: 1000 / 144 = 6.9 is cut to 6. The first dock keeps its own
// rate when screen changes, so dropping the second brings 16 back.
TEST_F(DockWindows, FrameLoopRunsAtTheFastestScreensRate) {
    openDock();
    EXPECT_EQ(host->frameLoop().interval(), 16);
    screen.refreshRate = 144;
    openDock();
    EXPECT_EQ(host->frameLoop().interval(), 6);
    docks.pop_back();
    EXPECT_EQ(host->frameLoop().interval(), 16);
}

} // namespace
} // namespace pilvo
