// One look into a Trash folder of 10 000 entries, which stops at the first real entry (target:
// under 1 ms), and into an empty one for comparison.
#include "model/trash_state_monitor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace pilvo {
namespace {

constexpr int entries = 10000;

void FullTrashOf10000Entries(benchmark::State& state) {
    const QTemporaryDir trash;
    for (int i = 0; i < entries; ++i) {
        QFile(trash.filePath(QStringLiteral("file-%1").arg(i))).open(QIODevice::WriteOnly);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(TrashStateMonitor::directoryState(trash.path()));
    }
}

void EmptyTrash(benchmark::State& state) {
    const QTemporaryDir trash;
    QFile(trash.filePath(QStringLiteral(".DS_Store"))).open(QIODevice::WriteOnly);
    for (auto _ : state) {
        benchmark::DoNotOptimize(TrashStateMonitor::directoryState(trash.path()));
    }
}

BENCHMARK(FullTrashOf10000Entries)->Unit(benchmark::kMicrosecond);
BENCHMARK(EmptyTrash)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pilvo

BENCHMARK_MAIN();
