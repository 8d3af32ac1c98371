#pragma once

#include "platform/linux/x11_connection.h"
#include "platform/linux/x11_raw_input.h"
#include "platform/pointer.h"

#include <memory>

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

    /// From the input extension's raw motion events; false without X11 or the extension.
    bool observeMotion(std::function<void()> moved) override;

private:
    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<X11RawInput> motion_;
};

} // namespace pilvo
