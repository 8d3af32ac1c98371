#pragma once

#include <QPoint>
#include <cstdint>
#include <memory>
#include <xcb/xcb.h>

namespace pilvo {

/// Synthetic input on the X display through the XTest extension, from one connection kept for
/// all of a benchmark's rounds, so that no helper process starts between a measured input and its
/// effect. Each call returns once the server has processed the input.
class XTestInput {
public:
    /// Null without a display or without the extension.
    static std::unique_ptr<XTestInput> open();

    /// The pointer to `point` of the root window.
    void moveTo(QPoint point);
    /// The pointer by `dx` and `dy`, as a pointing device moves it.
    void moveBy(int dx, int dy);
    void button(std::uint8_t number, bool down);
    void key(std::uint8_t keycode);

    /// The connection, for requests of the benchmark's own on the same server.
    xcb_connection_t* connection() const { return connection_.get(); }
    xcb_window_t root() const { return root_; }

    /// Waits until the server has handled every request sent so far.
    void sync();

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };

    explicit XTestInput(std::unique_ptr<xcb_connection_t, Disconnect> connection);
    void fake(std::uint8_t type, std::uint8_t detail, xcb_window_t window, int x, int y);

    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
    xcb_window_t root_ = 0;
};

} // namespace pilvo
