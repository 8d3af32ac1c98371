// Watches an area of the X screen and prints when it first changes, for timing how soon a program
// shows something. Usage: bench_screen_change_probe WxH+X+Y [SECONDS]
// Prints "ready" once it holds the area's starting pixels, then, at the first change, the wall-clock
// time it was seen in milliseconds since the epoch. Exits 1 when nothing changed within SECONDS
// (default 10), 2 on bad arguments or without a display.
#include "screen_area.h"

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

long long nowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<pilvo::ScreenArea> area =
        argc >= 2 ? pilvo::ScreenArea::parse(argv[1]) : std::nullopt;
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
    const std::vector<unsigned char> start = pilvo::readScreenArea(connection, root, *area);
    if (start.empty()) {
        std::fprintf(stderr, "%s: cannot read the area %s\n", argv[0], argv[1]);
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (pilvo::readScreenArea(connection, root, *area) != start) {
            std::printf("%lld\n", nowMilliseconds());
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 1;
}
