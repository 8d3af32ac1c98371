// Opening the settings window beside a dock of 20 tiles: the first time in the process (the
// window, its controls, the toolkit's style and fonts), a new window again, and the same window
// again, which rebuilds its controls from the current settings. Each opening shows the window and
// lets the toolkit lay it out and paint it.
#include "app/settings_controller.h"
#include "dock/dock_test_environment.h"
#include "support/fake_settings_host.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace pilvo {
namespace {

constexpr int applicationCount = 18;

struct SettingsBeside {
    SettingsBeside() {
        for (int i = 0; i < applicationCount; ++i) {
            environment.launch(QStringLiteral("Application %1").arg(i));
        }
        environment.openDock();
        static_cast<void>(environment.runUntilIdle());
    }

    void open(SettingsController& window) {
        window.refresh();
        window.show();
        window.raise();
        QCoreApplication::processEvents();
        window.repaint();
    }

    DockTestEnvironment environment;
    FakeSettingsHost host{environment.preferences, [this] { return &environment.docks.front()->dockView(); }};
};

// Kept to the end of the process: its widgets must not outlive the application object.
SettingsBeside& beside() {
    static auto* shared = new SettingsBeside;
    return *shared;
}

void openFirstTime(benchmark::State& state) {
    SettingsBeside& session = beside();
    for (auto _ : state) {
        auto window = std::make_unique<SettingsController>(session.host);
        session.open(*window);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
// Registered first and run once: the process's first window pays for the style and fonts.
BENCHMARK(openFirstTime)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(openFirstTime)->Name("openNewWindow")->Unit(benchmark::kMillisecond);

void openAgain(benchmark::State& state) {
    SettingsBeside& session = beside();
    SettingsController window(session.host);
    session.open(window);
    for (auto _ : state) {
        window.hide();
        session.open(window);
    }
}
BENCHMARK(openAgain)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pilvo
