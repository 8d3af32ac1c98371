/*
 * Subscribes to raw pointer motion on a separate X connection and turns each batch of events into
 * a single callback. `create` does the steps that can fail and gives null when one does, so the
 * constructor only ever receives a connection that is already subscribed. From then on the socket
 * notifier wakes `readEvents`, which empties the connection's queue.
 */
#include "platform/linux/x11_pointer_motion.h"

#include "platform/linux/x11_extension.h"

#include <xcb/xinput.h>

namespace pilvo {

namespace {

constexpr std::uint16_t wantedMajorVersion = 2;
constexpr std::uint16_t wantedMinorVersion = 0;

// The version request also announces which version this client speaks, so it has to come before
// `selectRawMotion`. No reply counts as no support.
bool offersRawEvents(X11Connection& connection) {
    if (!hasX11Extension(connection, xcb_input_id)) {
        return false;
    }
    const X11Reply<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(
        connection.raw(),
        xcb_input_xi_query_version(connection.raw(), wantedMajorVersion, wantedMinorVersion), nullptr));
    return version && version->major_version >= wantedMajorVersion;
}

void selectRawMotion(X11Connection& connection) {
    // The request expects the mask words right behind the header, which this struct provides; the
    // 1 is the number of 32-bit mask words.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
    xcb_input_xi_select_events(connection.raw(), connection.root(), 1, &selection.head);
    // Only reads follow on this connection, so an unflushed selection could stay in the output
    // buffer and no event would come.
    xcb_flush(connection.raw());
}

} // namespace

std::unique_ptr<X11PointerMotion> X11PointerMotion::create(std::function<void()> moved) {
    auto connection = X11Connection::open();
    if (!connection || !offersRawEvents(*connection)) {
        return nullptr;
    }
    // The server assigns this number at run time, and generic events carry it to name their
    // extension. `offersRawEvents` has already found the extension present.
    const std::uint8_t opcode = xcb_get_extension_data(connection->raw(), &xcb_input_id)->major_opcode;
    selectRawMotion(*connection);
    return std::unique_ptr<X11PointerMotion>(
        new X11PointerMotion(std::move(connection), opcode, std::move(moved)));
}

X11PointerMotion::X11PointerMotion(std::unique_ptr<X11Connection> connection, std::uint8_t extensionOpcode,
                                   std::function<void()> moved)
    : connection_(std::move(connection)), extensionOpcode_(extensionOpcode), moved_(std::move(moved)),
      notifier_(std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_->raw()),
                                                  QSocketNotifier::Read)) {
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

// Members are destroyed in reverse order of declaration, so the notifier goes before the
// connection whose socket it watches.
X11PointerMotion::~X11PointerMotion() = default;

// A burst of motion makes one call.
void X11PointerMotion::readEvents() {
    bool moved = false;
    // Read until empty: one read of the socket can queue several events, and the notifier does not
    // fire for those already queued.
    while (const X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_->raw())}) {
        if (x11EventType(*event) == XCB_GE_GENERIC) {
            const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(*event);
            moved = moved ||
                    (generic.extension == extensionOpcode_ && generic.event_type == XCB_INPUT_RAW_MOTION);
        }
    }
    if (moved) {
        moved_();
    }
}

} // namespace pilvo
