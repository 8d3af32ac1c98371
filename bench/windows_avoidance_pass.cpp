// One window-avoidance pass over 20 applications with 5 windows each on the simulated desktop,
// with every window in the band or every window already clear. Virtual time: no waits count.
#include "support/simulated_accessibility.h"
#include "support/simulated_accessibility_time.h"
#include "support/simulated_accessibility_workspace.h"
#include "windows/dock_avoidance_worker.h"

#include <benchmark/benchmark.h>

namespace pilvo {
namespace {

constexpr int applications = 20;
constexpr int windowsPerApplication = 5;
// The usable area ends at y 820 (25 + 795) and the display at 900, so the band is the lowest 80
// units.
const DockAvoidanceRegion display{1, {0, 0, 1440, 900}, {0, 25, 1440, 795}};

void avoidancePass(benchmark::State& state, bool inBand) {
    auto desktop = std::make_shared<SimulatedAccessibility>();
    SimulatedAccessibilityTime time;
    std::vector<pid_t> pids;
    std::vector<AccessibilityElement> windows;
    for (int application = 0; application < applications; ++application) {
        pids.push_back(desktop->addApplication(QStringLiteral("App %1").arg(application)));
        for (int index = 0; index < windowsPerApplication; ++index) {
            windows.push_back(
                desktop->addWindow(pids.back(), SimulatedWindow::at({10.0 * index, 300, 800, 600})));
        }
    }
    WindowControlServices services;
    services.accessibility = desktop;
    services.windowServer = desktop;
    services.workspace = std::make_shared<SimulatedAccessibilityWorkspace>(*desktop);
    services.clock = &time;
    // The queue belongs to the simulated time, so the worker's delays pass through advance and not
    // on the real clock.
    auto queue = time.makeQueue(QStringLiteral("bench"));
    auto permit = std::make_shared<DockAvoidancePermit>();
    permit->setActive(true);
    auto worker = DockAvoidanceWorker::create(permit, services, *queue);
    for (auto _ : state) {
        state.PauseTiming();
        // A pass may have moved the windows, so each iteration puts them back, untimed. With a
        // height of 600, a top of 300 ends at 900, inside the band, while 220 ends at 820, exactly
        // on its edge and so clear. Windows were added application by application: index 7 is the
        // second application's third window, at x 20.
        for (std::size_t index = 0; index < windows.size(); ++index) {
            desktop->window(windows[index]).frame = {10.0 * double(index % windowsPerApplication),
                                                     inBand ? 300.0 : 220.0, 800, 600};
        }
        // Clearing the journal keeps records of earlier passes from building up.
        desktop->clearJournal();
        state.ResumeTiming();
        // The timed part is handing over the configuration and then letting 0.1 virtual seconds
        // pass for the work it causes.
        worker->configure({display}, pids, true, true);
        time.advance(0.1);
    }
    state.counters["windows"] = double(windows.size());
}

void BM_AvoidancePassEveryWindowInTheBand(benchmark::State& state) {
    avoidancePass(state, true);
}
void BM_AvoidancePassNothingToDo(benchmark::State& state) {
    avoidancePass(state, false);
}

BENCHMARK(BM_AvoidancePassEveryWindowInTheBand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AvoidancePassNothingToDo)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pilvo

BENCHMARK_MAIN();
