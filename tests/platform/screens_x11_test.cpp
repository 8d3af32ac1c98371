/*
 * Checks how toolkit screens are paired with X11 monitors and given numbers, UUIDs and visible
 * frames. The service tests run on the toolkit's own screens and signals. The layout and monitor
 * tests build their input by hand, so they need no X server. The last test reads a real layout
 * from a private display over two connections and passes one of its monitors back through the same
 * lookup. Monitors get their identity first, and screens then take it over from the monitor they
 * match.
 */
#include "platform/linux/screens_x11.h"
#include "platform/linux/x11_display_layout.h"
#include "private_display_test.h"
#include "support/event_wait.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

// The available area equals the whole screen, so a smaller visible frame in a test can only come
// from the layout's work area.
ToolkitScreen toolkitScreen(const QString& name, const Rect& geometry, double ratio = 1) {
    ToolkitScreen screen;
    screen.name = name;
    screen.geometry = geometry;
    screen.availableGeometry = geometry;
    screen.devicePixelRatio = ratio;
    return screen;
}

// Number and UUID stay unset here; X11Monitor::identify fills them in. Without `outputs` the
// monitor has no output id to take as its number.
X11Monitor monitor(const QString& name, const Rect& geometry, std::vector<std::uint32_t> outputs = {}) {
    X11Monitor result;
    result.name = name;
    result.geometry = geometry;
    result.outputs = std::move(outputs);
    return result;
}

TEST(ScreensX11Test, withoutX11TheToolkitScreensAreNumberedByPlace) {
    const auto first = ScreensX11::create();
    // A second, independent service shows that the UUIDs do not depend on the instance that hands
    // them out.
    const auto second = ScreensX11::create();
    const std::vector<ScreenInfo> screens = first->screens();
    const std::vector<ScreenInfo> again = second->screens();
    ASSERT_EQ(screens.size(), static_cast<std::size_t>(QGuiApplication::screens().size()));
    ASSERT_EQ(again.size(), screens.size());
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.front().screen, QGuiApplication::primaryScreen());
    for (std::size_t index = 0; index < screens.size(); ++index) {
        const ScreenInfo& screen = screens[index];
        const QRect geometry = screen.screen->geometry();
        // Numbers start at 1, so the primary screen at index 0 is display 1.
        EXPECT_EQ(screen.displayID, index + 1);
        EXPECT_FALSE(screen.displayUUID.isEmpty());
        EXPECT_EQ(screen.displayUUID, again[index].displayUUID);
        EXPECT_EQ(screen.frame, Rect(geometry.x(), geometry.y(), geometry.width(), geometry.height()));
        EXPECT_GE(screen.refreshRate, 60);
        EXPECT_EQ(first->info(screen.screen)->displayUUID, screen.displayUUID);
    }
    // A null screen gives an empty result instead of falling back to the primary screen.
    EXPECT_FALSE(first->info(nullptr));
}

TEST(ScreensX11Test, severalScreenChangesPostOnceAfterTheEventLoopTurns) {
    const auto service = ScreensX11::create();
    int posts = 0;
    const auto observation = service->notificationCenter().observe(
        ScreenService::parametersChanged, [&posts](const Notification&) { ++posts; });
    QScreen* screen = QGuiApplication::primaryScreen();
    // The signals are emitted by hand with the current values. Nothing about the screen really
    // changes, so the service has to react to the signals themselves.
    Q_EMIT screen->geometryChanged(screen->geometry());
    Q_EMIT screen->availableGeometryChanged(screen->availableGeometry());
    Q_EMIT qApp->primaryScreenChanged(screen);
    // The post is deferred: three signals have arrived, but no event has been processed yet.
    EXPECT_EQ(posts, 0);
    ASSERT_TRUE(waitUntil([&posts] { return posts > 0; }));
    // The wait ends at the first post. One more round of events gives a second post the chance to
    // arrive and fail the count below.
    QCoreApplication::processEvents();
    EXPECT_EQ(posts, 1);
}

// A null `monitor` means that no monitor may be found.
struct MatchCase {
    const char* name;
    ToolkitScreen screen;
    const char* monitor;
};

