/*
 * Turns pointer, button and key calls into XTest requests that all pass through fake, which sends
 * one request and then waits for the server.
 */
#include "xtest_input.h"

#include <cstdlib>
#include <xcb/xtest.h>

namespace pilvo {

std::unique_ptr<XTestInput> XTestInput::open() {
    // xcb_connect returns an object even on failure, and that too needs disconnecting, so it is
    // owned before the check.
    std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()) != 0) {
        return nullptr;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection.get(), &xcb_test_id);
    if (extension == nullptr || extension->present == 0) {
        return nullptr;
    }
    return std::unique_ptr<XTestInput>(new XTestInput(std::move(connection)));
}

// connection_ is declared before root_ and so is set first; root_ reads from it because the
// parameter has been moved from.
XTestInput::XTestInput(std::unique_ptr<xcb_connection_t, Disconnect> connection)
    : connection_(std::move(connection)),
      root_(xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root) {}

void XTestInput::moveTo(QPoint point) {
    fake(XCB_MOTION_NOTIFY, 0, root_, point.x(), point.y());
}

// A relative motion names no window and sets the detail.
void XTestInput::moveBy(int dx, int dy) {
    fake(XCB_MOTION_NOTIFY, 1, XCB_NONE, dx, dy);
}

void XTestInput::button(std::uint8_t number, bool down) {
    fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, number, XCB_NONE, 0, 0);
}

void XTestInput::key(std::uint8_t keycode) {
    fake(XCB_KEY_PRESS, keycode, XCB_NONE, 0, 0);
    fake(XCB_KEY_RELEASE, keycode, XCB_NONE, 0, 0);
}

// The server handles one connection's requests in order, so a reply to this small query proves
// that the earlier ones are done. The reply itself is not needed.
void XTestInput::sync() {
    std::free(xcb_get_input_focus_reply(connection_.get(), xcb_get_input_focus(connection_.get()), nullptr));
}

void XTestInput::fake(std::uint8_t type, std::uint8_t detail, xcb_window_t window, int x, int y) {
    xcb_test_fake_input(connection_.get(), type, detail, XCB_CURRENT_TIME, window, static_cast<int16_t>(x),
                        static_cast<int16_t>(y), 0);
    sync();
}

} // namespace pilvo
