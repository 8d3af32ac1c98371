/*
 * Turns Control+Alt+D into a callback by grabbing the key on the X root window. The service opens
 * a connection for each registration, and the registration finds the keycode, grabs it once per
 * state of the lock keys and then listens to the connection's socket through a Qt notifier.
 * Failures leave as HotKeyError: the install stage when there is no connection, the register stage
 * when the key is missing or a grab is refused. Destroying the registration ends the listening
 * first and then gives the grabs back.
 */
#include "platform/linux/hot_key_service_x11.h"

#include "core/logger.h"
#include "platform/linux/x11_toolkit.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <array>
#include <vector>
#include <xcb/xcb_keysyms.h>

namespace pilvo {

namespace {

// The keysym of the unshifted letter. Grabs take keycodes, so it is looked up in the keyboard
// mapping first.
constexpr xcb_keysym_t keysymD = 0x0064;
constexpr xcb_keysym_t keysymNumLock = 0xff7f;
// Mod1 is taken to be Alt here, the usual X mapping; unlike Num Lock's bit it is not looked up.
constexpr std::uint16_t chordModifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
constexpr std::uint8_t badAccess = 10;
// The rows of the modifier mapping, in the order of their mask bits: Shift, Lock, Control, Mod1 to
// Mod5.
constexpr int modifierCount = 8;

const Logger& log() {
    static const Logger logger(programSubsystem, QStringLiteral("HotKey"));
    return logger;
}

struct KeySymbols {
    explicit KeySymbols(xcb_connection_t* connection) : symbols(xcb_key_symbols_alloc(connection)) {}
    ~KeySymbols() { xcb_key_symbols_free(symbols); }
    KeySymbols(const KeySymbols&) = delete;
    KeySymbols& operator=(const KeySymbols&) = delete;

    // Gives every keycode that carries the keysym, as several keys may. The library's list ends
    // with XCB_NO_SYMBOL; a missing table or an unmapped keysym gives an empty vector.
    std::vector<xcb_keycode_t> keycodes(xcb_keysym_t keysym) const {
        std::vector<xcb_keycode_t> result;
        X11Reply<xcb_keycode_t> codes(symbols != nullptr ? xcb_key_symbols_get_keycode(symbols, keysym)
                                                         : nullptr);
        for (const xcb_keycode_t* code = codes.get(); code != nullptr && *code != XCB_NO_SYMBOL; ++code) {
            result.push_back(*code);
        }
        return result;
    }

    xcb_key_symbols_t* symbols;
};

// The modifier bit the server gives Num Lock; 0 when no key has it.
std::uint16_t numLockMask(X11Connection& connection, const KeySymbols& symbols) {
    const std::vector<xcb_keycode_t> numLock = symbols.keycodes(keysymNumLock);
    X11Reply<xcb_get_modifier_mapping_reply_t> mapping(xcb_get_modifier_mapping_reply(
        connection.raw(), xcb_get_modifier_mapping(connection.raw()), nullptr));
    if (!mapping || numLock.empty()) {
        return 0;
    }
    // The mapping is one flat array with keycodes_per_modifier slots for each modifier. With 4
    // slots each, a Num Lock code at index 17 is modifier 4, slot 1, which gives 1 << 4 = 0x10,
    // the Mod2 bit.
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < modifierCount; ++modifier) {
        for (int k = 0; k < perModifier; ++k) {
            const xcb_keycode_t code = codes[modifier * perModifier + k];
            // Slots without a key hold 0, which must not count as a match.
            if (code != 0 && std::find(numLock.begin(), numLock.end(), code) != numLock.end()) {
                return static_cast<std::uint16_t>(1u << modifier);
            }
        }
    }
    return 0;
}

// One live grab of the chord. It owns its connection, so the events read there belong to this
// registration alone.
class RegistrationX11 final : public HotKeyRegistration {
public:
    RegistrationX11(std::unique_ptr<X11Connection> connection, std::function<void()> pressed)
        : connection_(std::move(connection)), pressed_(std::move(pressed)) {}

    ~RegistrationX11() override {
        // Goes first so that no socket event or queued first read can call readEvents while the
        // grabs are being undone. The timer in grab() has the notifier as its context and is
        // cancelled with it.
        notifier_.reset();
        for (const std::uint16_t modifiers : grabbed_) {
            xcb_ungrab_key(connection_->raw(), keycode_, connection_->root(), modifiers);
        }
        // Ungrab requests only sit in xcb's output buffer until they are flushed.
        xcb_flush(connection_->raw());
    }

