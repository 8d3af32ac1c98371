// Latency of acting on a tile of the real, optimised program on the display: from the button
// release of a click on a stopped application to its process existing (target under 20 ms), and
// from a right-click to the menu's window being mapped (target under 100 ms). Each runs 20 times;
// the "_median" row is the figure, with the spread beside it. Input comes through XTest from one
// connection, so no helper process starts in between. Run it with bench/dock_action_latency.sh.
#include "app/dock_session_fixture.h"
#include "support/event_wait.h"
#include "support/processes_running.h"
#include "support/test_bundle.h"
#include "support/test_window_client.h"
#include "xtest_input.h"

#include <QApplication>
#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <unistd.h>
#include <xcb/xcb_keysyms.h>

namespace pilvo {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int repetitions = 20;
constexpr auto eventDeadline = 5s;
constexpr std::uint8_t primaryButton = 1;
constexpr std::uint8_t secondaryButton = 3;
// A person's pointer rests on the tile a moment before the click; the dock magnifies it meanwhile.
constexpr auto pointerArrival = 200ms;
constexpr auto menuCloseWait = 300ms;
constexpr int menuCloseAttempts = 10;
const QColor tileColour(0, 255, 255);
constexpr int tileTolerance = 24;
constexpr int tilePixels = 200;
constexpr xcb_keysym_t keysymEscape = 0xff1b;

struct CloseDirectory {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

// The processes started after it was made that run one executable; cheap enough to ask in a loop,
// since it reads the executable only of processes it has not seen before.
class NewProcesses {
public:
    explicit NewProcesses(QString executable)
        : executable_(QFileInfo(executable).canonicalFilePath().toStdString()), known_(numbers()) {}

    std::optional<pid_t> find() const {
        char target[4096];
        for (const pid_t pid : numbers()) {
            if (known_.contains(pid)) {
                continue;
            }
            const std::string link = "/proc/" + std::to_string(pid) + "/exe";
            const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
            if (length > 0 && std::string_view(target, static_cast<std::size_t>(length)) == executable_) {
                return pid;
            }
        }
        return std::nullopt;
    }

private:
    static std::set<pid_t> numbers() {
        std::set<pid_t> found;
        const std::unique_ptr<DIR, CloseDirectory> proc(::opendir("/proc"));
        while (const dirent* entry = proc ? ::readdir(proc.get()) : nullptr) {
            if (const int pid = std::atoi(entry->d_name); pid > 0) {
                found.insert(pid);
            }
        }
        return found;
    }

    std::string executable_;
    std::set<pid_t> known_;
};

// The program with one pinned, stopped application, kept for all repetitions.
class Session : public DockSessionTest {
public:
    Session() : input_(XTestInput::open()) {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || !input_ || monitors().empty()) {
            failure = "needs a display with the XTest extension";
            return;
        }
        screen_ = monitors().front();
        input_->moveTo(away());
        const QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.Cyan")},
                               {QStringLiteral("CFBundleExecutable"), QStringLiteral("Cyan")},
                               {QStringLiteral("CFBundleIconFile"), QStringLiteral("icon.png")}};
        const QString bundle = makeTestBundle(home_.filePath(QStringLiteral("Applications")),
                                              QStringLiteral("Cyan.app"), info, testWindowClientProgram());
        executable = testBundleExecutable(bundle, info);
        writeTestIcon(bundle, QStringLiteral("icon.png"), tileColour, 256);
        const QVariantMap tile{{QStringLiteral("tile-data"),
                                QVariantMap{{QStringLiteral("file-data"),
                                             QVariantMap{{QStringLiteral("_CFURLString"), bundle}}}}}};
        writeDomain(QStringLiteral("com.apple.dock"),
                    {{QStringLiteral("persistent-apps"), QVariantList{tile}}});
        startDock();
        const Marker shown = settledMarker([this] { return tilePixels_(); }, tilePixels, changeDeadline);
        if (dock_.state() != QProcess::Running || shown.pixels < tilePixels) {
            failure = "the tile never showed";
            return;
        }
        resting_ = shown.bounds;
        stopped_ = screenshot(indicatorArea());
        const uint32_t mask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_change_window_attributes(input_->connection(), input_->root(), XCB_CW_EVENT_MASK, mask);
        input_->sync();
    }

    ~Session() override {
        if (dock_.state() != QProcess::NotRunning) {
            TearDown();
        }
    }

    void TestBody() override {}

    XTestInput& input() { return *input_; }
    QPoint tile() const { return resting_.center(); }
    QPoint away() const { return {screen_.center().x(), screen_.top() + 100}; }

