// A drag source of its own for the end-to-end tests: drops local files on the window at a point of
// the screen through the XDND protocol, as a file manager would, without moving the pointer.
// Usage: pilvo_test_drag_source X Y [--move] FILE... (X and Y in root pixels). Prints "accepted" or
// "refused" and exits with 0 or 1; 2 for a usage or protocol failure.
#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QUrl>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace {

// Plays the source side of one XDND drop from start to end. main turns the file names into a URI
// list, connects to the display and lets Source find the window under the point. It then takes the
// XdndSelection, sends enter and position, waits for the status, and sends either leave, or drop
// followed by a wait for the finish. The target fetches the list through selection requests, which
// are answered only inside waitFor, so the waits also carry the data transfer.
constexpr uint32_t xdndVersion = 5;
constexpr auto replyTimeout = std::chrono::seconds(20);

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
// Closing the connection also destroys the source window and gives up the selection, so neither
// needs releasing by hand. Source holds only a raw pointer, so the owner must outlive it.
struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

class Source {
public:
    explicit Source(xcb_connection_t* connection) : connection_(connection) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
        // The window is never mapped. It serves as the selection owner and as the sender named in
        // the first data word of the messages to the target.
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen_->root, -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
    }

    xcb_atom_t atom(const char* name) {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    /// The deepest window at the root point that announces XDND.
    std::optional<xcb_window_t> targetAt(int16_t x, int16_t y) {
        const xcb_atom_t aware = atom("XdndAware");
        xcb_window_t current = screen_->root;
        std::optional<xcb_window_t> found;
        // Each step asks which child of current holds the point. The translation starts from the
        // root every time, so x and y are never converted. A deeper aware window replaces a
        // shallower one; an aware frame around a plain child remains the result.
        while (current != XCB_WINDOW_NONE) {
            if (current != screen_->root && hasProperty(current, aware)) {
                found = current;
            }
            const Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
                connection_, xcb_translate_coordinates(connection_, screen_->root, current, x, y), nullptr));
            if (!reply || reply->child == XCB_WINDOW_NONE) {
                break;
            }
            current = reply->child;
        }
        return found;
    }

    void send(xcb_window_t target, xcb_atom_t type, std::array<uint32_t, 5> data) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = target;
        event.type = type;
        std::memcpy(event.data.data32, data.data(), sizeof(event.data.data32));
        xcb_send_event(connection_, 0, target, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
    }

    /// Runs until a client message of `type` arrives, answering requests for the dragged data.
    std::optional<xcb_client_message_event_t> waitFor(xcb_atom_t type, const QByteArray& data) {
        const auto deadline = std::chrono::steady_clock::now() + replyTimeout;
        while (std::chrono::steady_clock::now() < deadline) {
            // Polling does not block, so the deadline is still checked when the target stays
            // silent. An empty queue costs a pause of 5 ms, unless the connection has broken and
            // no event can come.
            std::unique_ptr<xcb_generic_event_t, FreeDeleter> event(xcb_poll_for_event(connection_));
            if (!event) {
                if (xcb_connection_has_error(connection_) != 0) {
                    return std::nullopt;
                }
                struct timespec pause {
                    0, 5'000'000
                };
                nanosleep(&pause, nullptr);
                continue;
            }
            // The top bit marks events that another client sent with SendEvent, as the target's
            // messages are. It has to go before the comparison with plain event codes.
            const uint8_t kind = event->response_type & 0x7f;
            if (kind == XCB_SELECTION_REQUEST) {
                answer(*reinterpret_cast<xcb_selection_request_event_t*>(event.get()), data);
            } else if (kind == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event.get());
                if (message->type == type) {
                    return *message;
                }
            }
        }
        return std::nullopt;
    }

    xcb_window_t window() const { return window_; }
    xcb_connection_t* connection() const { return connection_; }

