#pragma once

#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace pilvo {

/// A rectangle of the X screen as the probes take it on their command line.
struct ScreenArea {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;

    /// From "WxH+X+Y"; none when the text is not one.
    static std::optional<ScreenArea> parse(const char* text);
};

/// The area's pixels as the server has them now; empty when the request failed.
std::vector<unsigned char> readScreenArea(xcb_connection_t* connection, xcb_window_t root,
                                          const ScreenArea& area);

} // namespace pilvo
