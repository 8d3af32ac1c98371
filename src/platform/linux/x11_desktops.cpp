/*
 * Asks the window manager, through EWMH root properties, for the current desktop and its work
 * area. Both queries wait for a reply and give no value when it fails.
 */
#include "platform/linux/x11_desktops.h"

namespace pilvo::X11Desktops {

int screenNumber(X11Connection& connection) {
    const xcb_ewmh_connection_t* ewmh = connection.ewmh();
    for (int index = 0; index < ewmh->nb_screens; ++index) {
        if (ewmh->screens[index]->root == connection.root()) {
            return index;
        }
    }
    return 0;
}

std::optional<std::uint32_t> current(X11Connection& connection) {
    std::uint32_t desktop = 0;
    const auto cookie = xcb_ewmh_get_current_desktop(connection.ewmh(), screenNumber(connection));
    if (xcb_ewmh_get_current_desktop_reply(connection.ewmh(), cookie, &desktop, nullptr) == 0) {
        return std::nullopt;
    }
    return desktop;
}

std::optional<Rect> workArea(X11Connection& connection) {
    // Without a published current desktop, the first work area is used.
    const std::uint32_t desktop = current(connection).value_or(0);
    xcb_ewmh_get_workarea_reply_t areas{};
    const auto cookie = xcb_ewmh_get_workarea(connection.ewmh(), screenNumber(connection));
    if (xcb_ewmh_get_workarea_reply(connection.ewmh(), cookie, &areas, nullptr) == 0) {
        return std::nullopt;
    }
    std::optional<Rect> area;
    // The list may be shorter than the desktop number: desktop 3 with two areas gives none.
    if (desktop < areas.workarea_len) {
        const xcb_ewmh_geometry_t& found = areas.workarea[desktop];
        area = Rect(found.x, found.y, found.width, found.height);
    }
    // The wipe frees the reply that `areas.workarea` points into, so the rectangle is copied out
    // first.
    xcb_ewmh_get_workarea_reply_wipe(&areas);
    return area;
}

} // namespace pilvo::X11Desktops
