/*
 * Parses a screen rectangle from text and fetches the pixels of such a rectangle with one blocking
 * X request.
 */
#include "screen_area.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace pilvo {

std::optional<ScreenArea> ScreenArea::parse(const char* text) {
    ScreenArea area;
    char end = 0;
    // The final %c catches leftover text: "64x48+10+20" converts exactly four fields and passes,
    // while "64x48+10+20s" converts five and is refused.
    if (std::sscanf(text, "%dx%d+%d+%d%c", &area.width, &area.height, &area.x, &area.y, &end) != 4 ||
        area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0) {
        return std::nullopt;
    }
    return area;
}

std::vector<unsigned char> readScreenArea(xcb_connection_t* connection, xcb_window_t root,
                                          const ScreenArea& area) {
    const xcb_get_image_cookie_t cookie =
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(area.x),
                      static_cast<int16_t>(area.y), static_cast<uint16_t>(area.width),
                      static_cast<uint16_t>(area.height), ~0u);
    // xcb allocates the reply with malloc, so free has to release it; the returned vector copies
    // the pixels out first.
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection, cookie, nullptr), &std::free);
    if (!reply) {
        return {};
    }
    const unsigned char* data = xcb_get_image_data(reply.get());
    return {data, data + xcb_get_image_data_length(reply.get())};
}

} // namespace pilvo
