/*
 * Lists the windows on screen and tells whether the left mouse button is down, both over the
 * pool's current connection. Without a connection the list is `nullopt`, which differs from an
 * empty list where no window qualified, and the button counts as up. The list starts from the
 * window manager's stacking order, reads a snapshot of all those windows in one call and filters
 * them into rows.
 */
#include "platform/linux/x11_window_server.h"

#include "platform/linux/x11_window_snapshot.h"

#include <algorithm>
#include <limits>

namespace pilvo {

namespace {

constexpr int dockLayer = 20;
constexpr int aboveLayer = 3;
constexpr int belowLayer = -1;

// The first match decides: a dock that is also kept above gets 20, not 3. Windows with none of
// these marks get 0.
int layerOf(const X11WindowSnapshot& snapshot, const xcb_ewmh_connection_t& ewmh) {
    if (snapshot.hasType(ewmh._NET_WM_WINDOW_TYPE_DOCK)) {
        return dockLayer;
    }
    if (snapshot.hasState(ewmh._NET_WM_STATE_ABOVE)) {
        return aboveLayer;
    }
    return snapshot.hasState(ewmh._NET_WM_STATE_BELOW) ? belowLayer : 0;
}

} // namespace

std::optional<std::vector<WindowServerRow>> X11WindowServer::onScreenWindows() {
    X11Connection* connection = pool_->current();
    if (connection == nullptr) {
        return std::nullopt;
    }
    std::vector<xcb_window_t> stacking = X11Root::stackingList(*connection);
    // The rows keep the order of this list, so the last window in the stacking order gives the
    // first row.
    std::reverse(stacking.begin(), stacking.end());
    const unsigned fields = X11WindowSnapshot::owner | X11WindowSnapshot::mapping | X11WindowSnapshot::frame |
                            X11WindowSnapshot::types | X11WindowSnapshot::states | X11WindowSnapshot::opacity;
    const xcb_ewmh_connection_t& ewmh = *connection->ewmh();
    std::vector<WindowServerRow> rows;
    for (const X11WindowSnapshot& snapshot : X11WindowSnapshot::read(*connection, stacking, fields)) {
        const bool onScreen =
            snapshot.exists && snapshot.viewable && !snapshot.hasState(ewmh._NET_WM_STATE_HIDDEN);
        // The process id and the frame are dereferenced below, so a window lacking either is
        // skipped, as are desktop windows even when viewable.
        if (!onScreen || !snapshot.pid || !snapshot.outerFrame ||
            snapshot.hasType(ewmh._NET_WM_WINDOW_TYPE_DESKTOP)) {
            continue;
        }
        std::optional<double> alpha;
        if (snapshot.opacityValue) {
            // The full 32-bit range maps to 0 through 1: 0xFFFFFFFF gives 1.0 and 0x7FFFFFFF about
            // 0.5. Without the property, alpha stays unset instead of becoming 1.
            alpha = double(*snapshot.opacityValue) / std::numeric_limits<std::uint32_t>::max();
        }
        rows.push_back(
            {*snapshot.pid, layerOf(snapshot, ewmh), alpha, snapshot.window, *snapshot.outerFrame});
    }
    return rows;
}

bool X11WindowServer::isLeftMouseButtonDown() {
    X11Connection* connection = pool_->current();
    if (connection == nullptr) {
        return false;
    }
    const X11Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(
        connection->raw(), xcb_query_pointer(connection->raw(), connection->root()), nullptr));
    // Button 1 is the logical left button, after any remapping for left-handed use. No reply
    // counts as not pressed.
    return pointer && (pointer->mask & XCB_BUTTON_MASK_1) != 0;
}

} // namespace pilvo
