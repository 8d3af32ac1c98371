/*
 * Reads the pointer over its own X connection and gives the place in the toolkit's coordinates;
 * without a connection the toolkit's cursor answers. A caller can send the query early with
 * requestPosition and do other work, then collect the reply through position. The pending request
 * is the state the two share, and at most one is kept. Motion watching runs apart from both,
 * through raw input events.
 */
#include "platform/linux/pointer_x11.h"

#include "platform/linux/toolkit_screen.h"
#include "platform/linux/x11_toolkit.h"

#include <QCursor>
#include <QGuiApplication>
#include <xcb/xinput.h>

namespace pilvo {

namespace {

Point fromNative(Point native) {
    for (QScreen* screen : QGuiApplication::screens()) {
        const ToolkitScreen toolkit = ToolkitScreen::of(*screen);
        if (toolkit.nativeGeometry().contains(native)) {
            return toolkit.fromNative(native);
        }
    }
    // A point that no screen contains is given back unconverted.
    return native;
}

} // namespace

std::unique_ptr<PointerX11> PointerX11::create() {
    return std::make_unique<PointerX11>(toolkitUsesX11() ? X11Connection::open() : nullptr);
}

PointerX11::PointerX11(std::unique_ptr<X11Connection> connection) : connection_(std::move(connection)) {}

std::optional<Point> PointerX11::position() {
    if (!connection_) {
        const QPoint cursor = QCursor::pos();
        return Point{double(cursor.x()), double(cursor.y())};
    }
    // An old reply would say where the pointer was.
    if (request_ && std::chrono::steady_clock::now() - request_->sent > requestLifetime) {
        // xcb would otherwise hold the unread reply until the connection closes.
        xcb_discard_reply(connection_->raw(), request_->cookie.sequence);
        request_.reset();
    }
    const xcb_query_pointer_cookie_t cookie =
        request_ ? request_->cookie : xcb_query_pointer(connection_->raw(), connection_->root());
    // A cookie's reply can be read only once, so the request is forgotten even when reading it
    // fails.
    request_.reset();
    const X11Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection_->raw(), cookie, nullptr));
    if (!pointer || pointer->same_screen == 0) {
        return std::nullopt;
    }
    return fromNative(Point{double(pointer->root_x), double(pointer->root_y)});
}

void PointerX11::requestPosition() {
    if (!connection_) {
        return;
    }
    if (request_) {
        xcb_discard_reply(connection_->raw(), request_->cookie.sequence);
    }
    request_ =
        Request{xcb_query_pointer(connection_->raw(), connection_->root()), std::chrono::steady_clock::now()};
    // Unflushed, the query could wait in xcb's buffer and the early call would gain nothing.
    xcb_flush(connection_->raw());
}

bool PointerX11::observeMotion(std::function<void()> moved) {
    // Any earlier watch ends first, even if no new one can start.
    motion_.reset();
    if (connection_) {
        // A burst of motion makes one call.
        motion_ = X11RawInput::create(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION,
                                      [moved = std::move(moved)](const auto&) { moved(); });
    }
    if (motion_) {
        return true;
    }
    return PointerService::observeMotion(nullptr);
}

} // namespace pilvo
