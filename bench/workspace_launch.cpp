// From a request to start a stopped application to its process existing (the bundle's executable
// running in the child), and to the workspace listing it, on this machine; median of 20. Also what
// one periodic scan of the workspace costs at rest, with three applications running.
#include "platform/linux/bundle_launcher.h"
#include "platform/linux/proc_fs.h"
#include "platform/linux/workspace_linux.h"
#include "support/test_bundle.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>

namespace pilvo {
namespace {

// Each launch benchmark runs one iteration per repetition, so the library gets 20 separate times
// to take a median from; iterations inside one repetition would be averaged instead.
constexpr int samples = 20;
const QString identifier = QStringLiteral("bench.sleeper");

// Members are initialised in the order they are declared, and each one uses the one before it: the
// folder, then the bundle in it, then the executable's path in the bundle. Reordering them would
// read an unset member.
struct Fixture {
    QTemporaryDir folder;
    QString bundle = makeTestBundle(folder.path(), QStringLiteral("Sleeper.app"),
                                    {{QStringLiteral("CFBundleIdentifier"), identifier},
                                     {QStringLiteral("CFBundleExecutable"), QStringLiteral("Sleeper")}});
    QString executable = bundle + QStringLiteral("/Contents/MacOS/Sleeper");
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void LaunchUntilTheChildRunsTheExecutable(benchmark::State& state) {
    Fixture fixture;
    BundleLauncher launcher;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = launcher.launch(fixture.bundle, {QStringLiteral("30")});
        // The pid exists before the bundle's executable runs in it, so the paths are compared
        // until they match. The loop does not sleep, since a polling step would add to the result.
        while (ProcFs::executable(pid) != fixture.executable) {
        }
        state.SetIterationTime(secondsSince(start));
        ::kill(pid, SIGKILL);
        QCoreApplication::processEvents(); // collects the child
    }
}
BENCHMARK(LaunchUntilTheChildRunsTheExecutable)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(samples)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void OpenApplicationUntilTheWorkspaceListsIt(benchmark::State& state) {
    Fixture fixture;
    LinuxWorkspace::Options options;
    options.applicationFolders = {fixture.folder.path()};
    LinuxWorkspace workspace(options);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        workspace.openApplication(fixture.bundle, {QUrl(QStringLiteral("30"))}, {});
        // Events are handled without waiting because this loop is timed.
        while (workspace.runningApplications(identifier).empty()) {
            QCoreApplication::processEvents();
        }
        // The time is recorded before the application is ended, so the shutdown below is not
        // counted.
        state.SetIterationTime(secondsSince(start));
        workspace.terminateApplication(workspace.runningApplications(identifier).front().processIdentifier);
        // Each repetition uses the same identifier, so an application left running could satisfy
        // the next repetition's wait at once. This wait is untimed and may sleep between events.
        while (!workspace.runningApplications(identifier).empty()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
}
BENCHMARK(OpenApplicationUntilTheWorkspaceListsIt)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(samples)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void PeriodicRescanAtRest(benchmark::State& state) {
    Fixture fixture;
    LinuxWorkspace::Options options;
    options.applicationFolders = {fixture.folder.path()};
    LinuxWorkspace workspace(options);
    constexpr int running = 3;
    for (int i = 0; i < running; ++i) {
        workspace.openApplication(fixture.bundle, {QUrl(QStringLiteral("300"))}, {});
    }
    // All three have to be listed before the timing starts, or the first scans would meet a
    // smaller workspace.
    while (workspace.runningApplications(identifier).size() < running) {
        QCoreApplication::processEvents();
    }
    for (auto _ : state) {
        workspace.periodicRescan();
    }
    for (const RunningApplication& application : workspace.runningApplications(identifier)) {
        workspace.terminateApplication(application.processIdentifier);
    }
    while (!workspace.runningApplications(identifier).empty()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
// The loop holds nothing but the scan, so the library's own timing and iteration count serve here,
// unlike in the launch benchmarks.
BENCHMARK(PeriodicRescanAtRest)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pilvo
