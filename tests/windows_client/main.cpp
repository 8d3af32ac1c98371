// A small X client for the window-control tests: one normal window with _NET_WM_PID, driven by
// commands on standard input and reporting what happens to it on standard output, one line each.
//
// Usage: pilvo_windows_client X Y WIDTH HEIGHT [TITLE]
// Without arguments, as a dock starts it from an application bundle, the window opens at a default
// place and the client ignores standard input: it runs until it is signalled.
// Commands: "minimize", "fullscreen", "maximize", "nudge" (move by one pixel, alternately right and left),
// "stubborn" (move back whenever someone else moves the window), "quit". Reports: "window ID", "home X Y"
// (the first position after mapping), "external X Y" (someone else moved the window), "nudged X Y", "mapped",
// "unmapped".

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

namespace {

// Holds two kinds of coordinates in this client: those it asks for in configure requests, and
// those measured against the root window. The two can differ once a window manager puts a frame
// around the window.
struct Position {
    int x = 0;
    int y = 0;
    bool operator==(const Position&) const = default;
};

// Waits for the server's answer, so each call costs a round trip. The 0 argument has the server
// create the atom if nobody has interned the name yet; a failed request yields XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return result;
}

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    // Stdout is normally fully buffered when it is a pipe, so without the flush a waiting reader
    // would not see the report in time.
    std::fflush(stdout);
}

