// One frame of a 20-tile dock while an application is dragged along it: the drag's move over the
// view (the reorder slot changes every frame, so the row re-lays itself out), the view's tick and
// its paint into an image as large as the view, at backing scale 2, with the caches warm.
#include "dock/dock_test_environment.h"
#include "support/fake_drag_system.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <benchmark/benchmark.h>

namespace pilvo {
namespace {

// Finder, the applications and the Trash.
constexpr int applicationCount = 18;
constexpr double scale = 2;

void dragReorderFrame(benchmark::State& state) {
    DockTestEnvironment environment;
    environment.screen.backingScale = scale;
    for (int i = 0; i < applicationCount; ++i) {
        environment.launch(QStringLiteral("Application %1").arg(i));
    }
    DockView& view = environment.openDock().dockView();
    static_cast<void>(environment.runUntilIdle());
    auto system = std::make_unique<FakeDragSystem>();
    FakeDragSystem& drag = *system;
    view.setDragSystem(std::move(system));
    QImage image(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);

    // Between the middles of the fourth and the fifth tile from the left: the slot flips each frame.
    const Rect& near = view.frames()[4];
    const Rect& far = view.frames()[6];
    const std::array<QPoint, 2> points = {
        QPoint(static_cast<int>(near.midX()), static_cast<int>(view.height() - near.midY())),
        QPoint(static_cast<int>(far.midX()), static_cast<int>(view.height() - far.midY()))};
    drag.during = [&](QWidget&, const QMimeData& data) {
        std::size_t frame = 0;
        for (auto _ : state) {
            QDragEnterEvent event(points[++frame % 2], Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &event);
            environment.step();
            image.fill(Qt::transparent);
            QPainter painter(&image);
            view.paintDock(painter);
            benchmark::DoNotOptimize(image.constBits());
        }
    };
    view.beginDrag(5);
    if (drag.runs != 1) {
        state.SkipWithError("the drag did not start");
    }
}
BENCHMARK(dragReorderFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pilvo
