// Times how soon a dock on the display answers the pointer entering its zone: each round puts the
// pointer at (X, AWAY_Y), waits until the area is still, then moves it by (0, TILE_Y - AWAY_Y) as a
// pointing device would (XTest relative motion) and reads the area until its pixels change. One
// connection serves all rounds, so no program starts between the motion and the first frame.
// Usage: bench_zone_entry_probe WxH+X+Y X AWAY_Y TILE_Y ROUNDS
// Prints one line per round, the milliseconds from the motion to the first changed frame seen.
// Exits 1 when a round sees no change within its deadline, 2 on bad arguments or without a display.
#include "screen_area.h"
#include "xtest_input.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto changeDeadline = 5s;
// The area counts as still when two reads this far apart agree; the dock's animations settle
// within half a second.
constexpr auto stillInterval = 200ms;
constexpr int stillAttempts = 50;
// Between reads, so that the probe leaves the server time for the dock and the compositor.
constexpr auto readPause = 1ms;

bool waitForStillArea(pilvo::XTestInput& input, const pilvo::ScreenArea& area) {
    std::vector<unsigned char> previous;
    for (int attempt = 0; attempt < stillAttempts; ++attempt) {
        std::vector<unsigned char> current = pilvo::readScreenArea(input.connection(), input.root(), area);
        if (!current.empty() && current == previous) {
            return true;
        }
        previous = std::move(current);
        std::this_thread::sleep_for(stillInterval);
    }
    return false;
}

// Milliseconds from the motion to the first changed read; none when nothing changed in time.
std::optional<double> timeEntry(pilvo::XTestInput& input, const pilvo::ScreenArea& area, int dy) {
    const std::vector<unsigned char> before = pilvo::readScreenArea(input.connection(), input.root(), area);
    const Clock::time_point start = Clock::now();
    input.moveBy(0, dy);
    while (Clock::now() - start < changeDeadline) {
        if (pilvo::readScreenArea(input.connection(), input.root(), area) != before) {
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        std::this_thread::sleep_for(readPause);
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<pilvo::ScreenArea> area =
        argc == 6 ? pilvo::ScreenArea::parse(argv[1]) : std::nullopt;
    const int x = argc == 6 ? std::atoi(argv[2]) : 0;
    const int away = argc == 6 ? std::atoi(argv[3]) : 0;
    const int tile = argc == 6 ? std::atoi(argv[4]) : 0;
    const int rounds = argc == 6 ? std::atoi(argv[5]) : 0;
    if (!area || rounds <= 0) {
        std::fprintf(stderr, "usage: %s WxH+X+Y X AWAY_Y TILE_Y ROUNDS\n", argv[0]);
        return 2;
    }
    const std::unique_ptr<pilvo::XTestInput> input = pilvo::XTestInput::open();
    if (!input) {
        std::fprintf(stderr, "%s: needs a display with the XTest extension\n", argv[0]);
        return 2;
    }
    for (int round = 0; round < rounds; ++round) {
        input->moveTo({x, away});
        if (!waitForStillArea(*input, *area)) {
            std::fprintf(stderr, "round %d: the area did not settle\n", round);
            return 1;
        }
        const std::optional<double> latency = timeEntry(*input, *area, tile - away);
        if (!latency) {
            std::fprintf(stderr, "round %d: the area did not change within %lld s\n", round,
                         static_cast<long long>(changeDeadline.count()));
            return 1;
        }
        std::printf("%.1f\n", *latency);
        std::fflush(stdout);
    }
    return 0;
}
