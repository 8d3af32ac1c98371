/*
 * Reports which process owns the active X11 window and which processes have only hidden windows,
 * and sends activate or iconify requests window by window. Nothing about that state is cached:
 * state() asks the server on each call. Property events on the root and on the listed clients only
 * say that an answer may have changed; readEvents() drains them and runs the change handler, which
 * may call state() again. A wait for a reply can move events from the socket into xcb's queue, so
 * state() and requestForEach() both end by scheduling another readEvents().
 */
#include "platform/linux/x11_application_windows.h"

#include "platform/linux/x11_window_commands.h"
#include "platform/linux/x11_window_snapshot.h"

#include <cstring>

namespace pilvo {

namespace {

constexpr uint32_t watchedEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;

// The 1 passed to xcb_intern_atom means "only if it exists": a name unknown to the server gives
// XCB_ATOM_NONE instead of a new atom. A failed request gives the same value.
xcb_atom_t intern(X11Connection& connection, const char* name) {
    const X11Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection.raw(),
        xcb_intern_atom(connection.raw(), 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace

std::unique_ptr<X11ApplicationWindows> X11ApplicationWindows::create(std::function<void()> changed) {
    auto connection = X11Connection::open();
    if (!connection) {
        return nullptr;
    }
    return std::unique_ptr<X11ApplicationWindows>(
        new X11ApplicationWindows(std::move(connection), std::move(changed)));
}

X11ApplicationWindows::X11ApplicationWindows(std::unique_ptr<X11Connection> connection,
                                             std::function<void()> changed)
    : connection_(std::move(connection)), changed_(std::move(changed)) {
    wmState_ = intern(*connection_, "WM_STATE");
    // Selected before watchClients() reads the client list, so that a list change after the read
    // still produces an event.
    xcb_change_window_attributes(connection_->raw(), connection_->root(), XCB_CW_EVENT_MASK, &watchedEvents);
    watchClients();
    xcb_flush(connection_->raw());
    notifier_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_->raw()), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

// Members go in reverse order of declaration: the notifier, with any readEvents() call still
// queued on it, is gone before the connection closes its descriptor.
X11ApplicationWindows::~X11ApplicationWindows() = default;

X11ApplicationWindows::State X11ApplicationWindows::state() {
    State state;
    const std::vector<xcb_window_t> clients = X11Root::clientList(*connection_);
    const xcb_window_t active = X11Root::activeWindow(*connection_);
    const xcb_atom_t hiddenState = connection_->ewmh()->_NET_WM_STATE_HIDDEN;
    std::set<pid_t> shown;
    for (const X11WindowSnapshot& window : X11WindowSnapshot::read(
             *connection_, clients, X11WindowSnapshot::owner | X11WindowSnapshot::states)) {
        // A window that vanished during the read, or that names no process, cannot be counted for
        // anyone.
        if (!window.exists || !window.pid) {
            continue;
        }
        if (window.window == active) {
            state.active = window.pid;
        }
        if (window.hasState(hiddenState)) {
            state.hidden.insert(*window.pid);
        } else {
            shown.insert(*window.pid);
        }
    }
    // One shown window is enough to make a process not hidden. If process 10 has one hidden and
    // one shown window it is in both sets and is removed here; process 20 with two hidden windows
    // stays.
    std::erase_if(state.hidden, [&shown](pid_t pid) { return shown.contains(pid); });
    readQueuedEventsLater();
    return state;
}

bool X11ApplicationWindows::activate(pid_t pid) {
    return requestForEach(pid, X11WindowCommands::requestActivate);
}

bool X11ApplicationWindows::hide(pid_t pid) {
    return requestForEach(pid, X11WindowCommands::requestIconify);
}

bool X11ApplicationWindows::requestForEach(pid_t pid, void (*request)(X11Connection&, xcb_window_t)) {
    const std::vector<xcb_window_t> windows = windowsOf(pid);
    // Bottom to top, so the topmost window gets the last request and the order within the
    // application is kept.
    for (const xcb_window_t window : windows) {
        request(*connection_, window);
    }
    xcb_flush(connection_->raw());
    readQueuedEventsLater();
    // True says that requests were sent, not that the window manager has followed them.
    return !windows.empty();
}

std::vector<xcb_window_t> X11ApplicationWindows::windowsOf(pid_t pid) {
    std::vector<xcb_window_t> windows;
    const std::vector<xcb_window_t> stacking = X11Root::stackingList(*connection_);
    for (const X11WindowSnapshot& window :
         X11WindowSnapshot::read(*connection_, stacking, X11WindowSnapshot::owner)) {
        if (window.exists && window.pid == pid) {
            windows.push_back(window.window);
        }
    }
    return windows;
}

// Windows report their own state changes; the root reports new windows and the active one.
void X11ApplicationWindows::watchClients() {
    // Built afresh so that windows gone from the list are forgotten; if the server reuses such an
    // id later, the new window is selected again.
    std::set<xcb_window_t> current;
    for (const xcb_window_t window : X11Root::clientList(*connection_)) {
        current.insert(window);
        if (!watched_.contains(window)) {
            xcb_change_window_attributes(connection_->raw(), window, XCB_CW_EVENT_MASK, &watchedEvents);
        }
    }
    watched_ = std::move(current);
}

void X11ApplicationWindows::readEvents() {
    // The change handler asks the server again, and xcb keeps events that arrive meanwhile in its
    // own queue, where the socket notifier would not see them: poll until that queue is empty.
    for (;;) {
        bool changed = false;
        while (const X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_->raw())}) {
            // isChange() stands first because it also starts watching new clients; after `changed
            // ||` it would be skipped once one change was found.
            changed = isChange(*event) || changed;
        }
        // isChange() may have left event selections in the output buffer, and nothing else would
        // send them before the loop goes idle.
        xcb_flush(connection_->raw());
        if (!changed) {
            return;
        }
        if (changed_) {
            changed_();
        }
    }
}

bool X11ApplicationWindows::isChange(const xcb_generic_event_t& event) {
    if (x11EventType(event) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    const xcb_ewmh_connection_t& ewmh = *connection_->ewmh();
    if (property.window == connection_->root() && property.atom == ewmh._NET_CLIENT_LIST) {
        watchClients();
        return true;
    }
    return property.atom == ewmh._NET_ACTIVE_WINDOW || property.atom == ewmh._NET_WM_STATE ||
           property.atom == wmState_;
}

// Requests made outside the event handler wait for replies too; what xcb queued meanwhile is read
// on the next turn of the event loop.
void X11ApplicationWindows::readQueuedEventsLater() {
    // Queued rather than called directly: state() may be running inside the change handler, and a
    // direct call would enter that handler again.
    QMetaObject::invokeMethod(
        notifier_.get(), [this] { readEvents(); }, Qt::QueuedConnection);
}

} // namespace pilvo
