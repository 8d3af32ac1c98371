/*
 * Reads properties and geometry of X11 client windows, and window lists from the root window, over
 * XCB. A read has two phases: request() sends the queries for a window and keeps their cookies,
 * then collect() waits for the replies and fills a snapshot. Both phases test the same field bits,
 * so a cookie is redeemed only if its request was sent. Replies pass through values32() or text(),
 * which turn a missing or wrongly formatted property into an empty result, so a window that
 * vanishes midway leaves defaults instead of an error.
 */
#include "platform/linux/x11_window_snapshot.h"

#include <algorithm>

namespace pilvo {

namespace {

// Counted in 32-bit units, as GetProperty expects, so a reply carries at most 16384 bytes: 4096
// atoms or window ids. Anything longer is cut off there.
constexpr uint32_t propertyLength = 4096;

// Pending replies for one window. Cookies of fields that were not asked for stay zero and stand
// for no request, so they must not be waited on.
struct Cookies {
    xcb_get_window_attributes_cookie_t attributes{};
    xcb_get_geometry_cookie_t geometry{};
    xcb_translate_coordinates_cookie_t position{};
    xcb_get_property_cookie_t pid{}, extents{}, types{}, transient{}, states{}, actions{}, netName{}, name{},
        opacity{};
};

// Only sends the request. The 0 keeps the property on the window, and since any type is accepted,
// the readers check the format themselves.
xcb_get_property_cookie_t property(X11Connection& connection, xcb_window_t window, xcb_atom_t name) {
    return xcb_get_property(connection.raw(), 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, propertyLength);
}

// Blocks until the reply arrives. With no error pointer passed, a failed request, such as one for
// a destroyed window, simply yields null.
X11Reply<xcb_get_property_reply_t> reply(X11Connection& connection, xcb_get_property_cookie_t cookie) {
    return X11Reply<xcb_get_property_reply_t>(xcb_get_property_reply(connection.raw(), cookie, nullptr));
}

// A property that is not set comes back with format 0 and so gives an empty list, the same as a
// failed request.
std::vector<uint32_t> values32(const X11Reply<xcb_get_property_reply_t>& property) {
    if (!property || property->format != 32) {
        return {};
    }
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(property.get()));
    // The value length is in bytes, so it is divided by 4: a 12-byte value gives three elements.
    return {data, data + xcb_get_property_value_length(property.get()) / 4};
}

// An empty string counts as no text, which lets the caller fall back to another property.
std::optional<QString> text(const X11Reply<xcb_get_property_reply_t>& property, bool utf8) {
    if (!property || property->format != 8 || xcb_get_property_value_length(property.get()) == 0) {
        return std::nullopt;
    }
    const auto* data = static_cast<const char*>(xcb_get_property_value(property.get()));
    const int length = xcb_get_property_value_length(property.get());
    return utf8 ? QString::fromUtf8(data, length) : QString::fromLatin1(data, length);
}

Cookies request(X11Connection& connection, xcb_window_t window, unsigned fields) {
    xcb_ewmh_connection_t* ewmh = connection.ewmh();
    Cookies cookies;
    // Sent whatever the fields are, because `exists` and `viewable` are filled in on every read.
    cookies.attributes = xcb_get_window_attributes(connection.raw(), window);
    if (fields & X11WindowSnapshot::owner) {
        cookies.pid = property(connection, window, ewmh->_NET_WM_PID);
    }
    if (fields & X11WindowSnapshot::frame) {
        cookies.geometry = xcb_get_geometry(connection.raw(), window);
        // Geometry gives a position relative to the parent, which is often the window manager's
        // frame, so the window's own origin is translated to root coordinates instead.
        cookies.position = xcb_translate_coordinates(connection.raw(), window, connection.root(), 0, 0);
        cookies.extents = property(connection, window, ewmh->_NET_FRAME_EXTENTS);
    }
    if (fields & X11WindowSnapshot::types) {
        cookies.types = property(connection, window, ewmh->_NET_WM_WINDOW_TYPE);
        cookies.transient = property(connection, window, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    if (fields & X11WindowSnapshot::states) {
        cookies.states = property(connection, window, ewmh->_NET_WM_STATE);
    }
    if (fields & X11WindowSnapshot::actions) {
        cookies.actions = property(connection, window, ewmh->_NET_WM_ALLOWED_ACTIONS);
    }
    if (fields & X11WindowSnapshot::name) {
        cookies.netName = property(connection, window, ewmh->_NET_WM_NAME);
        cookies.name = property(connection, window, XCB_ATOM_WM_NAME);
    }
    if (fields & X11WindowSnapshot::opacity) {
        cookies.opacity = property(connection, window, connection.windowOpacity());
    }
    return cookies;
}

void readFrame(X11Connection& connection, const Cookies& cookies, X11WindowSnapshot& snapshot) {
    const X11Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection.raw(), cookies.geometry, nullptr));
    const X11Reply<xcb_translate_coordinates_reply_t> position(
        xcb_translate_coordinates_reply(connection.raw(), cookies.position, nullptr));
    const std::vector<uint32_t> extents = values32(reply(connection, cookies.extents));
    // Without exactly four values the extents stay zero, and the outer frame is then the client
    // area alone. The property's order is left, right, top, bottom, matching the order of the
    // struct's members.
    if (extents.size() == 4) {
        snapshot.extents = {double(extents[0]), double(extents[1]), double(extents[2]), double(extents[3])};
    }
    if (geometry && position) {
        const X11WindowSnapshot::Extents& e = snapshot.extents;
        // Grows the client area by the decorations. A client at (105, 130) sized 800 by 600 with
        // extents 5, 5, 30, 5 gives a frame at (100, 100) sized 810 by 635.
        snapshot.outerFrame = Rect(position->dst_x - e.left, position->dst_y - e.top,
                                   geometry->width + e.left + e.right, geometry->height + e.top + e.bottom);
    }
}

// `fields` must be the value that was given to request() for these cookies.
void collect(X11Connection& connection, const Cookies& cookies, unsigned fields,
             X11WindowSnapshot& snapshot) {
    const X11Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection.raw(), cookies.attributes, nullptr));
    // The window can still vanish after this request was answered, so other fields may be empty
    // even when `exists` is true.
    snapshot.exists = attributes != nullptr;
    snapshot.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    if (fields & X11WindowSnapshot::owner) {
        if (const auto pid = values32(reply(connection, cookies.pid)); !pid.empty()) {
            snapshot.pid = static_cast<pid_t>(pid.front());
        }
    }
    if (fields & X11WindowSnapshot::frame) {
        readFrame(connection, cookies, snapshot);
    }
    if (fields & X11WindowSnapshot::types) {
        snapshot.windowTypes = values32(reply(connection, cookies.types));
        if (const auto transient = values32(reply(connection, cookies.transient)); !transient.empty()) {
            snapshot.transientFor = transient.front();
        }
    }
    if (fields & X11WindowSnapshot::states) {
        snapshot.netStates = values32(reply(connection, cookies.states));
    }
    if (fields & X11WindowSnapshot::actions) {
        snapshot.allowedActions = values32(reply(connection, cookies.actions));
    }
    if (fields & X11WindowSnapshot::name) {
        const auto netName = text(reply(connection, cookies.netName), true);
        const auto name = text(reply(connection, cookies.name), false);
        // The UTF-8 name wins; the older WM_NAME, decoded as Latin-1, serves when it is missing or
        // empty.
        snapshot.title = netName ? netName : name;
    }
    if (fields & X11WindowSnapshot::opacity) {
        if (const auto opacity = values32(reply(connection, cookies.opacity)); !opacity.empty()) {
            snapshot.opacityValue = opacity.front();
        }
    }
}