// A screen's size is multiplied by its ratio before it is compared, while its origin is already in
// monitor pixels. At 1.75, 2194 x 1234 becomes 3839.5 x 2159.5, which has to count as 3840 x 2160.
// The screens named "X" share no name with a monitor, so only their area can match.
TEST(X11DisplayLayoutTest, findsTheMonitorOfAToolkitScreen) {
    X11DisplayLayout layout;
    layout.monitors = {monitor("LEFT", {0, 0, 1920, 1080}), monitor("RIGHT", {1920, 0, 3840, 2160})};
    const MatchCase cases[] = {
        {"a screen on a monitor's pixels takes that monitor", toolkitScreen("X", {0, 0, 1920, 1080}), "LEFT"},
        {"a screen at scale 2 takes the monitor of twice its size",
         toolkitScreen("X", {1920, 0, 1920, 1080}, 2), "RIGHT"},
        {"a screen at scale 1.75 takes the monitor its rounded size covers",
         toolkitScreen("X", {1920, 0, 2194, 1234}, 1.75), "RIGHT"},
        {"a screen whose monitor moved is found by its name", toolkitScreen("LEFT", {100, 0, 1920, 1080}),
         "LEFT"},
        {"a screen of another area and name has no monitor", toolkitScreen("OTHER", {0, 0, 800, 600}),
         nullptr},
    };
    for (const MatchCase& row : cases) {
        const X11Monitor* found = layout.monitorFor(row.screen);
        // Both a missing monitor and a null expected name become a null QString, so one comparison
        // covers the rows with and without a match.
        EXPECT_EQ(found ? found->name : QString(), QString::fromLatin1(row.monitor)) << row.name;
    }
}

TEST(X11DisplayLayoutTest, theVisibleFrameIsTheWorkAreaOnTheMonitorInToolkitPixels) {
    X11DisplayLayout layout;
    layout.monitors = {monitor("LEFT", {0, 0, 1920, 1080}, {0x3c}), monitor("RIGHT", {1920, 0, 3840, 2160})};
    // Has to run before the screens are identified, since they take their UUID from the monitor,
    // as the last check of this test expects.
    X11Monitor::identify(layout.monitors);
    // The work area spans both monitors, from y 40 to 2120. On the left monitor that leaves 40 to
    // 1080, a height of 1040. On the right it leaves 3840 x 2080 pixels, 40 below the top; at
    // scale 2 this is 1920 x 1040 at y 20, with the origin x still 1920.
    layout.workArea = Rect(0, 40, 5760, 2080);
    ScreenInfo left;
    layout.identify(toolkitScreen("LEFT", {0, 0, 1920, 1080}), left);
    EXPECT_EQ(left.visibleFrame, Rect(0, 40, 1920, 1040));
    ScreenInfo right;
    layout.identify(toolkitScreen("RIGHT", {1920, 0, 1920, 1080}, 2), right);
    EXPECT_EQ(right.visibleFrame, Rect(1920, 20, 1920, 1040));
    EXPECT_EQ(right.displayUUID, layout.monitors[1].displayUUID);
}

TEST(X11DisplayLayoutTest, aScreenWithoutMonitorIsNumberedByItsName) {
    // With no monitors in the layout, the identity has to come from the screen. All three screens
    // have the same geometry, so only the name can tell them apart.
    const X11DisplayLayout layout;
    ScreenInfo first;
    ScreenInfo again;
    ScreenInfo other;
    layout.identify(toolkitScreen("HDMI-1", {0, 0, 800, 600}), first);
    layout.identify(toolkitScreen("HDMI-1", {0, 0, 800, 600}), again);
    layout.identify(toolkitScreen("HDMI-2", {0, 0, 800, 600}), other);
    EXPECT_NE(first.displayID, 0u);
    EXPECT_EQ(first.displayID, again.displayID);
    EXPECT_EQ(first.displayUUID, again.displayUUID);
    EXPECT_NE(first.displayID, other.displayID);
    EXPECT_NE(first.displayUUID, other.displayUUID);
}

