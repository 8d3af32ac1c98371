#include "platform/linux/pointer_x11.h"
#include "private_display_test.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

using PointerX11Test = PrivateDisplayTest;

TEST_F(PointerX11Test, readsThePointerWhereTheServerHasIt) {
    PointerX11 pointer(X11Connection::open());
    for (const Point& place : {Point{2500, 300}, Point{10, 1079}}) {
        xcb_warp_pointer(client->raw(), XCB_WINDOW_NONE, client->root(), 0, 0, 0, 0,
                         static_cast<int16_t>(place.x), static_cast<int16_t>(place.y));
        const X11Reply<xcb_get_input_focus_reply_t> synced(
            xcb_get_input_focus_reply(client->raw(), xcb_get_input_focus(client->raw()), nullptr));
        EXPECT_EQ(pointer.position(), place);
    }
}

} // namespace
} // namespace pilvo