bool contains(const std::vector<xcb_atom_t>& atoms, xcb_atom_t atom) {
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

std::vector<xcb_window_t> rootWindows(X11Connection& connection, xcb_atom_t name) {
    return values32(reply(connection, property(connection, connection.root(), name)));
}

} // namespace

bool X11WindowSnapshot::hasState(xcb_atom_t state) const {
    return contains(netStates, state);
}
bool X11WindowSnapshot::allows(xcb_atom_t action) const {
    return contains(allowedActions, action);
}
bool X11WindowSnapshot::hasType(xcb_atom_t type) const {
    return contains(windowTypes, type);
}

// Sends every window's requests before waiting for the first reply, so the waits overlap instead
// of adding up per window. Results keep the order and number of `windows`; a vanished window keeps
// its place with `exists` false.
std::vector<X11WindowSnapshot> X11WindowSnapshot::read(X11Connection& connection,
                                                       const std::vector<xcb_window_t>& windows,
                                                       unsigned fields) {
    std::vector<Cookies> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        cookies.push_back(request(connection, window, fields));
    }
    std::vector<X11WindowSnapshot> snapshots(windows.size());
    for (std::size_t index = 0; index < windows.size(); ++index) {
        snapshots[index].window = windows[index];
        collect(connection, cookies[index], fields, snapshots[index]);
    }
    return snapshots;
}

X11WindowSnapshot X11WindowSnapshot::read(X11Connection& connection, xcb_window_t window, unsigned fields) {
    // One window in means exactly one snapshot out, so front() has an element to return.
    return read(connection, std::vector<xcb_window_t>{window}, fields).front();
}

namespace X11Root {

std::vector<xcb_window_t> clientList(X11Connection& connection) {
    return rootWindows(connection, connection.ewmh()->_NET_CLIENT_LIST);
}

std::vector<xcb_window_t> stackingList(X11Connection& connection) {
    return rootWindows(connection, connection.ewmh()->_NET_CLIENT_LIST_STACKING);
}

xcb_window_t activeWindow(X11Connection& connection) {
    const auto active = rootWindows(connection, connection.ewmh()->_NET_ACTIVE_WINDOW);
    // An unset property and a stored id of 0 both end up as XCB_WINDOW_NONE.
    return active.empty() ? xcb_window_t{XCB_WINDOW_NONE} : active.front();
}

// Takes two round trips, since the second query needs the window id that the first one returns.
bool hasWindowManager(X11Connection& connection) {
    const xcb_window_t window = supportingWindow(connection);
    return window != XCB_WINDOW_NONE && isCheckWindow(connection, window);
}

xcb_window_t supportingWindow(X11Connection& connection) {
    const auto supporting = rootWindows(connection, connection.ewmh()->_NET_SUPPORTING_WM_CHECK);
    return supporting.empty() ? xcb_window_t{XCB_WINDOW_NONE} : supporting.front();
}

bool isCheckWindow(X11Connection& connection, xcb_window_t window) {
    const auto self = values32(
        reply(connection, property(connection, window, connection.ewmh()->_NET_SUPPORTING_WM_CHECK)));
    // If the root names a window that has since been destroyed, its property reads as empty and
    // the answer is false.
    return !self.empty() && self.front() == window;
}

} // namespace X11Root

} // namespace pilvo
