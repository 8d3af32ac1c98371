#pragma once

#include "platform/linux/x11_connection.h"

namespace pilvo {

/// Waits until the X server has carried out every request sent on `connection` so far, so that
/// other connections see their effects.
inline void syncX11(X11Connection& connection) {
    const X11Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection.raw(), xcb_get_input_focus(connection.raw()), nullptr));
}

} // namespace pilvo
