/*
 * Reads the X screen's monitors over RandR and turns the server's reply into `X11Monitor` values.
 * `readAll` sends the version and monitor requests together, checks both replies and then runs
 * three passes over one list: `parse` takes geometry and outputs, `readNames` resolves the name
 * atoms and `identify` gives out display numbers. The order matters, because names are matched to
 * monitors by index and a display number may be made from the name. `at` is a lookup in a list
 * that was read before.
 */
#include "platform/linux/x11_monitor.h"

#include "platform/linux/display_identity.h"
#include "platform/linux/x11_extension.h"

#include <algorithm>
#include <set>
#include <xcb/randr.h>

namespace pilvo {

namespace {

constexpr std::uint32_t wantedMajor = 1;
constexpr std::uint32_t wantedMinor = 5;

// No reply counts as too old. 1.4 fails, 1.5 passes by its minor number and 2.0 by its major
// number.
bool versionSuffices(const X11Reply<xcb_randr_query_version_reply_t>& version) {
    return version && (version->major_version > wantedMajor ||
                       (version->major_version == wantedMajor && version->minor_version >= wantedMinor));
}

// Adds one atom to `names` for each monitor, so that one index means the same monitor in both
// lists. `readNames` relies on that.
std::vector<X11Monitor> parse(const xcb_randr_get_monitors_reply_t& reply, std::vector<xcb_atom_t>& names) {
    std::vector<X11Monitor> monitors;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(&reply); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& info = *it.data;
        X11Monitor monitor;
        monitor.geometry = Rect(info.x, info.y, info.width, info.height);
        monitor.primary = info.primary != 0;
        const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(it.data);
        // The output ids lie inside the reply's memory; copying them lets the monitor outlive the
        // reply.
        monitor.outputs.assign(outputs, outputs + xcb_randr_monitor_info_outputs_length(it.data));
        monitors.push_back(std::move(monitor));
        names.push_back(info.name);
    }
    return monitors;
}

void readNames(X11Connection& connection, const std::vector<xcb_atom_t>& atoms,
               std::vector<X11Monitor>& monitors) {
    // All requests go out before the first reply is awaited, so the names cost about one round
    // trip instead of one for each monitor.
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    cookies.reserve(atoms.size());
    for (const xcb_atom_t atom : atoms) {
        cookies.push_back(xcb_get_atom_name(connection.raw(), atom));
    }
    for (std::size_t index = 0; index < cookies.size(); ++index) {
        const X11Reply<xcb_get_atom_name_reply_t> name(
            xcb_get_atom_name_reply(connection.raw(), cookies[index], nullptr));
        // A failed request leaves this name empty but keeps the monitor, so the indexes still
        // match.
        if (name) {
            monitors[index].name = QString::fromUtf8(xcb_get_atom_name_name(name.get()),
                                                     xcb_get_atom_name_name_length(name.get()));
        }
    }
}

} // namespace

std::vector<X11Monitor> X11Monitor::readAll(X11Connection& connection) {
    if (!hasX11Extension(connection, xcb_randr_id)) {
        return {};
    }
    // The version request goes first: the server answers monitor requests only to clients that
    // said they know RandR 1.5.
    const auto versionCookie = xcb_randr_query_version(connection.raw(), wantedMajor, wantedMinor);
    const auto monitorsCookie = xcb_randr_get_monitors(connection.raw(), connection.root(), 1);
    const X11Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(connection.raw(), versionCookie, nullptr));
    // Both replies are fetched before either is judged, so that a rejected version leaves no
    // unclaimed reply on the connection.
    const X11Reply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(connection.raw(), monitorsCookie, nullptr));
    if (!versionSuffices(version) || !reply) {
        return {};
    }
    std::vector<xcb_atom_t> names;
    std::vector<X11Monitor> monitors = parse(*reply, names);
    readNames(connection, names, monitors);
    identify(monitors);
    return monitors;
}

void X11Monitor::identify(std::vector<X11Monitor>& monitors) {
    std::set<std::uint32_t> taken;
    for (X11Monitor& monitor : monitors) {
        // If two monitors both start with output 66, the first gets 66 and the second a number
        // made from its name.
        const bool outputFree = !monitor.outputs.empty() && !taken.contains(monitor.outputs.front());
        monitor.displayID = outputFree ? monitor.outputs.front() : DisplayIdentity::fromName(monitor.name);
        monitor.displayUUID = DisplayIdentity::uuid(monitor.displayID, monitor.name);
        // Numbers made from names are recorded too, so a later monitor whose output id equals one
        // of them also falls back to its name.
        taken.insert(monitor.displayID);
    }
}

// Where areas overlap, the earlier monitor wins. The result points into `monitors` and is valid
// only as long as that vector stays unchanged.
const X11Monitor* X11Monitor::at(const std::vector<X11Monitor>& monitors, Point point) {
    const auto found = std::find_if(monitors.begin(), monitors.end(), [point](const X11Monitor& monitor) {
        return monitor.geometry.contains(point);
    });
    return found == monitors.end() ? nullptr : &*found;
}

} // namespace pilvo
