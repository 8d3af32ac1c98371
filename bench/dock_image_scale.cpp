// Rescaling a magnified tile and its reflection, as the dock does for every tile on every frame.
#include "dock/image_scale.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>

namespace pilvo {
namespace {

// A square premultiplied picture of random pixels.
QImage sampleTile(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(7);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const auto alpha = static_cast<int>(random() % 256);
            line[x] = qRgba(static_cast<int>(random() % static_cast<unsigned>(alpha + 1)),
                            static_cast<int>(random() % static_cast<unsigned>(alpha + 1)),
                            static_cast<int>(random() % static_cast<unsigned>(alpha + 1)), alpha);
        }
    }
    return image;
}

// Arguments: source side, target side, rows made (0 for all). With `alternate`, every other call is
// one pixel narrower and shorter, as under a moving pointer, so no call reuses the last one's work.
void scale(benchmark::State& state, ImageScale::Path path, bool alternate = false) {
    const QImage source = sampleTile(static_cast<int>(state.range(0)));
    const auto side = static_cast<int>(state.range(1));
    const int rows = state.range(2) > 0 ? static_cast<int>(state.range(2)) : side;
    int call = 0;
    for (auto _ : state) {
        const int target = alternate ? side - call++ % 2 : side;
        benchmark::DoNotOptimize(ImageScale::bilinear(source, QSize(target, target), rows, path));
    }
    state.SetItemsProcessed(state.iterations() * side * rows);
}

// What the dock runs on this processor, the same size again and again (a tile, then its reflection).
void Bilinear(benchmark::State& state) {
    scale(state, ImageScale::fastestPath());
}

// The same with a new size on every call.
void BilinearNewSizes(benchmark::State& state) {
    scale(state, ImageScale::fastestPath(), true);
}

// What it runs on a processor without AVX2.
void BilinearSse2(benchmark::State& state) {
    scale(state, ImageScale::Path::Sse2);
}

// Tiles at 1x, a reflection's top rows, and a tile at backing scale 2.
void dockSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"source", "target", "rows"})
        ->Args({128, 96, 0})
        ->Args({128, 72, 0})
        ->Args({64, 56, 0})
        ->Args({128, 96, 30})
        ->Args({256, 192, 0})
        ->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Bilinear)->Apply(dockSizes);
BENCHMARK(BilinearNewSizes)->Apply(dockSizes);
BENCHMARK(BilinearSse2)->Apply(dockSizes);

} // namespace
} // namespace pilvo

BENCHMARK_MAIN();