// Owns the X connection and its single window. The constructor creates and maps the window, then
// run() alternates between handling X events and reading commands on one thread, so the position
// fields need no locking.
class Client {
public:
    Client(int x, int y, int width, int height, const std::string& title)
        : connection_(xcb_connect(nullptr, nullptr)), requested_{x, y} {
        if (xcb_connection_has_error(connection_) != 0) {
            std::fputs("pilvo_windows_client: no display\n", stderr);
            std::exit(1);
        }
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        // The values must follow the bit order of the mask passed below: back pixel first, then
        // event mask. Selecting structure events at creation ensures that the map and first
        // configure notifications are not missed.
        const uint32_t values[] = {screen_->white_pixel,
                                   XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen_->root, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), static_cast<uint16_t>(width),
                          static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen_->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        // Set before the window is mapped, so the property is already there when a window manager
        // first looks at the window.
        const uint32_t pid = static_cast<uint32_t>(getpid());
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom(connection_, "_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(title.size()), title.data());
        xcb_size_hints_t hints{};
        // The 1 marks position and size as chosen by the user, which asks the window manager to
        // keep them rather than place the window itself.
        xcb_icccm_size_hints_set_position(&hints, 1, x, y);
        xcb_icccm_size_hints_set_size(&hints, 1, width, height);
        xcb_icccm_set_wm_normal_hints(connection_, window_, &hints);
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
        say("window " + std::to_string(window_));
    }

    ~Client() { xcb_disconnect(connection_); }

    // Returns 0 when a command ends the session, and 1 when the X connection or poll() fails. With
    // commands false, only the X descriptor is watched.
    int run(bool commands) {
        pollfd fds[] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const nfds_t watched = commands ? 2 : 1;
        while (true) {
            // Drain the queue before every poll(). Waiting for a reply in atom() or rootPosition()
            // can pull events off the socket into xcb's own queue, where poll() can't see them.
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                handle(event);
                std::free(event);
            }
            if (xcb_connection_has_error(connection_) != 0) {
                return 1;
            }
            if (poll(fds, watched, -1) < 0) {
                return 1;
            }
            // A hang-up also leads to command(), whose read then meets end of file and ends the
            // loop, so closing the pipe works like "quit".
            if (commands && (fds[1].revents & (POLLIN | POLLHUP)) != 0 && !command()) {
                return 0;
            }
        }
    }

private:
    // Translates the window's own origin into root coordinates. A ConfigureNotify can't be used
    // for this directly, since its coordinates may be relative to a window manager's frame.
    Position rootPosition() {
        xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window_, screen_->root, 0, 0), nullptr);
        const Position position{reply != nullptr ? reply->dst_x : 0, reply != nullptr ? reply->dst_y : 0};
        std::free(reply);
        return position;
    }

    void handle(xcb_generic_event_t* event) {
        // The mask drops the top bit, which marks events sent by another client, so a
        // ConfigureNotify synthesised by the window manager is handled like a real one.
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            say("mapped");
            break;
        case XCB_UNMAP_NOTIFY:
            say("unmapped");
            break;
        case XCB_CONFIGURE_NOTIFY:
            configured();
            break;
        default:
            break;
        }
    }

    // Tells moves by others from the client's own. The first call only records home_; later ones
    // stay silent at home_ or at the place last seen, so repeated notifications give one report.
    void configured() {
        const Position now = rootPosition();
        if (!hasHome_) {
            hasHome_ = true;
            home_ = now;
            say("home " + std::to_string(now.x) + " " + std::to_string(now.y));
            return;
        }
        if (now == home_ || now == last_) {
            // Remembering a return home matters: after going from home to 500 300 and back, a
            // second move to 500 300 differs from last_ and is reported again.
            last_ = now;
            return;
        }
        last_ = now;
        say("external " + std::to_string(now.x) + " " + std::to_string(now.y));
        if (stubborn_) {
            // Asks for requested_, not home_, because a configure request takes the coordinates
            // the client originally used. If the window lands on home_ again, the resulting event
            // is silent.
            moveTo(requested_);
        }
    }

    void moveTo(Position position) {
        // The casts keep negative coordinates intact, as the server reads the low 16 bits as a
        // signed value.
        const uint32_t values[] = {static_cast<uint32_t>(position.x), static_cast<uint32_t>(position.y)};
        xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        xcb_flush(connection_);
    }

    // Iconifying is a request to the window manager, sent to the root window with the substructure
    // masks it listens on. Nothing is reported here; "unmapped" follows only if an unmap event
    // arrives.
    void minimize() {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window_;
        message.type = atom(connection_, "WM_CHANGE_STATE");
        message.data.data32[0] = XCB_ICCCM_WM_STATE_ICONIC;
        xcb_send_event(connection_, 0, screen_->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

    // Asks the window manager to add one or two of the window's states.
    void addStates(const char* first, const char* second = nullptr) {
        constexpr uint32_t addState = 1;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window_;
        message.type = atom(connection_, "_NET_WM_STATE");
        message.data.data32[0] = addState;
        message.data.data32[1] = atom(connection_, first);
        // Zero means no second property. Maximizing passes both directions in one message, so they
        // are requested together.
        message.data.data32[2] = second != nullptr ? atom(connection_, second) : 0;
        xcb_send_event(connection_, 0, screen_->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

    void nudge() {
        const int step = nudgeRight_ ? 1 : -1;
        nudgeRight_ = !nudgeRight_;
        requested_.x += step;
        // Shift home_ along with requested_ so the client's own move isn't reported as external.
        // With requested_ at 100 100 and home_ at 101 120, a right nudge gives 101 100 and 102
        // 120, and the event then matches home_.
        home_.x += step;
        moveTo(requested_);
        say("nudged " + std::to_string(requested_.x) + " " + std::to_string(requested_.y));
    }

    // Returns false to end run(), on "quit" or at end of input. Unknown commands are ignored.
    bool command() {
        char line[256];
        if (std::fgets(line, sizeof line, stdin) == nullptr) {
            return false;
        }
        const std::string text(line, std::strcspn(line, "\n"));
        if (text == "minimize") {
            minimize();
        } else if (text == "fullscreen") {
            addStates("_NET_WM_STATE_FULLSCREEN");
        } else if (text == "maximize") {
            addStates("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
        } else if (text == "nudge") {
            nudge();
        } else if (text == "stubborn") {
            stubborn_ = true;
        } else if (text == "quit") {
            return false;
        }
        return true;
    }

    xcb_connection_t* connection_;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t window_ = 0;
    // The position last asked for, starting with the constructor's arguments and changed only by
    // nudge().
    Position requested_;
    // The root position expected when nobody else has moved the window; not meaningful until
    // hasHome_ is set.
    Position home_;
    bool hasHome_ = false;
    Position last_{-1, -1};
    bool stubborn_ = false;
    bool nudgeRight_ = true;
};

} // namespace

int main(int argc, char** argv) {
    constexpr int launchedX = 300;
    constexpr int launchedY = 150;
    constexpr int launchedWidth = 320;
    constexpr int launchedHeight = 200;
    if (argc == 1) {
        Client client(launchedX, launchedY, launchedWidth, launchedHeight, "Pilvo test window");
        return client.run(false);
    }
    if (argc < 5) {
        std::fputs("usage: pilvo_windows_client [X Y WIDTH HEIGHT [TITLE]]\n", stderr);
        return 2;
    }
    Client client(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                  argc > 5 ? argv[5] : "Pilvo test window");
    return client.run(true);
}