    RegistrationX11(const RegistrationX11&) = delete;
    RegistrationX11& operator=(const RegistrationX11&) = delete;

    // Throws HotKeyError; what was grabbed is given back by the destructor.
    void grab() {
        const KeySymbols symbols(connection_->raw());
        const std::vector<xcb_keycode_t> codes = symbols.keycodes(keysymD);
        if (codes.empty()) {
            throw HotKeyError(HotKeyError::registerStage, HotKeyError::unavailableStatus);
        }
        // If several keys give the letter, only the first is grabbed, and readEvents compares
        // against that same code.
        keycode_ = codes.front();
        const std::uint16_t numLock = numLockMask(*connection_, symbols);
        // A grab matches the exact modifier state, so each lock combination needs its own. With
        // Num Lock on 0x10 and Control+Mod1 as 0x0C, the masks grabbed are 0x0C, 0x0E, 0x1C and
        // 0x1E.
        const std::array<std::uint16_t, 4> variants{0, XCB_MOD_MASK_LOCK, numLock,
                                                    static_cast<std::uint16_t>(numLock | XCB_MOD_MASK_LOCK)};
        for (const std::uint16_t lock : variants) {
            const auto modifiers = static_cast<std::uint16_t>(chordModifiers | lock);
            // Without a Num Lock bit the last two variants repeat the first two (0x0C, 0x0E) and
            // are skipped.
            if (std::find(grabbed_.begin(), grabbed_.end(), modifiers) != grabbed_.end()) {
                continue;
            }
            // The checked request waits for the server's answer, so a refused grab shows up here
            // and not later among the events.
            X11Reply<xcb_generic_error_t> error(
                xcb_request_check(connection_->raw(),
                                  xcb_grab_key_checked(connection_->raw(), 1, connection_->root(), modifiers,
                                                       keycode_, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
            if (error) {
                fail(error->error_code);
            }
            grabbed_.push_back(modifiers);
        }
        notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_->raw()),
                                                      QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         [this] { readEvents(); });
        // Events read while waiting for the replies are already queued; the socket will not tell.
        QTimer::singleShot(0, notifier_.get(), [this] { readEvents(); });
    }

private:
    [[noreturn]] static void fail(std::uint8_t errorCode) {
        if (errorCode == badAccess) {
            log().error(QStringLiteral("Control+Alt+D is grabbed by another X client; the dock's keyboard "
                                       "shortcut stays off until that client lets it go."));
            throw HotKeyError(HotKeyError::registerStage, HotKeyError::alreadyTakenStatus);
        }
        log().error(QStringLiteral("Grabbing Control+Alt+D failed with X error %1.").arg(errorCode));
        // Other X errors become a negative status: error code 8 is thrown as -8.
        throw HotKeyError(HotKeyError::registerStage, -static_cast<int>(errorCode));
    }

    void readEvents() {
        bool pressed = false;
        // Reads until the queue is empty. Events that xcb has already taken off the socket would
        // not trigger the notifier again.
        while (X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_->raw())}) {
            if (x11EventType(*event) == XCB_KEY_PRESS &&
                reinterpret_cast<const xcb_key_press_event_t*>(event.get())->detail == keycode_) {
                pressed = true;
            }
        }
        // Several presses read at once (a held chord repeating) count once.
        if (pressed && pressed_) {
            pressed_();
        }
    }

    std::unique_ptr<X11Connection> connection_;
    std::function<void()> pressed_;
    xcb_keycode_t keycode_ = 0;
    // The full masks of the grabs that succeeded; each ungrab has to name the same mask as its
    // grab.
    std::vector<std::uint16_t> grabbed_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace

std::unique_ptr<HotKeyServiceX11> HotKeyServiceX11::create() {
    return std::make_unique<HotKeyServiceX11>(toolkitUsesX11());
}

std::unique_ptr<HotKeyRegistration> HotKeyServiceX11::registerDockChord(std::function<void()> pressed) {
    std::unique_ptr<X11Connection> connection = available_ ? X11Connection::open() : nullptr;
    if (!connection) {
        log().error(QStringLiteral("Key chords need an X11 display; the dock's keyboard shortcut is off."));
        throw HotKeyError(HotKeyError::installStage, HotKeyError::unavailableStatus);
    }
    auto registration = std::make_unique<RegistrationX11>(std::move(connection), std::move(pressed));
    // If this throws, the registration is destroyed on the way out and releases the grabs made so
    // far.
    registration->grab();
    return registration;
}

} // namespace pilvo
