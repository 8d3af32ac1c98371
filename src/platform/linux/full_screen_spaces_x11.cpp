/*
 * Works out which monitors show a full-screen window and keeps the answer until an X event marks
 * it stale. The `queries_` connection makes the requests that wait for replies, while `events_`
 * only selects events and is drained by readEvents when its socket becomes readable. readEvents
 * reads no window state itself: it sets `stale_`, and the next fullScreenDisplays call runs
 * readDisplays. Without connections the stored set stays empty.
 */
#include "platform/linux/full_screen_spaces_x11.h"

#include "platform/linux/x11_desktops.h"
#include "platform/linux/x11_extension.h"
#include "platform/linux/x11_monitor.h"
#include "platform/linux/x11_toolkit.h"
#include "platform/linux/x11_window_snapshot.h"

#include <optional>
#include <xcb/randr.h>

namespace pilvo {

namespace {

constexpr uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
// Structure events tell of mapping, moving and resizing; property events tell of a changed state
// or desktop.
constexpr uint32_t clientEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
constexpr uint16_t monitorEvents = XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE;

// An unknown desktop on either side counts as a match. With both known, a window on desktop 2
// while 0 is current does not match, unless it is sticky.
bool onDesktop(const X11WindowSnapshot& window, std::optional<std::uint32_t> windowDesktop,
               std::optional<std::uint32_t> current, const xcb_ewmh_connection_t& ewmh) {
    // A window manager that publishes no desktops shows every window on the one it has.
    return window.hasState(ewmh._NET_WM_STATE_STICKY) || !windowDesktop || !current ||
           *windowDesktop == X11Desktops::all || *windowDesktop == *current;
}

bool showsFullScreen(const X11WindowSnapshot& window, std::optional<std::uint32_t> windowDesktop,
                     std::optional<std::uint32_t> current, const xcb_ewmh_connection_t& ewmh) {
    // readDisplays dereferences `outerFrame` for the windows accepted here, so this test for its
    // presence must stay.
    return window.viewable && window.outerFrame && window.hasState(ewmh._NET_WM_STATE_FULLSCREEN) &&
           !window.hasState(ewmh._NET_WM_STATE_HIDDEN) && onDesktop(window, windowDesktop, current, ewmh);
}

// Collects the replies in the order of the requests. A window that gives no desktop still gets an
// empty slot, so that index i keeps meaning window i.
std::vector<std::optional<std::uint32_t>> desktopsOf(X11Connection& connection,
                                                     const std::vector<xcb_get_property_cookie_t>& cookies) {
    std::vector<std::optional<std::uint32_t>> desktops;
    desktops.reserve(cookies.size());
    for (const xcb_get_property_cookie_t cookie : cookies) {
        std::uint32_t desktop = 0;
        const bool known = xcb_ewmh_get_wm_desktop_reply(connection.ewmh(), cookie, &desktop, nullptr) != 0;
        desktops.push_back(known ? std::optional(desktop) : std::nullopt);
    }
    return desktops;
}

} // namespace

std::unique_ptr<FullScreenSpacesX11> FullScreenSpacesX11::create() {
    if (!toolkitUsesX11()) {
        return std::unique_ptr<FullScreenSpacesX11>(new FullScreenSpacesX11(nullptr, nullptr));
    }
    return connect();
}

std::unique_ptr<FullScreenSpacesX11> FullScreenSpacesX11::connect() {
    auto queries = X11Connection::open();
    auto events = queries ? X11Connection::open() : nullptr;
    // One connection is of no use without the other. Dropping both lets fullScreenDisplays test
    // `queries_` alone.
    if (!events) {
        queries.reset();
    }
    return std::unique_ptr<FullScreenSpacesX11>(
        new FullScreenSpacesX11(std::move(queries), std::move(events)));
}

FullScreenSpacesX11::FullScreenSpacesX11(std::unique_ptr<X11Connection> queries,
                                         std::unique_ptr<X11Connection> events)
    : queries_(std::move(queries)), events_(std::move(events)) {
    if (!events_) {
        return;
    }
    watchRoot();
    watchClients();
    notifier_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(events_->raw()), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

FullScreenSpacesX11::~FullScreenSpacesX11() = default;

QSet<QString> FullScreenSpacesX11::fullScreenDisplays() {
    // A change made during the read still arrives on `events_` and sets the flag again, so the
    // call after that picks it up.
    if (queries_ && stale_) {
        stale_ = false;
        displays_ = readDisplays();
    }
    return displays_;
}

// Sends nothing by itself: these requests may wait in the buffer until the flush in watchClients,
// which the constructor calls next.
void FullScreenSpacesX11::watchRoot() {
    xcb_change_window_attributes(events_->raw(), events_->root(), XCB_CW_EVENT_MASK, &rootEvents);
    // xcb shuts down a connection that is asked for an extension the server lacks, hence the check
    // first.
    if (hasX11Extension(*events_, xcb_randr_id)) {
        xcb_randr_select_input(events_->raw(), events_->root(), monitorEvents);
    }
}

// Windows that went away meanwhile only earn an error event, which is read and dropped.
void FullScreenSpacesX11::watchClients() {
    // The list is read through `queries_` because that waits for a reply, but the events are
    // selected on `events_`, since the server keeps an event mask for each client connection.
    // Selecting the same mask again on a window already watched changes nothing, so the whole list
    // can be gone through each time.
    for (const xcb_window_t window : X11Root::clientList(*queries_)) {
        xcb_change_window_attributes(events_->raw(), window, XCB_CW_EVENT_MASK, &clientEvents);
    }
    xcb_flush(events_->raw());
}

// Every event tells of a change that may matter: the next answer is read afresh.
void FullScreenSpacesX11::readEvents() {
    bool clientsChanged = false;
    bool desktopChanged = false;
    // Drains the queue completely: xcb may take several events off the socket at once, and those
    // left in its queue would not wake the notifier again.
    while (const X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(events_->raw())}) {
        stale_ = true;
        if (x11EventType(*event) != XCB_PROPERTY_NOTIFY) {
            continue;
        }
        const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(*event);
        const bool onRoot = property.window == events_->root();
        clientsChanged = clientsChanged || (onRoot && property.atom == events_->ewmh()->_NET_CLIENT_LIST);
        desktopChanged = desktopChanged || (onRoot && property.atom == events_->ewmh()->_NET_CURRENT_DESKTOP);
    }
    // A lost server leaves the socket readable for good.
    if (xcb_connection_has_error(events_->raw()) != 0) {
        notifier_->setEnabled(false);
    }
    // Done after the loop, so that several list changes in one batch cost one pass. New windows
    // report nothing of their own until they are selected here.
    if (clientsChanged) {
        watchClients();
    }
    // `stale_` is already set by now, so an observer that asks for the displays gets a fresh
    // answer.
    if (desktopChanged) {
        center_.post(activeSpaceChanged);
    }
}

QSet<QString> FullScreenSpacesX11::readDisplays() {
    X11Connection& connection = *queries_;
    const std::vector<X11Monitor> monitors = X11Monitor::readAll(connection);
    const std::optional<std::uint32_t> current = X11Desktops::current(connection);
    const std::vector<xcb_window_t> windows = X11Root::clientList(connection);
    std::vector<xcb_get_property_cookie_t> desktopCookies;
    desktopCookies.reserve(windows.size());
    // All desktop requests go out before any reply is awaited, which saves a round trip for each
    // window.
    for (const xcb_window_t window : windows) {
        desktopCookies.push_back(xcb_ewmh_get_wm_desktop(connection.ewmh(), window));
    }
    const auto snapshots =
        X11WindowSnapshot::read(connection, windows, X11WindowSnapshot::frame | X11WindowSnapshot::states);
    const auto desktops = desktopsOf(connection, desktopCookies);
    QSet<QString> displays;
    // Pairs the lists by index, which holds only while the snapshots come back one for each window
    // and in the same order.
    for (std::size_t index = 0; index < snapshots.size(); ++index) {
        const X11WindowSnapshot& window = snapshots[index];
        if (!showsFullScreen(window, desktops[index], current, *connection.ewmh())) {
            continue;
        }
        // The centre settles which monitor counts when a frame touches two: a frame from x 1920 to
        // 3840 has its centre at 2880. Several windows on one monitor add a single entry.
        const Point centre{window.outerFrame->midX(), window.outerFrame->midY()};
        if (const X11Monitor* monitor = X11Monitor::at(monitors, centre)) {
            displays.insert(monitor->displayUUID);
        }
    }
    return displays;
}

} // namespace pilvo
