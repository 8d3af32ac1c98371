// Composing one stack tile picture from three normalised document pictures.
#include "model/dock_artwork.h"
#include "stacks/stack_artwork_painter.h"

#include <QPainter>
#include <benchmark/benchmark.h>

namespace pilvo {
namespace {

// The card spans x 70 to 442 and y 20 to 492, which leaves transparent margins of 70 at the sides
// and 20 above and below.
ImageRef document(QColor colour) {
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the margins need clearing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(70, 20, 372, 472), 24, 24);
    painter.end();
    return DockArtwork::normalize(image);
}

void RenderThreeDocuments(benchmark::State& state) {
    // The pictures are made before the loop, so only render is timed.
    const std::vector<ImageRef> documents{document(QColor(220, 60, 60)), document(QColor(60, 180, 60)),
                                          document(QColor(60, 60, 220))};
    for (auto _ : state) {
        benchmark::DoNotOptimize(StackArtworkPainter::render(documents));
    }
}

BENCHMARK(RenderThreeDocuments)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pilvo
