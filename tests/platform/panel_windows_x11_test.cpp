/*
 * Checks on a private X display how a window is turned into a dock panel and which parts of it
 * take the mouse. The panels work over a connection of their own, while the tests create windows
 * and read back properties and shapes over another, so what one side asked for must have reached
 * the server before the other side looks. The conversion of regions to native pixels is plain
 * arithmetic and is tested without a display.
 */
#include "platform/linux/panel_windows_x11.h"
#include "platform/linux/x11_desktops.h"
#include "platform/linux/x11_sync.h"
#include "private_display_test.h"
#include "test_x_window.h"

#include <QSet>
#include <gtest/gtest.h>
#include <xcb/shape.h>

namespace pilvo {
namespace {

// A dock panel along the bottom of the left monitor.
const QRect panelArea(0, 740, 1920, 340);

// The order of window states has no meaning, so they are compared as sets.
QSet<uint32_t> asSet(const std::vector<uint32_t>& values) {
    return {values.begin(), values.end()};
}

// Adds the panels under test and their own connection to the private display, as in the program,
// where other clients look at the same windows.
class PanelWindowsX11Test : public PrivateDisplayTest {
protected:
    void setUpOnDisplay() override {
        panelConnection = X11Connection::open();
        panels = std::make_unique<PanelWindowsX11>(panelConnection);
    }

    /// The input shape once the server has carried out what the panels asked for.
    QRegion inputShape(xcb_window_t window) {
        // The server keeps the order of requests within one connection but not between two.
        // Without this wait the client could read the shape from before the change.
        syncX11(*panelConnection);
        const X11Reply<xcb_shape_get_rectangles_reply_t> reply(xcb_shape_get_rectangles_reply(
            client->raw(), xcb_shape_get_rectangles(client->raw(), window, XCB_SHAPE_SK_INPUT), nullptr));
        QRegion region;
        const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply.get());
        for (int index = 0; index < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++index) {
            const xcb_rectangle_t& rect = rectangles[index];
            region += QRect(rect.x, rect.y, rect.width, rect.height);
        }
        return region;
    }

    // Declared before the panels, so the panels are destroyed first.
    std::shared_ptr<X11Connection> panelConnection;
    std::unique_ptr<PanelWindowsX11> panels;
};

TEST_F(PanelWindowsX11Test, aConfiguredWindowIsADockPanelOnEveryDesktopThatTheWindowManagerKeeps) {
    const xcb_ewmh_connection_t& ewmh = *client->ewmh();
    TestXWindow window(*client, panelArea);
    // A state the toolkit asked for stays.
    xcb_atom_t asked = ewmh._NET_WM_STATE_ABOVE;
    // The state is set before the panel is configured, so configuring has to add to the list and
    // not replace it.
    xcb_ewmh_set_wm_state(client->ewmh(), window.id(), 1, &asked);
    // Requests wait in a buffer on this side; the flush sends them before the other connection
    // reads the property.
    xcb_flush(client->raw());

    panels->configureDockWindow(window.id());
    EXPECT_EQ(window.property(ewmh._NET_WM_WINDOW_TYPE),
              std::vector<uint32_t>{ewmh._NET_WM_WINDOW_TYPE_DOCK});
    const std::vector<uint32_t> states = window.property(ewmh._NET_WM_STATE);
    // A set hides duplicates, so the number is checked as well: ABOVE was already there and must
    // not be added twice.
    EXPECT_EQ(states.size(), 4u);
    EXPECT_EQ(asSet(states),
              (QSet<uint32_t>{ewmh._NET_WM_STATE_ABOVE, ewmh._NET_WM_STATE_STICKY,
                              ewmh._NET_WM_STATE_SKIP_TASKBAR, ewmh._NET_WM_STATE_SKIP_PAGER}));
    EXPECT_EQ(window.property(ewmh._NET_WM_DESKTOP), std::vector<uint32_t>{X11Desktops::all});

    // Up to here the window was not shown. Showing it brings in the window manager, which may
    // rewrite the properties, so they are checked again. This time further states are allowed and
    // STICKY is not asked for.
    ASSERT_TRUE(window.show());
    EXPECT_EQ(window.property(ewmh._NET_WM_DESKTOP), std::vector<uint32_t>{X11Desktops::all});
    EXPECT_TRUE(asSet(window.property(ewmh._NET_WM_STATE))
                    .contains({ewmh._NET_WM_STATE_ABOVE, ewmh._NET_WM_STATE_SKIP_TASKBAR,
                               ewmh._NET_WM_STATE_SKIP_PAGER}));
}

struct ShapeCase {
    const char* name;
    QRegion region;
};

TEST_F(PanelWindowsX11Test, theInputShapeReadsBackAsSet) {
    TestXWindow window(*client, panelArea);
    ASSERT_TRUE(window.show());
    // The rows run in turn on one window, so the last one also shows that an empty shape can be
    // undone.
    const ShapeCase cases[] = {
        {"tiles and the shelf take input",
         QRegion(100, 200, 64, 64) + QRegion(200, 180, 64, 84) + QRegion(80, 250, 300, 90)},
        {"an empty region passes every click through", QRegion()},
        {"the whole panel takes input again", QRegion(0, 0, panelArea.width(), panelArea.height())},
    };
    for (const ShapeCase& row : cases) {
        panels->setInputShape(window.id(), row.region);
        EXPECT_EQ(inputShape(window.id()), row.region) << row.name;
    }
}

struct ScaleCase {
    const char* name;
    QRegion region;
    double ratio;
    QRegion native;
};

TEST(PanelWindowsX11ScaleTest, regionsBecomeNativePixelsRoundedOutwards) {
    // Edges are scaled, not sizes. At 1.5 the rectangle from 1 to 4 becomes 1.5 to 6; the near
    // edge is rounded down to 1 and the far edge stays 6, which gives a width of 5. Scaling the
    // width alone would give 4.5.
    const ScaleCase cases[] = {
        {"scale 1 keeps the region", QRegion(10, 20, 30, 40), 1, QRegion(10, 20, 30, 40)},
        {"scale 2 doubles every edge", QRegion(10, 20, 30, 40), 2, QRegion(20, 40, 60, 80)},
        {"scale 1.5 grows to whole pixels", QRegion(1, 1, 3, 3), 1.5, QRegion(1, 1, 5, 5)},
        {"separate rectangles stay separate", QRegion(0, 0, 2, 2) + QRegion(10, 0, 2, 2), 2,
         QRegion(0, 0, 4, 4) + QRegion(20, 0, 4, 4)},
    };
    for (const ScaleCase& row : cases) {
        EXPECT_EQ(PanelWindowsX11::toNative(row.region, row.ratio), row.native) << row.name;
    }
}

} // namespace
} // namespace pilvo
