// Time from SIGKILL of a dock that hid the system Dock to the user's values being back, restored by
// its recovery helper. The owner is the system Dock tests' helper program in its owner mode.
#include "app/host_system_dock_services.h"
#include "platform/property_list.h"
#include "system_dock/dock_preference_transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <csignal>
#include <thread>

namespace pilvo {
namespace {

using namespace std::chrono_literals;

// A restore is noticed up to about one step late, so this sets the polling error in each result.
constexpr auto detectionStep = 1ms;

// The path follows from the program's own: /build/pilvo gives
// /build/tests/pilvo_system_dock_helper.
QString helperPath() {
    return QFileInfo(QStringLiteral(PILVO_EXECUTABLE)).absolutePath() +
           QStringLiteral("/tests/pilvo_system_dock_helper");
}

void writeUserPreferences(const QString& home) {
    QDir().mkpath(home + QStringLiteral("/Library/Preferences"));
    QFile file(home + QStringLiteral("/Library/Preferences/com.apple.dock.plist"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(PropertyList::encodeBinary(
        QVariantMap{{QStringLiteral("autohide"), false}, {QStringLiteral("autohide-delay"), 0.25}}));
}

void KillToRestored(benchmark::State& state) {
    const QTemporaryDir home;
    // HOME has to name the temporary folder before the services are made and the owner starts, so
    // that they work there and not on the user's own preferences.
    qputenv("HOME", QFile::encodeName(home.path()));
    if (!QFile::exists(helperPath())) {
        state.SkipWithError("the system Dock test helper is not built");
        return;
    }
    writeUserPreferences(home.path());
    const QString backup = DockPreferenceTransaction(hostSystemDockServices(helperPath())).backupPath();
    LinuxProcessLauncher launcher;
    for (auto _ : state) {
        const std::unique_ptr<ChildProcess> owner =
            launcher.start(helperPath(), {QStringLiteral("--test-owner")});
        // Waiting for the owner's report before the clock starts keeps its start-up out of the
        // result; it has 20 seconds to send it.
        if (owner->readOutput(64, 20s) != QByteArray("ENABLED\n")) {
            state.SkipWithError("the owner could not hide the system Dock");
            return;
        }
        const auto killed = std::chrono::steady_clock::now();
        ::kill(owner->processIdentifier(), SIGKILL);
        // The backup file's disappearance is taken as the sign that the restore is complete.
        while (QFile::exists(backup)) {
            std::this_thread::sleep_for(detectionStep);
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count());
    }
}

// Manual time counts only the span from kill to restore, and the fixed count keeps the library
// from choosing its own number of owner starts.
BENCHMARK(KillToRestored)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pilvo

BENCHMARK_MAIN();
