// One frame of a 20-tile dock with the pointer moving over it: the view's tick (magnification,
// easing, placement, hover, input region) and its paint into an image as large as the view, at
// backing scale 1 and 2, with the caches warm. Also a frame round while nothing moves.
#include "dock/dock_test_environment.h"

#include <benchmark/benchmark.h>

namespace pilvo {
namespace {

// Finder, the applications and the Trash.
constexpr int applicationCount = 18;

struct MovingPointerDock {
    explicit MovingPointerDock(double scale) {
        environment.screen.backingScale = scale;
        for (int i = 0; i < applicationCount; ++i) {
            environment.launch(QStringLiteral("Application %1").arg(i));
        }
        view = &environment.openDock().dockView();
        static_cast<void>(environment.runUntilIdle());
        centre = view->frames()[view->frames().size() / 2];
        environment.pointAt(*view, Point{centre.midX(), centre.midY()});
        static_cast<void>(environment.runUntilIdle());
        image = QImage(view->size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        paint();
    }

    // The pointer moves one point each frame, as a slow sweep does.
    void tick() {
        offset = -offset;
        environment.pointAt(*view, Point{centre.midX() + offset, centre.midY()});
        environment.step();
    }

    void paint() {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view->paintDock(painter);
    }

    DockTestEnvironment environment;
    DockView* view = nullptr;
    Rect centre;
    double offset = 1;
    QImage image;
};

void tickAndPaint(benchmark::State& state) {
    MovingPointerDock dock(static_cast<double>(state.range(0)));
    for (auto _ : state) {
        dock.tick();
        dock.paint();
        benchmark::DoNotOptimize(dock.image.constBits());
    }
}
BENCHMARK(tickAndPaint)->ArgName("scale")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void tickOnly(benchmark::State& state) {
    MovingPointerDock dock(1);
    for (auto _ : state) {
        dock.tick();
        benchmark::DoNotOptimize(dock.view->frames().data());
    }
}
BENCHMARK(tickOnly)->Unit(benchmark::kMicrosecond);

// A round with the pointer still: the normal panel idles and the overlay stops at once.
void idleRound(benchmark::State& state) {
    MovingPointerDock dock(1);
    dock.environment.openDock(true);
    for (auto _ : state) {
        dock.environment.step();
    }
}
BENCHMARK(idleRound)->Unit(benchmark::kNanosecond);

} // namespace
} // namespace pilvo
