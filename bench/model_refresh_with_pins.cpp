// DockModel::refresh() with 60 running applications, without pins and with 30, when nothing
// changed: the work of the 3-second timer and of every workspace notification that changes nothing
// a tile shows.
#include "model/dock_model.h"
#include "support/fake_appearance.h"
#include "support/fake_preference_service.h"
#include "support/fake_process_info.h"
#include "support/fake_workspace.h"

#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace pilvo {
namespace {

constexpr int runningCount = 60;
constexpr int pinnedApplicationCount = 15; // the first ten of them run
constexpr int pinnedOtherCount = 15;

// The path is what ties a pin to a running application here: pins() and the launch loop both build
// it from the same index.
QString applicationPath(int index) {
    return QStringLiteral("/Applications/App%1.app").arg(index);
}

// The hue steps by 7 and wraps at 360 to stay in the range fromHsv accepts: index 59 gives 413 %
// 360 = 53. No two of the 60 icons share a hue.
ImageRef icon(int index) {
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromHsv(index * 7 % 360, 200, 220));
    return makeImageRef(std::move(image));
}

std::vector<Pin> pins() {
    std::vector<Pin> result;
    for (int index = 0; index < pinnedApplicationCount; ++index) {
        // Indexes 0 to 9 reuse the paths of launched applications. Index 10 becomes 60 + 10 = 70,
        // beyond the last launched index of 59, so the last five pins have no running application.
        const int application = index < 10 ? index : runningCount + index;
        result.push_back({applicationPath(application), DockItem::Kind::application, std::nullopt});
    }
    for (int index = 0; index < pinnedOtherCount; ++index) {
        const DockItem::Kind kind = index % 2 ? DockItem::Kind::file : DockItem::Kind::folder;
        result.push_back({QStringLiteral("/Users/me/Item%1").arg(index), kind, std::nullopt});
    }
    return result;
}

void RefreshUnchanged(benchmark::State& state) {
    FakePreferenceService preferences;
    UserDefaults defaults(preferences.domain(programBundleIdentifier));
    // The argument only switches the pins on or off; the length of the list comes from the
    // constants, not from the number passed.
    defaults.setValue(Pin::storageKey, Pin::encode(state.range(0) != 0 ? pins() : std::vector<Pin>{}));
    FakeWorkspace workspace;
    FakeProcessInfo process;
    FakeAppearance appearance;
    for (int index = 0; index < runningCount; ++index) {
        RunningApplication application;
        application.bundleURL = applicationPath(index);
        application.bundleIdentifier = QStringLiteral("bench.app%1").arg(index);
        application.localizedName = QStringLiteral("App %1").arg(index);
        application.icon = icon(index);
        workspace.launch(application);
    }
    // The model gets pointers to these locals, so it is declared after them and destroyed before
    // them.
    DockModel::Dependencies dependencies;
    dependencies.defaults = &defaults;
    dependencies.workspace = &workspace;
    dependencies.process = &process;
    dependencies.preferences = &preferences;
    dependencies.appearance = &appearance;
    DockModel model(std::move(dependencies));
    int changes = 0;
    model.onChange = [&changes] { ++changes; };
    // Icons past the first few are read on later turns of the event loop.
    QEventLoop settling;
    QTimer::singleShot(2 * DockModel::iconRefreshMilliseconds, &settling, &QEventLoop::quit);
    settling.exec();
    // One more refresh takes in whatever settling left behind, and the count then restarts, so
    // only changes reported from the timed loop fail the run.
    model.refresh();
    changes = 0;

    for (auto _ : state) {
        model.refresh();
    }
    state.counters["items"] = static_cast<double>(model.items().size());
    // A single reported change makes the timing invalid, since it would include more than the
    // unchanged case.
    if (changes != 0) {
        state.SkipWithError("a refresh reported a change");
    }
}

BENCHMARK(RefreshUnchanged)
    ->ArgName("pins")
    ->Arg(0)
    ->Arg(pinnedApplicationCount + pinnedOtherCount)
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pilvo
