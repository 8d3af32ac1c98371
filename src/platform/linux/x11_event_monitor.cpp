/*
 * Turns X11 events into accessibility notifications for the registry and keeps track of whether a
 * window manager is running. Root events reveal new windows, the active window and the window
 * manager's check window; each tracked window then reports its own moves, state changes and end.
 * `clients_` holds what is needed to tell a real change from a repeat: process, hidden flag,
 * earlier map and last geometry. Handlers wait for replies while reading properties, so more
 * events may be queued meanwhile; readEvents() loops until the queue is empty.
 */
#include "platform/linux/x11_event_monitor.h"

#include "platform/linux/x11_window_snapshot.h"

namespace pilvo {

namespace {

// On a client, structure events report its own configure, map and destroy; on the root,
// substructure events report those of its children and also their creation.
constexpr uint32_t clientEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
constexpr uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;

bool sameSize(const xcb_configure_notify_event_t& a, const xcb_configure_notify_event_t& b) {
    return a.width == b.width && a.height == b.height;
}

bool samePosition(const xcb_configure_notify_event_t& a, const xcb_configure_notify_event_t& b) {
    return a.x == b.x && a.y == b.y;
}

} // namespace

std::unique_ptr<X11EventMonitor>
X11EventMonitor::create(std::shared_ptr<AccessibilityObserverRegistry> registry) {
    auto connection = X11Connection::open();
    if (!connection) {
        return nullptr;
    }
    return std::unique_ptr<X11EventMonitor>(new X11EventMonitor(std::move(connection), std::move(registry)));
}

X11EventMonitor::X11EventMonitor(std::unique_ptr<X11Connection> connection,
                                 std::shared_ptr<AccessibilityObserverRegistry> registry)
    : connection_(std::move(connection)), registry_(std::move(registry)) {
    // Selected before the client list is read, so a window created in between is still reported.
    xcb_change_window_attributes(connection_->raw(), connection_->root(), XCB_CW_EVENT_MASK, &rootEvents);
    for (const xcb_window_t window : X11Root::clientList(*connection_)) {
        // Windows that exist at the start are not announced as new: a later map of one counts as
        // deminiaturizing.
        track(window).mappedBefore = true;
    }
    // Runs after the clients are tracked because it looks in `clients_` to avoid selecting events
    // twice.
    lookForWindowManager();
    xcb_flush(connection_->raw());
    notifier_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_->raw()), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

X11EventMonitor::~X11EventMonitor() = default;

void X11EventMonitor::readEvents() {
    while (const X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_->raw())}) {
        handle(*event);
    }
    xcb_flush(connection_->raw());
}

