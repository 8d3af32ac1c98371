#pragma once

#include "platform/linux/x11_connection.h"

#include <QRect>
#include <vector>

namespace pilvo {

/// A plain top-level X window of the test's own, destroyed with the object.
class TestXWindow {
public:
    TestXWindow(X11Connection& connection, const QRect& geometry);
    ~TestXWindow();
    TestXWindow(const TestXWindow&) = delete;
    TestXWindow& operator=(const TestXWindow&) = delete;

    xcb_window_t id() const { return window_; }

    /// Maps the window and waits until the window manager lists and shows it.
    [[nodiscard]] bool show();

    /// Asks the window manager to add or remove `state` (a client message, as for a mapped window).
    void requestState(xcb_atom_t state, bool add);

    /// Asks the window manager to minimise the window.
    void requestMinimise();

    /// The 32-bit values of one of the window's properties.
    std::vector<uint32_t> property(xcb_atom_t name);

private:
    X11Connection& connection_;
    xcb_window_t window_;
};

} // namespace pilvo
