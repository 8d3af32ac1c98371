#include "platform/linux/global_click_monitor_x11.h"

#include "core/main_thread.h"
#include "platform/linux/x11_raw_input.h"
#include "platform/linux/x11_toolkit.h"

#include <unistd.h>
#include <xcb/xinput.h>

namespace pilvo {

namespace {

constexpr std::uint32_t leftButton = 1;
constexpr std::uint32_t rightButton = 3;

bool isOwnWindow(X11Connection& connection, xcb_window_t window) {
    std::uint32_t pid = 0;
    return xcb_ewmh_get_wm_pid_reply(connection.ewmh(), xcb_ewmh_get_wm_pid(connection.ewmh(), window), &pid,
                                     nullptr) != 0 &&
           pid == static_cast<std::uint32_t>(::getpid());
}

// Walks from the root down through the windows under the pointer: a window manager's frame, the
// program's window inside it, and any window inside that.
bool pointerOverOwnWindow(X11Connection& connection) {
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

class GlobalClickObservationX11 final : public GlobalClickObservation {
public:
    explicit GlobalClickObservationX11(std::function<void()> pressed) {
        input_ = X11RawInput::create(
            XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS,
            [active = active_, pressed = std::move(pressed)](const auto& events, X11Connection& connection) {
                for (const X11RawInputEvent& event : events) {
                    if (*active && isClick(event) && !pointerOverOwnWindow(connection)) {
                        pressed();
                    }
                }
            });
    }

    // The observer is often dropped by its own handler, while the input reads its events: the
    // input ends on a later turn of the event loop and reports nothing more meanwhile.
    ~GlobalClickObservationX11() override {
        *active_ = false;
        dispatchToMain([input = std::shared_ptr<X11RawInput>(std::move(input_))] {});
    }

    bool isValid() const { return input_ != nullptr; }

private:
    std::shared_ptr<bool> active_ = std::make_shared<bool>(true);
    std::unique_ptr<X11RawInput> input_;
};

} // namespace

std::unique_ptr<GlobalClickMonitorX11> GlobalClickMonitorX11::create() {
    return toolkitUsesX11() ? std::make_unique<GlobalClickMonitorX11>() : nullptr;
}

std::unique_ptr<GlobalClickObservation> GlobalClickMonitorX11::observePresses(std::function<void()> pressed) {
    auto observation = std::make_unique<GlobalClickObservationX11>(std::move(pressed));
    if (!observation->isValid()) {
        return GlobalClickMonitor::observePresses(nullptr);
    }
    return observation;
}

} // namespace pilvo
