/*
 * Moves the pointer of a private display and checks what PointerX11 says about it. A position can
 * be asked for on the spot or requested ahead and collected later, and a reply collected too late
 * has to be thrown away. The test moves the pointer over a different connection, so each warp is
 * synchronised before PointerX11 is asked.
 */
#include "platform/linux/pointer_x11.h"
#include "platform/linux/x11_sync.h"
#include "private_display_test.h"
#include "support/event_wait.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <thread>

namespace pilvo {
namespace {

using PointerX11Test = PrivateDisplayTest;

TEST_F(PointerX11Test, readsThePointerWhereTheServerHasIt) {
    PointerX11 pointer(X11Connection::open());
    for (const Point& place : {Point{2500, 300}, Point{10, 1079}}) {
        xcb_warp_pointer(client->raw(), XCB_WINDOW_NONE, client->root(), 0, 0, 0, 0,
                         static_cast<int16_t>(place.x), static_cast<int16_t>(place.y));
        syncX11(*client);
        EXPECT_EQ(pointer.position(), place);
    }
}

TEST_F(PointerX11Test, takesTheReplyOfARequestSentAheadUnlessItHasGrownOld) {
    PointerX11 pointer(X11Connection::open());
    const auto warp = [&](Point place) {
        xcb_warp_pointer(client->raw(), XCB_WINDOW_NONE, client->root(), 0, 0, 0, 0,
                         static_cast<int16_t>(place.x), static_cast<int16_t>(place.y));
        syncX11(*client);
    };
    warp({2500, 300});
    // Sends the question without waiting; position() then collects the reply.
    pointer.requestPosition();
    EXPECT_EQ(pointer.position(), (Point{2500, 300}));

    // This request is answered with the old place, 2500,300, before the warp. After twice its
    // lifetime position() has to ask again.
    pointer.requestPosition();
    warp({10, 1079});
    std::this_thread::sleep_for(2 * PointerX11::requestLifetime);
    EXPECT_EQ(pointer.position(), (Point{10, 1079})) << "an old reply says where the pointer was";
    // Read once more, so that the discarded reply cannot turn up one call later.
    EXPECT_EQ(pointer.position(), (Point{10, 1079}));
}

TEST_F(PointerX11Test, reportsMotionAnywhereOnTheScreen) {
    PointerX11 pointer(X11Connection::open());
    int moves = 0;
    ASSERT_TRUE(pointer.observeMotion([&] { ++moves; }));
    // Moved as an input device moves it, far from any window; a warp is no device motion.
    xcb_warp_pointer(client->raw(), XCB_WINDOW_NONE, client->root(), 0, 0, 0, 0, 3000, 500);
    syncX11(*client);
    // One step right and one left; the "--" keeps xdotool from taking -10 for an option.
    for (const int step : {10, -10}) {
        // Counted afresh for each step, since one move may be reported more than once.
        const int before = moves;
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                                                  QString::number(step), QStringLiteral("0")});
        ASSERT_TRUE(xdotool.waitForFinished());
        EXPECT_TRUE(waitUntil([&] { return moves > before; })) << step;
    }
}

} // namespace
} // namespace pilvo