// `takesOutput` has one entry per monitor, in the same order, and tells whether its number is its
// first output's id.
struct IdentityCase {
    const char* name;
    std::vector<X11Monitor> monitors;
    std::vector<bool> takesOutput;
};

TEST(X11MonitorTest, eachMonitorGetsItsOwnNumberAndUUID) {
    const IdentityCase cases[] = {
        {"monitors on outputs take the outputs' ids",
         {monitor("A", {0, 0, 10, 10}, {0x3c}), monitor("B", {10, 0, 10, 10}, {0x3d, 0x3e})},
         {true, true}},
        {"a monitor without output is numbered by its name",
         {monitor("A", {0, 0, 10, 10}, {0x3c}), monitor("B", {10, 0, 10, 10})},
         {true, false}},
        {"a second monitor on the same output is numbered by its name",
         {monitor("A", {0, 0, 10, 10}, {0x3c}), monitor("B", {10, 0, 10, 10}, {0x3c})},
         {true, false}},
    };
    for (const IdentityCase& row : cases) {
        std::vector<X11Monitor> monitors = row.monitors;
        X11Monitor::identify(monitors);
        // Starts again from the untouched row, so equal results show that the numbering depends on
        // the input alone and not on an earlier run.
        std::vector<X11Monitor> again = row.monitors;
        X11Monitor::identify(again);
        for (std::size_t index = 0; index < monitors.size(); ++index) {
            const X11Monitor& found = monitors[index];
            // The empty check comes first because front() needs an element. In the last row B
            // lists 0x3c too, but A has already taken it, so B's number must differ.
            const bool tookOutput = !found.outputs.empty() && found.displayID == found.outputs.front();
            EXPECT_EQ(tookOutput, row.takesOutput[index]) << row.name;
            EXPECT_EQ(found.displayID, again[index].displayID) << row.name;
            EXPECT_EQ(found.displayUUID, again[index].displayUUID) << row.name;
        }
        // Each row has exactly two monitors, so comparing the first with the second covers every
        // pair.
        EXPECT_NE(monitors[0].displayID, monitors[1].displayID) << row.name;
        EXPECT_NE(monitors[0].displayUUID, monitors[1].displayUUID) << row.name;
    }
}

using X11ScreensTest = PrivateDisplayTest;

TEST_F(X11ScreensTest, theTwoMonitorsKeepDistinctNumbersAndUUIDsAcrossConnections) {
    const X11DisplayLayout first = X11DisplayLayout::read(*client);
    // The second connection is a temporary that ends with this statement; the layout is used after
    // it.
    const X11DisplayLayout second = X11DisplayLayout::read(*X11Connection::open());
    // The fixed indices below rely on these two sizes, so the test stops here if either differs.
    ASSERT_EQ(first.monitors.size(), 2u);
    ASSERT_EQ(second.monitors.size(), 2u);
    const X11Monitor& left = first.monitors[0];
    const X11Monitor& right = first.monitors[1];
    EXPECT_EQ(left.geometry, PrivateDisplay::left);
    EXPECT_EQ(right.geometry, PrivateDisplay::right);
    ASSERT_FALSE(left.outputs.empty());
    EXPECT_EQ(left.displayID, left.outputs.front());
    // Nothing is required of the right monitor's outputs; it only needs a number that is set and
    // differs from the left one's.
    EXPECT_NE(right.displayID, 0u);
    EXPECT_NE(left.displayID, right.displayID);
    EXPECT_NE(left.displayUUID, right.displayUUID);
    for (std::size_t index = 0; index < 2; ++index) {
        EXPECT_EQ(first.monitors[index].displayID, second.monitors[index].displayID);
        EXPECT_EQ(first.monitors[index].displayUUID, second.monitors[index].displayUUID);
    }
    // As the toolkit on X11 reports the same two screens.
    ScreenInfo screen;
    first.identify(toolkitScreen(QString::fromLatin1(PrivateDisplay::rightName), PrivateDisplay::right),
                   screen);
    EXPECT_EQ(screen.displayUUID, right.displayUUID);
    // The whole monitor is expected, so the work area must not cut anything off on this display.
    EXPECT_EQ(screen.visibleFrame, PrivateDisplay::right);
}

} // namespace
} // namespace pilvo
