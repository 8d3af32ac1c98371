// Normalising one 512 x 512 icon (a cache miss), and the cache hit that every dock reload and
// many frames ask for.
#include "model/dock_artwork.h"

#include <QPainter>
#include <benchmark/benchmark.h>

namespace pilvo {
namespace {

// An icon with a transparent margin and soft edges, as application icons come.
ImageRef sampleIcon() {
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 120, 220));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(60, 40, 390, 420), 90, 90);
    return makeImageRef(std::move(image));
}

void Normalize(benchmark::State& state) {
    const ImageRef icon = sampleIcon();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DockArtwork::normalize(*icon));
    }
}

void CacheHit(benchmark::State& state) {
    const ImageRef icon = sampleIcon();
    const QString key = QStringLiteral("/Applications/Mail.app");
    DockArtwork::image(icon, key);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DockArtwork::image(icon, key));
    }
}

BENCHMARK(Normalize)->Unit(benchmark::kMicrosecond);
BENCHMARK(CacheHit)->Unit(benchmark::kNanosecond);

} // namespace
} // namespace pilvo

BENCHMARK_MAIN();
