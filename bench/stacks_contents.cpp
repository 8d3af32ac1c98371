// Loading a folder of 5 000 entries and sorting it, as a stack's pop-up and its artwork read one,
// for the two orders that cost the most: by name and by kind.
#include "platform/linux/directory_reader_linux.h"
#include "stacks/stack_contents.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace pilvo {
namespace {

constexpr int entryCount = 5000;

const QStringList& extensions() {
    static const QStringList names{"png", "jpg", "pdf", "txt", "md", "zip", "mp3", "html"};
    return names;
}

// Names with numbers in them, several types, and some folders.
const QTemporaryDir& sampleFolder() {
    static const QTemporaryDir folder = [] {
        QTemporaryDir made;
        for (int i = 0; i < entryCount; ++i) {
            const QString name = QStringLiteral("Report %1 draft").arg(i);
            if (i % 25 == 0) {
                QDir().mkpath(made.filePath(name));
            } else {
                QFile(made.filePath(name + QLatin1Char('.') + extensions()[i % extensions().size()]))
                    .open(QIODevice::WriteOnly);
            }
        }
        return made;
    }();
    return folder;
}

void LoadAndSort(benchmark::State& state) {
    const auto order = static_cast<StackSortOrder>(state.range(0));
    const QString path = sampleFolder().path();
    LinuxDirectoryReader reader;
    for (auto _ : state) {
        benchmark::DoNotOptimize(StackContents::load(
            reader, path, StackSettings{StackViewMode::automatic, order, StackDisplayMode::stack}));
    }
    state.SetLabel(rawValue(order).toStdString());
}

BENCHMARK(LoadAndSort)
    ->Arg(static_cast<int>(StackSortOrder::name))
    ->Arg(static_cast<int>(StackSortOrder::kind))
    ->Arg(static_cast<int>(StackSortOrder::dateModified))
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pilvo

BENCHMARK_MAIN();