private:
    bool hasProperty(xcb_window_t window, xcb_atom_t property) {
        // Only presence counts: one 32-bit unit is requested and its value ignored. A missing
        // property gives a successful reply whose type is none.
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, property, XCB_ATOM_ANY, 0, 1), nullptr));
        return reply && reply->type != XCB_ATOM_NONE;
    }

    void answer(const xcb_selection_request_event_t& request, const QByteArray& data) {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        // A property of none tells the requestor that the conversion was refused. It stays so for
        // targets other than text/uri-list.
        notify.property = XCB_ATOM_NONE;
        if (request.target == atom("text/uri-list")) {
            // The bytes must be on the requestor's window before the notify goes out, since the
            // requestor reads them on receiving it.
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                request.target, 8, static_cast<uint32_t>(data.size()), data.constData());
            notify.property = request.property;
        }
        xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t window_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s X Y [--move] FILE...\n", argv[0]);
        return 2;
    }
    const auto x = static_cast<int16_t>(std::atoi(argv[1]));
    const auto y = static_cast<int16_t>(std::atoi(argv[2]));
    int first = 3;
    const bool move = std::strcmp(argv[3], "--move") == 0;
    first += move ? 1 : 0;
    QByteArray uris;
    for (int i = first; i < argc; ++i) {
        uris +=
            QUrl::fromLocalFile(QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath()).toEncoded();
        uris += "\r\n";
    }

    const std::unique_ptr<xcb_connection_t, Disconnect> owned(xcb_connect(nullptr, nullptr));
    xcb_connection_t* connection = owned.get();
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    Source source(connection);
    const std::optional<xcb_window_t> target = source.targetAt(x, y);
    if (!target) {
        std::fprintf(stderr, "no XDND window at %d,%d\n", x, y);
        return 2;
    }
    const xcb_atom_t selection = source.atom("XdndSelection");
    // Ownership comes before the first message, because the target may request the data as soon as
    // it knows of the drag.
    xcb_set_selection_owner(connection, source.window(), selection, XCB_CURRENT_TIME);
    const uint32_t action = source.atom(move ? "XdndActionMove" : "XdndActionCopy");
    // The version sits in the top byte of the second word, here 0x05000000. Bit 0 stays clear,
    // which says that the three words after it hold all the types.
    source.send(
        *target, source.atom("XdndEnter"),
        {source.window(), xdndVersion << 24, source.atom("text/uri-list"), XCB_ATOM_NONE, XCB_ATOM_NONE});
    // x goes to the high 16 bits and y to the low ones: 300,200 gives 0x012C00C8. The cast to
    // uint16_t keeps a negative y from spreading its sign bits over x.
    source.send(*target, source.atom("XdndPosition"),
                {source.window(), 0, (static_cast<uint32_t>(x) << 16) | static_cast<uint16_t>(y),
                 XCB_CURRENT_TIME, action});
    const auto status = source.waitFor(source.atom("XdndStatus"), uris);
    if (!status) {
        std::fprintf(stderr, "no status from the target\n");
        return 2;
    }
    // Bit 0 of the status says whether the target would take a drop here. On a refusal the leave
    // message ends the drag.
    if ((status->data.data32[1] & 1U) == 0) {
        source.send(*target, source.atom("XdndLeave"), {source.window(), 0, 0, 0, 0});
        std::puts("refused");
        return 1;
    }
    source.send(*target, source.atom("XdndDrop"), {source.window(), 0, XCB_CURRENT_TIME, 0, 0});
    // A drop can still fail after a favourable status, so the final result comes from bit 0 of
    // this second answer.
    const auto finished = source.waitFor(source.atom("XdndFinished"), uris);
    if (!finished) {
        std::fprintf(stderr, "the target never finished\n");
        return 2;
    }
    const bool accepted = (finished->data.data32[1] & 1U) != 0;
    std::puts(accepted ? "accepted" : "refused");
    return accepted ? 0 : 1;
}
