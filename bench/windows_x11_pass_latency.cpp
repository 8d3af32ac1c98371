// The real pass latency on X11: from a workspace launch event for a client whose window sits in
// the band to the client seeing its window moved out. Needs a display with a window manager.
#include "platform/linux/accessibility_x11.h"
#include "support/test_window_client.h"
#include "windows/client_workspace.h"
#include "windows/dock_window_avoidance.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace pilvo {
namespace {

using namespace std::chrono_literals;

const std::vector<DockAvoidanceRegion> regions{{1, {0, 0, 1920, 1080}, {0, 0, 1920, 1000}}};

void BM_PassLatencyOnX11(benchmark::State& state) {
    const auto accessibility = AccessibilityX11::create();
    if (!accessibility) {
        state.SkipWithError("no display");
        return;
    }
    auto workspace = std::make_shared<ClientWorkspace>();
    DockWindowAvoidance avoidance(clientServices(accessibility, workspace));
    avoidance.update(regions, true);
    for (auto _ : state) {
        TestWindowClient client({200, 900, 500, 150});
        if (!client.waitFor(QStringLiteral("home"), 5s)) {
            state.SkipWithError("client did not map");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        workspace->clients = {client.pid()};
        workspace->notificationCenter().post(Workspace::didLaunchApplication);
        if (!client.waitFor(QStringLiteral("external"), 5s)) {
            state.SkipWithError("window was not moved");
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

BENCHMARK(BM_PassLatencyOnX11)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pilvo