void X11EventMonitor::handle(const xcb_generic_event_t& event) {
    switch (x11EventType(event)) {
    case XCB_CREATE_NOTIFY: {
        const auto& create = reinterpret_cast<const xcb_create_notify_event_t&>(event);
        // Override-redirect windows, such as menus and tooltips, bypass the window manager and are
        // not tracked.
        if (create.parent == connection_->root() && create.override_redirect == 0) {
            track(create.window);
        }
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (property.window == connection_->root()) {
            rootPropertyChanged(property.atom);
        } else {
            clientPropertyChanged(property.window, property.atom);
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY:
        configured(reinterpret_cast<const xcb_configure_notify_event_t&>(event));
        break;
    case XCB_MAP_NOTIFY:
        mapped(reinterpret_cast<const xcb_map_notify_event_t&>(event).window);
        break;
    case XCB_DESTROY_NOTIFY:
        destroyed(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
        break;
    default:
        break;
    }
}

void X11EventMonitor::rootPropertyChanged(xcb_atom_t atom) {
    if (atom == connection_->ewmh()->_NET_CLIENT_LIST) {
        for (const xcb_window_t window : X11Root::clientList(*connection_)) {
            // Windows already tracked since their creation are announced by their map event or
            // when their process becomes known, not here.
            if (!clients_.contains(window)) {
                track(window);
                deliverToApplication(window, AccessibilityName::windowCreated);
            }
        }
    } else if (atom == connection_->ewmh()->_NET_ACTIVE_WINDOW) {
        // With no active window the lookup in deliverToApplication() finds no client and nothing
        // is sent.
        deliverToApplication(X11Root::activeWindow(*connection_), AccessibilityName::focusedWindowChanged);
    } else if (atom == connection_->ewmh()->_NET_SUPPORTING_WM_CHECK) {
        lookForWindowManager();
    }
}

void X11EventMonitor::clientPropertyChanged(xcb_window_t window, xcb_atom_t atom) {
    const auto found = clients_.find(window);
    if (found == clients_.end()) {
        return;
    }
    Client& client = found->second;
    // A window is often created before its process id is set. Until then its notifications are
    // dropped for want of a process, so its creation is announced once the id arrives.
    if (atom == connection_->ewmh()->_NET_WM_PID && !client.pid) {
        client.pid = X11WindowSnapshot::read(*connection_, window, X11WindowSnapshot::owner).pid;
        deliverToApplication(window, AccessibilityName::windowCreated);
    } else if (atom == connection_->ewmh()->_NET_WM_STATE) {
        const bool hidden = X11WindowSnapshot::read(*connection_, window, X11WindowSnapshot::states)
                                .hasState(connection_->ewmh()->_NET_WM_STATE_HIDDEN);
        // Only the step from hidden to shown is reported here; the flag is updated both ways so
        // that the next step is seen.
        if (client.hidden && !hidden) {
            deliver(window, AccessibilityName::windowDeminiaturized);
        }
        client.hidden = hidden;
    }
}

// Moves of a reparented window reach it as synthetic events in root coordinates, its own
// changes as real ones relative to the frame; each kind is compared with its own last.
void X11EventMonitor::configured(const xcb_configure_notify_event_t& event) {
    const auto found = clients_.find(event.window);
    // The root's selection delivers a second copy of a child's configure event, with `event.event`
    // naming the root. Only the copy addressed to the window itself counts.
    if (found == clients_.end() || event.event != event.window) {
        return;
    }
    Client& client = found->second;
    // The top bit marks an event sent by a client. A framed window may have a real position of (0,
    // 0) and a synthetic one of (100, 50); with a single record, each switch between the kinds
    // would look like a move.
    std::optional<xcb_configure_notify_event_t>& last =
        (event.response_type & 0x80) != 0 ? client.lastSent : client.lastReal;
    // The first event of a kind has nothing to compare with and reports both a move and a resize.
    const bool resized = !last || !sameSize(*last, event);
    const bool moved = !last || !samePosition(*last, event);
    // `last` refers to the stored record, so both comparisons must be made before this overwrites
    // it.
    last = event;
    if (moved) {
        deliver(event.window, AccessibilityName::moved);
    }
    if (resized) {
        deliver(event.window, AccessibilityName::resized);
    }
}

void X11EventMonitor::mapped(xcb_window_t window) {
    const auto found = clients_.find(window);
    if (found == clients_.end()) {
        return;
    }
    if (found->second.mappedBefore) {
        deliver(window, AccessibilityName::windowDeminiaturized);
    } else {
        found->second.mappedBefore = true;
        deliverToApplication(window, AccessibilityName::windowCreated);
    }
}

void X11EventMonitor::destroyed(xcb_window_t window) {
    if (clients_.contains(window)) {
        // Delivered before the erase, because deliver() takes the process id from the entry. A
        // second destroy event for the same window then finds no entry and sends nothing.
        deliver(window, AccessibilityName::elementDestroyed);
        clients_.erase(window);
    }
    if (window == checkWindow_) {
        // The window manager is gone or being replaced; the root property may already name a
        // successor.
        lookForWindowManager();
    }
}

// The check window's destruction is asked for before its own property is read: if it goes away
// after the read, that is reported; if before, the read finds nothing.
void X11EventMonitor::lookForWindowManager() {
    const xcb_window_t window = X11Root::supportingWindow(*connection_);
    // Clients and the previous check window already have this selection.
    if (window != XCB_WINDOW_NONE && window != checkWindow_ && !clients_.contains(window)) {
        xcb_change_window_attributes(connection_->raw(), window, XCB_CW_EVENT_MASK, &clientEvents);
    }
    checkWindow_ = window;
    const bool found = window != XCB_WINDOW_NONE && X11Root::isCheckWindow(*connection_, window);
    // exchange() stores the new value and returns the old one, so the callback runs only when the
    // answer flips, and sees the new value if it reads the flag.
    if (hasWindowManager_.exchange(found) != found && onWindowManagerChange) {
        onWindowManagerChange();
    }
}

X11EventMonitor::Client& X11EventMonitor::track(xcb_window_t window) {
    // Events are selected before the properties are read: a change after the read then arrives as
    // an event instead of being lost.
    xcb_change_window_attributes(connection_->raw(), window, XCB_CW_EVENT_MASK, &clientEvents);
    const auto snapshot =
        X11WindowSnapshot::read(*connection_, window, X11WindowSnapshot::owner | X11WindowSnapshot::states);
    // An entry that already exists is kept, with its map flag and last geometry; only process and
    // hidden flag are refreshed.
    Client& client = clients_[window];
    client.pid = snapshot.pid;
    client.hidden = snapshot.hasState(connection_->ewmh()->_NET_WM_STATE_HIDDEN);
    return client;
}

// Addresses the window's own element. A window that is not tracked or has no known process is
// skipped, since the element needs a process id.
void X11EventMonitor::deliver(xcb_window_t window, const QString& notification) {
    const auto found = clients_.find(window);
    if (found != clients_.end() && found->second.pid) {
        registry_->deliver(AccessibilityElement::window(*found->second.pid, window), notification);
    }
}

// Addresses the element of the owning application, used for new windows and focus changes; the
// same windows are skipped as in deliver().
void X11EventMonitor::deliverToApplication(xcb_window_t window, const QString& notification) {
    const auto found = clients_.find(window);
    if (found != clients_.end() && found->second.pid) {
        registry_->deliver(AccessibilityElement::application(*found->second.pid), notification);
    }
}

} // namespace pilvo