    // Waits until the dock shows the application stopped again, its tile at rest.
    bool waitUntilShownStopped() {
        input_->moveTo(away());
        return waitUntil(
            [&] { return tilePixels_().bounds == resting_ && screenshot(indicatorArea()) == stopped_; },
            changeDeadline);
    }

    // Waits for a window that the window manager does not manage, as menus are, to be mapped.
    bool waitForPopup(Clock::time_point deadline) {
        while (Clock::now() < deadline) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(
                xcb_poll_for_event(input_->connection()), &std::free);
            if (!event) {
                std::this_thread::sleep_for(100us);
            } else if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                       reinterpret_cast<const xcb_map_notify_event_t*>(event.get())->override_redirect != 0) {
                return true;
            }
        }
        return false;
    }

    void dropEvents() {
        input_->sync();
        while (xcb_generic_event_t* event = xcb_poll_for_event(input_->connection())) {
            std::free(event);
        }
    }

    // Presses Escape until the menu is gone: a key pressed before the menu took the keyboard is lost.
    bool closeMenu() {
        const std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(
            xcb_key_symbols_alloc(input_->connection()), &xcb_key_symbols_free);
        const std::unique_ptr<xcb_keycode_t, decltype(&std::free)> escape(
            xcb_key_symbols_get_keycode(symbols.get(), keysymEscape), &std::free);
        const QString pid = QString::number(dock_.processId());
        const auto windows = [&] {
            return output(QStringLiteral("xdotool"),
                          {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                           pid})
                .count('\n');
        };
        const auto panels = windows();
        for (int attempt = 0; attempt < menuCloseAttempts; ++attempt) {
            input_->key(*escape);
            if (waitUntil([&] { return windows() < panels; }, menuCloseWait)) {
                return true;
            }
        }
        return false;
    }

    QString executable;
    std::optional<const char*> failure;

private:
    Marker tilePixels_() const { return colourPixels(dockBand(screen_), tileColour, tileTolerance); }

    QRect indicatorArea() const { return runningIndicatorArea(resting_, screen_); }

    std::unique_ptr<XTestInput> input_;
    QRect screen_;
    QRect resting_;
    QImage stopped_;
};

Session* current = nullptr;

// The session, or none when it could not start (the benchmark then says why).
Session* usableSession(benchmark::State& state) {
    if (current->failure) {
        state.SkipWithError(*current->failure);
        return nullptr;
    }
    return current;
}

void BM_ReleaseToLaunchedProcess(benchmark::State& state) {
    Session* const session = usableSession(state);
    if (session == nullptr) {
        return;
    }
    Session& s = *session;
    for (auto _ : state) {
        const NewProcesses launched(s.executable);
        s.input().moveTo(s.tile());
        std::this_thread::sleep_for(pointerArrival);
        s.input().button(primaryButton, true);
        const Clock::time_point start = Clock::now();
        s.input().button(primaryButton, false);
        std::optional<pid_t> pid;
        while (!(pid = launched.find()) && Clock::now() - start < eventDeadline) {
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!pid) {
            state.SkipWithError("no process started");
            break;
        }
        ::kill(*pid, SIGTERM);
        if (!s.waitUntilShownStopped()) {
            state.SkipWithError("the dock did not notice the application end");
            break;
        }
    }
}

void BM_RightClickToMenuMapped(benchmark::State& state) {
    Session* const session = usableSession(state);
    if (session == nullptr) {
        return;
    }
    Session& s = *session;
    for (auto _ : state) {
        s.input().moveTo(s.tile());
        std::this_thread::sleep_for(pointerArrival);
        s.dropEvents();
        const Clock::time_point start = Clock::now();
        // Released at once, as a click: a release over the shown menu would choose an item.
        s.input().button(secondaryButton, true);
        s.input().button(secondaryButton, false);
        const bool shown = s.waitForPopup(start + eventDeadline);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!shown) {
            state.SkipWithError("no menu was mapped");
            break;
        }
        if (!s.closeMenu()) {
            state.SkipWithError("the menu did not close");
            break;
        }
        s.input().moveTo(s.away());
    }
}

double lowest(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

double highest(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

void measuredTwentyTimes(benchmark::internal::Benchmark* benchmark) {
    benchmark->UseManualTime()
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", lowest)
        ->ComputeStatistics("max", highest)
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RightClickToMenuMapped)->Apply(measuredTwentyTimes);
BENCHMARK(BM_ReleaseToLaunchedProcess)->Apply(measuredTwentyTimes);

} // namespace
} // namespace pilvo

// The session lives while the application object does: it runs the program through QProcess.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        pilvo::Session session;
        pilvo::current = &session;
        benchmark::RunSpecifiedBenchmarks();
        pilvo::current = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
