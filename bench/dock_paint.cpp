// One paint of a 20-tile dock with the pointer over it, into an image as large as the dock view:
// the view's own drawing, the twenty tiles and the badge overlay, with the caches warm.
#include "dock/dock_badge_painter.h"
#include "dock/dock_painter.h"
#include "dock/dock_tile_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>

namespace pilvo {
namespace {

constexpr int tileCount = 20;
constexpr int separatorIndex = 15;
constexpr Size viewSize{1440, 340};

// A 512-pixel icon like a normalised one: a rounded, shaded square with a transparent margin.
ImageRef sampleIcon(int index) {
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QColor::fromHsv(index * 37 % 360, 190, 230);
    QLinearGradient gradient(0, 40, 0, 470);
    gradient.setColorAt(0, colour.lighter(140));
    gradient.setColorAt(1, colour.darker(130));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(40, 40, 432, 432), 96, 96);
    painter.fillPath(shape, gradient);
    return makeImageRef(image);
}

// Fifteen applications (every other one running, two with badges), then four other items and a
// minimised window; the frames are set per frame.
DockScene sampleScene(double backingScale) {
    DockScene scene;
    for (int i = 0; i < tileCount; ++i) {
        DockScene::Tile tile;
        tile.key = QStringLiteral("item-%1").arg(i);
        tile.icon = sampleIcon(i);
        tile.isRunning = i < separatorIndex && i % 2 == 0;
        tile.isWindow = i == tileCount - 2;
        if (i == 3 || i == 8) {
            tile.badge = i == 3 ? QStringLiteral("12") : QStringLiteral("999+");
        }
        scene.tiles.push_back(tile);
    }
    scene.separatorIndex = separatorIndex;
    scene.magnification = 2;
    scene.backingScale = backingScale;
    scene.viewHeight = viewSize.height;
    return scene;
}

double restingCentre(int tile) {
    return DockLayout::frames(tileCount, viewSize.width, 56, 1, std::nullopt, 150, std::nullopt,
                              separatorIndex)[static_cast<std::size_t>(tile)]
        .midX();
}

void paintFrame(QPainter& painter, const DockScene& scene, DockImageCache& cache) {
    DockPainter::draw(painter, scene, cache);
    for (std::size_t i = 0; i < scene.tiles.size(); ++i) {
        const Rect& frame = scene.frames[i];
        painter.save();
        painter.translate(frame.minX(), scene.viewHeight - frame.maxY());
        DockTilePainter::draw(painter, frame.size, scene.tiles[i], cache, scene.backingScale);
        painter.restore();
    }
    DockBadgePainter::drawOverlay(painter, scene, scene.frames, cache);
}

QImage viewImage(double backingScale) {
    QImage image(static_cast<int>(viewSize.width * backingScale),
                 static_cast<int>(viewSize.height * backingScale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(backingScale);
    return image;
}

// Each frame first empties the whole view, as a translucent window's backing store does. With
// `pointerStep` the pointer moves that far each frame, sweeping over five tiles and back, so the
// magnified tiles change size on every frame as they do while the pointer moves.
void paintDock(benchmark::State& state, double pointerStep) {
    const double backingScale = static_cast<double>(state.range(0));
    const double start = restingCentre(5);
    DockScene scene = sampleScene(backingScale);
    DockImageCache cache;
    QImage image = viewImage(backingScale);
    int frame = 0;
    const auto paintNext = [&] {
        const int phase = frame++ % 200;
        scene.frames = DockLayout::frames(tileCount, viewSize.width, 56, 2,
                                          start + pointerStep * (phase < 100 ? phase : 200 - phase),
                                          DockLayout::defaultInfluence, std::nullopt, separatorIndex);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintFrame(painter, scene, cache);
    };
    // The first frame makes the reflections and shadows, which every later frame finds cached.
    paintNext();
    for (auto _ : state) {
        paintNext();
    }
}

void PaintDockPointerStill(benchmark::State& state) {
    paintDock(state, 0);
}
void PaintDockPointerMoving(benchmark::State& state) {
    paintDock(state, 3);
}

BENCHMARK(PaintDockPointerStill)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(PaintDockPointerMoving)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pilvo
