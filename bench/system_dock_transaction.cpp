// One locked capture and one locked restore of the system Dock's two keys, with real files, the
// real lock and the real killall (no system Dock runs, so killall finds nothing to end).
#include "app/host_system_dock_services.h"
#include "platform/property_list.h"
#include "system_dock/dock_preference_transaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace pilvo {
namespace {

// A temporary home with the user's own values; HOME names it before any service reads it.
class TransactionBench {
public:
    TransactionBench() : transaction_(servicesIn(home_)) {}

    const DockPreferenceTransaction& transaction() const { return transaction_; }

private:
    static SystemDockServices servicesIn(const QTemporaryDir& home) {
        qputenv("HOME", QFile::encodeName(home.path()));
        QDir().mkpath(home.path() + QStringLiteral("/Library/Preferences"));
        QFile file(home.path() + QStringLiteral("/Library/Preferences/com.apple.dock.plist"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(PropertyList::encodeBinary(
            QVariantMap{{QStringLiteral("autohide"), false}, {QStringLiteral("autohide-delay"), 0.25}}));
        return hostSystemDockServices(QString());
    }

    QTemporaryDir home_;
    DockPreferenceTransaction transaction_;
};

void LockedCaptureAndRestore(benchmark::State& state) {
    const TransactionBench bench;
    const DockPreferenceTransaction& transaction = bench.transaction();
    for (auto _ : state) {
        transaction.withLock([&] { transaction.writeBackup(transaction.capture()); });
        transaction.withLock([&] { transaction.restore(*transaction.readBackup()); });
    }
}

void LockedCapture(benchmark::State& state) {
    const TransactionBench bench;
    const DockPreferenceTransaction& transaction = bench.transaction();
    for (auto _ : state) {
        transaction.withLock([&] { transaction.writeBackup(transaction.capture()); });
    }
}

void RestartDock(benchmark::State& state) {
    const TransactionBench bench;
    for (auto _ : state) {
        bench.transaction().restartDock();
    }
}

BENCHMARK(LockedCaptureAndRestore)->Unit(benchmark::kMillisecond);
BENCHMARK(LockedCapture)->Unit(benchmark::kMicrosecond);
BENCHMARK(RestartDock)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pilvo

BENCHMARK_MAIN();
