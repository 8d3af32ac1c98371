// From a click on a folder tile to its stack showing the folder's items: the controller opens
// above the tile, reads a real folder of 40 or 5 000 files on its queue, sorts it, builds the grid
// and realises its first rows. Widgets are drawn on the offscreen platform, so the X server's share
// is left out.
#include "model/folder_access_store.h"
#include "platform/linux/bookmarks_linux.h"
#include "platform/linux/directory_reader_linux.h"
#include "stacks/stack_controller.h"
#include "stacks/stack_grid_view.h"
#include "stacks/stack_preferences.h"
#include "support/fake_appearance.h"
#include "support/fake_preference_service.h"
#include "support/fake_screens.h"
#include "support/fake_workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace pilvo {
namespace {

// The services the controller points to are created ahead of the loop and outlive each controller.
// The controller itself is built anew in each iteration, so the timing covers its construction as
// well as opening, reading and showing.
void StackOpensWithItsItems(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir home;
    const QString folder = QDir(home.path()).filePath(QStringLiteral("Folder"));
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        // Numbers are padded to five digits, so file 42 is "document 00042.txt" and name order
        // equals number order at both sizes.
        QFile file(folder + QStringLiteral("/document %1.txt").arg(i, 5, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
        file.write("text\n");
    }
    auto domain = std::make_shared<FakePreferenceDomain>("com.quorvalen.Pilvo");
    UserDefaults defaults{domain};
    NotificationCenter center;
    StackPreferences preferences{defaults, QVariantMap(), nullptr, center};
    FolderAccessStore folderAccess{defaults, std::make_shared<LinuxBookmarkService>()};
    FakeWorkspace workspace;
    FakeScreens screens;
    screens.add(FakeScreens::screen(1, Rect(0, 0, 1920, 1080)));
    FakeAppearance appearance;
    appearance.setReduceMotion(true);
    LinuxDirectoryReader reader;
    // Locals are destroyed in reverse order, so the queue goes before the reader that work on it
    // uses.
    const std::unique_ptr<WorkQueue> reads = WorkQueue::serial(QStringLiteral("bench.stack-read"));
    int realised = 0;
    for (auto _ : state) {
        StackController stack(folder, StackController::Dependencies{&workspace,
                                                                    &folderAccess,
                                                                    &preferences,
                                                                    nullptr,
                                                                    &reader,
                                                                    nullptr,
                                                                    &screens,
                                                                    &appearance,
                                                                    &center,
                                                                    &Clock::system(),
                                                                    reads.get(),
                                                                    {},
                                                                    {}});
        // The tile spans y 1010 to 1074 on a screen 1080 high, so the room for the stack is above
        // it.
        stack.show(Rect(900, 1010, 64, 64), nullptr);
        // This thread has to keep handling events until the entries show; WaitForMoreEvents sleeps
        // between events instead of spinning.
        while (!stack.showingEntries()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // Read before close, while the stack still shows its grid. Without a grid the count is 0,
        // and the last iteration's value is the one reported.
        realised = stack.grid() != nullptr ? static_cast<int>(stack.grid()->cards().size()) : 0;
        stack.close();
        state.PauseTiming();
        // Objects released with deleteLater are destroyed here, outside the timing, so they do not
        // pile up over the iterations.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["cards"] = realised;
}

// Real time counts the waits for the reading queue, which this thread's CPU time would leave out.
BENCHMARK(StackOpensWithItsItems)->Arg(40)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace pilvo
