#pragma once

#include "platform/linux/x11_connection.h"
#include "platform/linux/x11_raw_input.h"
#include "platform/pointer.h"

#include <chrono>
#include <memory>
#include <optional>

namespace pilvo {

/// The pointer read with one X request on a connection of its own, in the toolkit's global
/// coordinates; the toolkit's cursor position when it does not run on X11.
class PointerX11 final : public PointerService {
public:
    /// Made on the thread that reads the pointer (the main thread).
    static std::unique_ptr<PointerX11> create();

    /// Reads the X server through `connection`; without one, asks the toolkit.
    explicit PointerX11(std::unique_ptr<X11Connection> connection);

    /// None when the pointer is on another X screen or the server does not answer.
    std::optional<Point> position() override;

    /// Sends the request; a `position()` within `requestLifetime` takes its reply.
    void requestPosition() override;

    /// From the input extension's raw motion events; false without X11 or the extension.
    bool observeMotion(std::function<void()> moved) override;

    static constexpr std::chrono::milliseconds requestLifetime{50};

private:
    struct Request {
        xcb_query_pointer_cookie_t cookie;
        std::chrono::steady_clock::time_point sent;
    };

    std::unique_ptr<X11Connection> connection_;
    /// A request sent ahead whose reply is not read yet.
    std::optional<Request> request_;
    std::unique_ptr<X11RawInput> motion_;
};

} // namespace pilvo
