#include "platform/linux/pointer_x11.h"
#include "platform/linux/x11_sync.h"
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
        syncX11(*client);
        EXPECT_EQ(pointer.position(), place);
    }
}

} // namespace
} // namespace pilvo
