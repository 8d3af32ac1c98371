#pragma once

#include "platform/linux/x11_connection_pool.h"
#include "platform/window_server.h"

#include <memory>

namespace pilvo {

/// The window list from the window manager's stacking order (front to back) and the mouse
/// buttons from the pointer query. Layer 0 holds ordinary windows; docks and windows kept above
/// get higher layers; desktop windows are left out.
class X11WindowServer final : public WindowServer {
public:
    explicit X11WindowServer(std::shared_ptr<X11ConnectionPool> pool) : pool_(std::move(pool)) {}

    std::optional<std::vector<WindowServerRow>> onScreenWindows() override;
    bool isLeftMouseButtonDown() override;

private:
    std::shared_ptr<X11ConnectionPool> pool_;
};

} // namespace pilvo
