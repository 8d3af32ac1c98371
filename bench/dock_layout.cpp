// The tile frames of a 40-tile dock under the pointer, as the frame loop asks for them every frame.
#include "dock/dock_layout.h"

#include <benchmark/benchmark.h>

namespace pilvo {
namespace {

constexpr int tileCount = 40;
constexpr double viewWidth = 2560;

void MagnifiedFrames(benchmark::State& state) {
    const DockLayout::Frames resting =
        DockLayout::frames(tileCount, viewWidth, 48, 1, std::nullopt, 150, std::nullopt, 30);
    std::size_t tile = 0;
    for (auto _ : state) {
        // Sweep the pointer along the row so every frame differs.
        const double pointerX = resting[tile].midX();
        tile = (tile + 1) % resting.size();
        DockLayout::Frames frames = DockLayout::frames(tileCount, viewWidth, 48, 2, pointerX,
                                                       DockLayout::defaultInfluence, std::nullopt, 30);
        benchmark::DoNotOptimize(frames.data());
    }
}

BENCHMARK(MagnifiedFrames)->Unit(benchmark::kNanosecond);

} // namespace
} // namespace pilvo

BENCHMARK_MAIN();
