// Watches an area of the X screen and prints when it first changes, for timing how soon a program
// shows something. Usage: bench_screen_change_probe WxH+X+Y [SECONDS]
// Prints "ready" once it holds the area's starting pixels, then, at the first change, the wall-clock
// time it was seen in milliseconds since the epoch. Exits 1 when nothing changed within SECONDS
// (default 10), 2 on bad arguments or without a display.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace {

struct Area {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};

std::optional<Area> parseArea(const char* text) {
    Area area;
    char end = 0;
    if (std::sscanf(text, "%dx%d+%d+%d%c", &area.width, &area.height, &area.x, &area.y, &end) != 4 ||
        area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0) {
        return std::nullopt;
    }
    return area;
}

// The area's pixels as the server has them now; empty when the request failed.
std::vector<unsigned char> readArea(xcb_connection_t* connection, xcb_window_t root, const Area& area) {
    const xcb_get_image_cookie_t cookie =
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(area.x),
                      static_cast<int16_t>(area.y), static_cast<uint16_t>(area.width),
                      static_cast<uint16_t>(area.height), ~0u);
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection, cookie, nullptr), &std::free);
    if (!reply) {
        return {};
    }
    const unsigned char* data = xcb_get_image_data(reply.get());
    return {data, data + xcb_get_image_data_length(reply.get())};
}

long long nowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Area> area = argc >= 2 ? parseArea(argv[1]) : std::nullopt;
    if (!area || argc > 3) {
        std::fprintf(stderr, "usage: %s WxH+X+Y [SECONDS]\n", argv[0]);
        return 2;
    }
    const double seconds = argc == 3 ? std::atof(argv[2]) : 10;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::vector<unsigned char> start = readArea(connection, root, *area);
    if (start.empty()) {
        std::fprintf(stderr, "%s: cannot read the area %s\n", argv[0], argv[1]);
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (readArea(connection, root, *area) != start) {
            std::printf("%lld\n", nowMilliseconds());
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 1;
}
