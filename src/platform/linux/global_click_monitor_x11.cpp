/*
 * Watches for left and right button presses anywhere on the X display and tells the main thread
 * whether each fell outside the program's own windows. Every observation has a thread that takes
 * raw events, looks up the window under the pointer at once and dispatches the result. The press
 * handler runs only for presses outside, the verdict callback for both outcomes. Destroying the
 * observation wakes the thread through an eventfd and joins it.
 */
#include "platform/linux/global_click_monitor_x11.h"

#include "core/main_thread.h"
#include "platform/linux/file_descriptor.h"
#include "platform/linux/x11_raw_input.h"
#include "platform/linux/x11_toolkit.h"

#include <array>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <xcb/xinput.h>

namespace pilvo {

namespace {

// X numbers the middle button 2 and reports wheel steps as presses of 4 and up, so both are left
// out by comparing with 1 and 3.
constexpr std::uint32_t leftButton = 1;
constexpr std::uint32_t rightButton = 3;

// Compares the process ID the window publishes; a window that publishes none counts as foreign.
bool isOwnWindow(X11Connection& connection, xcb_window_t window) {
    std::uint32_t pid = 0;
    return xcb_ewmh_get_wm_pid_reply(connection.ewmh(), xcb_ewmh_get_wm_pid(connection.ewmh(), window), &pid,
                                     nullptr) != 0 &&
           pid == static_cast<std::uint32_t>(::getpid());
}

// Walks from the root down through the windows under the pointer: a window manager's frame, the
// program's window inside it, and any window inside that.
bool pointerOverOwnWindow(X11Connection& connection) {
    // Each query returns the child of `window` under the pointer, one level deeper every turn.
    // With root, a foreign frame and the program's window inside it, the second turn finds the
    // match. Reaching a window with no child there, or a failed query, means outside.
    xcb_window_t window = connection.root();
    while (true) {
        const X11Reply<xcb_query_pointer_reply_t> pointer(
            xcb_query_pointer_reply(connection.raw(), xcb_query_pointer(connection.raw(), window), nullptr));
        if (!pointer || pointer->same_screen == 0 || pointer->child == XCB_WINDOW_NONE) {
            return false;
        }
        window = pointer->child;
        if (isOwnWindow(connection, window)) {
            return true;
        }
    }
}

bool isClick(const X11RawInputEvent& event) {
    return event.type == XCB_INPUT_RAW_BUTTON_PRESS &&
           (event.detail == leftButton || event.detail == rightButton);
}

// Raw events carry no position, so the pointer is read as soon as a press arrives: on a thread
// of the observation's own, which a busy main thread does not hold up while the pointer moves on.
class GlobalClickObservationX11 final : public GlobalClickObservation {
public:
    GlobalClickObservationX11(std::unique_ptr<X11RawInputSource> source, FileDescriptor wake,
                              std::function<void()> pressed, GlobalClickMonitorX11::Verdicts verdicts)
        : source_(std::move(source)), wake_(std::move(wake)),
          pressed_(std::make_shared<std::function<void()>>(std::move(pressed))),
          verdicts_(std::move(verdicts)), reader_([this] { read(); }) {}

    ~GlobalClickObservationX11() override {
        const std::uint64_t one = 1;
        // Any non-zero count makes the eventfd readable, which ends the endless poll in read;
        // without it the join would wait for the next X event.
        while (::write(wake_.get(), &one, sizeof one) < 0 && errno == EINTR) {
        }
        // Must finish before the members go, since the thread uses `source_` and `wake_`.
        reader_.join();
    }
    GlobalClickObservationX11(const GlobalClickObservationX11&) = delete;
    GlobalClickObservationX11& operator=(const GlobalClickObservationX11&) = delete;

private:
    void read() {
        std::array<pollfd, 2> sources{pollfd{xcb_get_file_descriptor(source_->connection().raw()), POLLIN, 0},
                                      pollfd{wake_.get(), POLLIN, 0}};
        while (xcb_connection_has_error(source_->connection().raw()) == 0) {
            // Taken before polling, because waiting for a pointer reply can move events from the
            // socket into xcb's own queue, where poll would not notice them.
            if (const auto events = source_->take(); !events.empty()) {
                report(events);
                continue;
            }
            if (::poll(sources.data(), sources.size(), -1) < 0 && errno != EINTR) {
                return;
            }
            if (sources[1].revents != 0) {
                return;
            }
        }
    }

    void report(const std::vector<X11RawInputEvent>& events) {
        for (const X11RawInputEvent& event : events) {
            if (!isClick(event)) {
                continue;
            }
            // The handler may end the observation: it runs on the main thread and holds it weakly.
            dispatchToMain([pressed = std::weak_ptr<std::function<void()>>(pressed_), verdicts = verdicts_,
                            outside = !pointerOverOwnWindow(source_->connection())] {
                // Locking keeps the function alive while it runs, even if it destroys the
                // observation. Once the observation is gone the lock yields null and a press still
                // queued does not reach the handler.
                if (const auto handler = pressed.lock(); handler && outside) {
                    (*handler)();
                }
                // Held by copy, so a verdict already queued is delivered even after the
                // observation has ended.
                if (verdicts) {
                    verdicts(outside);
                }
            });
        }
    }

    std::unique_ptr<X11RawInputSource> source_;
    FileDescriptor wake_;
    std::shared_ptr<std::function<void()>> pressed_;
    GlobalClickMonitorX11::Verdicts verdicts_;
    // Declared last: members are built in this order, and the thread starts using the others at
    // once.
    std::thread reader_;
};

} // namespace

std::unique_ptr<GlobalClickMonitorX11> GlobalClickMonitorX11::create() {
    return toolkitUsesX11() ? std::make_unique<GlobalClickMonitorX11>() : nullptr;
}

std::unique_ptr<GlobalClickObservation> GlobalClickMonitorX11::observePresses(std::function<void()> pressed) {
    auto source = X11RawInputSource::open(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS);
    FileDescriptor wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    // Without raw events or a way to wake the thread, none is started, and `pressed` is dropped
    // without being called.
    if (!source || !wake.isValid()) {
        return GlobalClickMonitor::observePresses(nullptr);
    }
    return std::make_unique<GlobalClickObservationX11>(std::move(source), std::move(wake), std::move(pressed),
                                                       verdicts_);
}

} // namespace pilvo
