// CPU of an idle event loop over 20 s, without and with the Trash state monitor of the running
// program (its 2-second rescans of the home's and the mounted volumes' Trash folders and its
// watches). Target: the monitor costs no more than the noise between the two.
#include "app/host_trash_state.h"
#include "support/fake_workspace.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sys/resource.h>

namespace pilvo {
namespace {

constexpr std::chrono::seconds idlePeriod(20);

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Percent of one core the process spends while its event loop idles for `idlePeriod`.
double idleCpuPercent() {
    const double before = cpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(idlePeriod, &loop, &QEventLoop::quit);
    loop.exec();
    return (cpuSeconds() - before) / std::chrono::duration<double>(idlePeriod).count() * 100;
}

void IdleWithoutMonitor(benchmark::State& state) {
    for (auto _ : state) {
        state.counters["cpu_percent"] = idleCpuPercent();
    }
}

void IdleWithMonitor(benchmark::State& state) {
    FakeWorkspace workspace;
    TrashStateMonitor monitor(hostTrashStateDependencies(QDir::homePath(), workspace));
    for (auto _ : state) {
        state.counters["cpu_percent"] = idleCpuPercent();
    }
    state.SetLabel(QStringLiteral("Trash %1 (%2)")
                       .arg(rawValue(monitor.currentState()), monitor.currentSource())
                       .toStdString());
}

BENCHMARK(IdleWithoutMonitor)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(IdleWithMonitor)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace pilvo
