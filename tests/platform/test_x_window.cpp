/*
 * Creates a real X window and drives it as a client would, by sending requests to the window
 * manager through the root window. The constructor waits for the server, while later requests are
 * only flushed, so their effect may come after the call returns. Only show() waits for the window
 * manager's answer.
 */
#include "test_x_window.h"

#include "platform/linux/x11_sync.h"
#include "platform/linux/x11_window_snapshot.h"
#include "support/event_wait.h"

#include <algorithm>
#include <xcb/xcb_icccm.h>

namespace pilvo {

namespace {

// Counted in 32-bit units, as the request expects, so up to 4096 bytes are read and a longer
// property is cut off.
constexpr uint32_t propertyLength = 1024;
// An event sent to the root window with this mask reaches the client that has selected
// substructure redirection there, which is the window manager.
constexpr uint32_t redirectToManager =
    XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;

// `data` may hold at most five values, the size of data32. Values not given stay zero because the
// message is zero-initialised.
void sendToManager(X11Connection& connection, xcb_window_t window, xcb_atom_t type,
                   std::vector<uint32_t> data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(connection.raw(), 0, connection.root(), redirectToManager,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection.raw());
}

} // namespace

// Keeps a reference to the connection, which must outlive this object because the destructor still
// uses it. The window starts unmapped.
TestXWindow::TestXWindow(X11Connection& connection, const QRect& geometry)
    : connection_(connection), window_(xcb_generate_id(connection.raw())) {
    xcb_create_window(connection_.raw(), XCB_COPY_FROM_PARENT, window_, connection_.root(),
                      static_cast<int16_t>(geometry.x()), static_cast<int16_t>(geometry.y()),
                      static_cast<uint16_t>(geometry.width()), static_cast<uint16_t>(geometry.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    // Without a position hint from the program the window manager places the window itself.
    xcb_size_hints_t hints{};
    // The 1 marks the position as chosen by the user rather than by the program.
    xcb_icccm_size_hints_set_position(&hints, 1, geometry.x(), geometry.y());
    xcb_icccm_set_wm_normal_hints(connection_.raw(), window_, &hints);
    // Other connections may use the window as soon as this returns.
    syncX11(connection_);
}

TestXWindow::~TestXWindow() {
    xcb_destroy_window(connection_.raw(), window_);
    xcb_flush(connection_.raw());
}

bool TestXWindow::show() {
    xcb_map_window(connection_.raw(), window_);
    xcb_flush(connection_.raw());
    // Being listed and being viewable are separate steps, so both must hold in the same poll.
    return waitUntil([this] {
        const auto clients = X11Root::clientList(connection_);
        return std::find(clients.begin(), clients.end(), window_) != clients.end() &&
               X11WindowSnapshot::read(connection_, window_, X11WindowSnapshot::mapping).viewable;
    });
}

void TestXWindow::requestState(xcb_atom_t state, bool add) {
    // One state is changed per message, so the second state is 0. The final 1 names a normal
    // application as the source.
    sendToManager(connection_, window_, connection_.ewmh()->_NET_WM_STATE,
                  {add ? uint32_t{XCB_EWMH_WM_STATE_ADD} : uint32_t{XCB_EWMH_WM_STATE_REMOVE}, state, 0, 1});
}

void TestXWindow::requestMinimise() {
    sendToManager(connection_, window_, connection_.wmChangeState(), {XCB_ICCCM_WM_STATE_ICONIC});
}

std::vector<uint32_t> TestXWindow::property(xcb_atom_t name) {
    const X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_.raw(),
        xcb_get_property(connection_.raw(), 0, window_, name, XCB_GET_PROPERTY_TYPE_ANY, 0, propertyLength),
        nullptr));
    // A missing property arrives with format 0 and so also gives an empty list, as does a failed
    // request.
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes give 3 values. They are copied out before the reply is
    // released.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

} // namespace pilvo
