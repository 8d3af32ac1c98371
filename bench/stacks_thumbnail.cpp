// One stack card's thumbnail of a 4000 x 3000 photograph, made by the host's generator on the
// calling thread (the shared thumbnail cache is left out, so the picture is decoded every time).
#include "platform/linux/process_launcher_linux.h"
#include "platform/linux/thumbnail_generator_linux.h"
#include "stacks/stack_thumbnail_cache.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace pilvo {
namespace {

// A picture with detail, so the encoder does not make it trivially small.
QString samplePhoto(const QTemporaryDir& folder) {
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(220, 170, 60));
    painter.fillRect(photo.rect(), gradient);
    for (int i = 0; i < 400; ++i) {
        painter.fillRect((i * 97) % 4000, (i * 61) % 3000, 120, 80,
                         QColor::fromHsv((i * 37) % 360, 160, 200));
    }
    painter.end();
    const QString path = folder.filePath(QStringLiteral("photo.jpg"));
    photo.save(path, "JPEG", 90);
    return path;
}

void ThumbnailOfALargeJpeg(benchmark::State& state) {
    const QTemporaryDir folder;
    const QString path = samplePhoto(folder);
    LinuxThumbnailGenerator::Options options;
    LinuxThumbnailGenerator generator(std::make_shared<LinuxProcessLauncher>(), options);
    const ThumbnailRequest request;
    for (auto _ : state) {
        benchmark::DoNotOptimize(generator.make(path, StackThumbnailCache::pixelSide, request));
    }
}

BENCHMARK(ThumbnailOfALargeJpeg)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pilvo
