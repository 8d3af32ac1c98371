#pragma once

#include "platform/linux/x11_connection.h"

#include <QSocketNotifier>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pilvo {

/// One raw input event: its type (`XCB_INPUT_RAW_MOTION`, `XCB_INPUT_RAW_BUTTON_PRESS`, ...) and
/// its detail (the button number for button events).
struct X11RawInputEvent {
    std::uint16_t type = 0;
    std::uint32_t detail = 0;
};

/// A connection of its own that receives the input extension's raw events of every input device
/// on the root window, whatever window they go to and whatever client grabs the pointer. Raw
/// events carry no position and no window. Used by one thread.
class X11RawInputSource {
public:
    /// Receives the raw events that `eventMask` selects (`XCB_INPUT_XI_EVENT_MASK_RAW_*` bits). Null
    /// when the display cannot be reached or lacks version 2 of the input extension.
    static std::unique_ptr<X11RawInputSource> open(std::uint32_t eventMask);

    X11Connection& connection() { return *connection_; }

    /// The raw events received so far, in their order, without waiting for more. Requests made on
    /// the connection meanwhile may have queued events that no more data on its socket announces:
    /// readers call this until it gives none before they wait for the socket again.
    std::vector<X11RawInputEvent> take();

private:
    X11RawInputSource(std::unique_ptr<X11Connection> connection, std::uint8_t extensionOpcode);

    std::unique_ptr<X11Connection> connection_;
    std::uint8_t extensionOpcode_;
};

/// Raw events read on the main thread, where it calls back.
class X11RawInput {
public:
    /// Called once per burst of events that arrived together, in their order; never empty. It
    /// must not destroy the input.
    using Handler = std::function<void(const std::vector<X11RawInputEvent>& events)>;

    /// As `X11RawInputSource::open`.
    static std::unique_ptr<X11RawInput> create(std::uint32_t eventMask, Handler handler);
    ~X11RawInput();
    X11RawInput(const X11RawInput&) = delete;
    X11RawInput& operator=(const X11RawInput&) = delete;

private:
    X11RawInput(std::unique_ptr<X11RawInputSource> source, Handler handler);

    void readEvents();

    std::unique_ptr<X11RawInputSource> source_;
    Handler handler_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace pilvo
