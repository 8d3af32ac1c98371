/*
 * Receives raw input events on a separate X connection and passes them on as pairs of type and
 * detail. `X11RawInputSource` opens the connection, selects the events and drains them without
 * blocking through `take`. `X11RawInput` puts a source on the Qt event loop: its notifier wakes
 * `readEvents`, which hands each batch to the handler until `take` comes back empty.
 */
#include "platform/linux/x11_raw_input.h"

#include "platform/linux/x11_extension.h"

#include <xcb/xinput.h>

namespace pilvo {

namespace {

// From version 2.1 on, the server sends raw events to every client that selected them, also while
// another client (a window manager's click-to-focus grab, a menu) grabs the pointer.
constexpr std::uint16_t wantedMajorVersion = 2;
constexpr std::uint16_t wantedMinorVersion = 2;

bool offersRawEvents(X11Connection& connection) {
    if (!hasX11Extension(connection, xcb_input_id)) {
        return false;
    }
    const X11Reply<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(
        connection.raw(),
        xcb_input_xi_query_version(connection.raw(), wantedMajorVersion, wantedMinorVersion), nullptr));
    // Only the major number decides, so an answer of 2.0 passes as well as 2.2. No reply counts as
    // no support.
    return version && version->major_version >= wantedMajorVersion;
}

void selectRawEvents(X11Connection& connection, std::uint32_t eventMask) {
    // Header and mask word must be adjacent in memory, as the request reads them as one block; the
    // 1 counts the mask words.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, eventMask};
    xcb_input_xi_select_events(connection.raw(), connection.root(), 1, &selection.head);
    // `take` only polls and sends nothing, so the selection has to be pushed out here.
    xcb_flush(connection.raw());
}

} // namespace

std::unique_ptr<X11RawInputSource> X11RawInputSource::open(std::uint32_t eventMask) {
    auto connection = X11Connection::open();
    if (!connection || !offersRawEvents(*connection)) {
        return nullptr;
    }
    // Kept so that `take` can tell this extension's generic events from those of other extensions.
    const std::uint8_t opcode = xcb_get_extension_data(connection->raw(), &xcb_input_id)->major_opcode;
    selectRawEvents(*connection, eventMask);
    return std::unique_ptr<X11RawInputSource>(new X11RawInputSource(std::move(connection), opcode));
}

X11RawInputSource::X11RawInputSource(std::unique_ptr<X11Connection> connection, std::uint8_t extensionOpcode)
    : connection_(std::move(connection)), extensionOpcode_(extensionOpcode) {}

std::vector<X11RawInputEvent> X11RawInputSource::take() {
    std::vector<X11RawInputEvent> events;
    while (const X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_->raw())}) {
        if (x11EventType(*event) != XCB_GE_GENERIC) {
            // Other events, such as errors or core events, are consumed and dropped; leaving the
            // loop here would strand the events behind them.
            continue;
        }
        const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(*event);
        // The extension alone is checked, not the type: the cast below relies on `eventMask`
        // holding raw event bits only.
        if (generic.extension == extensionOpcode_) {
            // Every raw event starts like a raw button press: the detail sits at the same place.
            const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(*event);
            events.push_back({generic.event_type, raw.detail});
        }
    }
    return events;
}

std::unique_ptr<X11RawInput> X11RawInput::create(std::uint32_t eventMask, Handler handler) {
    auto source = X11RawInputSource::open(eventMask);
    if (!source) {
        return nullptr;
    }
    return std::unique_ptr<X11RawInput>(new X11RawInput(std::move(source), std::move(handler)));
}

// The notifier needs the source's file descriptor, so `source_` has to stay declared before
// `notifier_`. The same order makes the notifier go first on destruction.
X11RawInput::X11RawInput(std::unique_ptr<X11RawInputSource> source, Handler handler)
    : source_(std::move(source)), handler_(std::move(handler)),
      notifier_(std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(source_->connection().raw()),
                                                  QSocketNotifier::Read)) {
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

X11RawInput::~X11RawInput() = default;

void X11RawInput::readEvents() {
    // Events that arrive while the handler runs get a call of their own. `source_` is read again
    // after each call, which is why the handler must not destroy this object.
    for (auto events = source_->take(); !events.empty(); events = source_->take()) {
        handler_(events);
    }
}

} // namespace pilvo
