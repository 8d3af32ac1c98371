/*
 * Answers accessibility reads, writes and actions for X11 windows. A read takes a snapshot of the
 * fields chosen for its attribute; a write or a raise goes out as a window command with a deadline
 * taken from the element's messaging timeout. Calls that need the server use the shared pool's
 * current connection and fail with `cannotComplete` when there is none. Beside this, an event
 * monitor shares a registry with the observers and knows whether a window manager runs, which
 * decides trust.
 */
#include "platform/linux/accessibility_x11.h"

#include "platform/linux/x11_window_commands.h"
#include "platform/linux/x11_window_server.h"

#include <chrono>

namespace pilvo {

namespace {

using Value = AccessibilityResult<AccessibilityValue>;

// In seconds; used when an element's own timeout is zero or negative.
constexpr float defaultMessagingTimeout = 1.0f;

// Turns the element's timeout into a fixed point in time, counted from this call: 0.25 gives now
// plus 250 ms. The cast brings the float seconds to the clock's own tick type, which a time point
// of that clock needs.
X11Connection::Deadline deadlineFor(const AccessibilityElement& element) {
    const float seconds = element.messagingTimeout > 0 ? element.messagingTimeout : defaultMessagingTimeout;
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<float>(seconds));
}

// Meaningful for window elements only, so each caller rules out application elements before it
// gets here.
xcb_window_t windowOf(const AccessibilityElement& element) {
    return static_cast<xcb_window_t>(element.identifier);
}

// A normal window (or one without a type) that belongs to no other window is standard; dialogs
// and transient windows are dialogs; the remaining types float.
QString subroleOf(const X11WindowSnapshot& snapshot, const xcb_ewmh_connection_t& ewmh) {
    // The dialog test below comes first, so a window typed normal that is transient for another
    // still counts as a dialog. A window with neither trait and only, say, a utility type ends as
    // floating.
    const bool normal = snapshot.windowTypes.empty() || snapshot.hasType(ewmh._NET_WM_WINDOW_TYPE_NORMAL);
    if (snapshot.hasType(ewmh._NET_WM_WINDOW_TYPE_DIALOG) || snapshot.transientFor != XCB_WINDOW_NONE) {
        return AccessibilityName::subroleDialog;
    }
    return normal ? AccessibilityName::subroleStandardWindow : AccessibilityName::subroleFloatingWindow;
}

// Picks what `windowAttribute` must fetch to answer `attribute`; the two have to change together,
// since that method reads the matching snapshot members. Role and main need no more than the
// window's existence and simply share the fallback with the state flags.
unsigned fieldsFor(const QString& attribute) {
    if (attribute == AccessibilityName::subrole) {
        return X11WindowSnapshot::types;
    }
    if (attribute == AccessibilityName::title) {
        return X11WindowSnapshot::name;
    }
    if (attribute == AccessibilityName::position || attribute == AccessibilityName::size) {
        return X11WindowSnapshot::frame;
    }
    return X11WindowSnapshot::states;
}

// The gate for attribute names. `fieldsFor` and the state choice at the end of `windowAttribute`
// treat whatever is left over as a state, so an unknown name let through here would be answered as
// if it were full screen.
bool isWindowAttribute(const QString& attribute) {
    using namespace AccessibilityName;
    for (const QString& known : {role, subrole, title, minimized, modal, fullScreen, main, position, size}) {
        if (attribute == known) {
            return true;
        }
    }
    return false;
}

// The notifications the event monitor turns X events into.
AccessibilityError checkNotification(const AccessibilityElement& element, const QString& notification) {
    using namespace AccessibilityName;
    const bool supported = element.isApplication()
                               ? notification == windowCreated || notification == focusedWindowChanged
                               : notification == moved || notification == resized ||
                                     notification == windowDeminiaturized || notification == elementDestroyed;
    return supported ? AccessibilityError::success : AccessibilityError::notificationUnsupported;
}

} // namespace

// Builds the registry first because the monitor is created with it, and the finished object then
// holds the same one. Without a monitor there is neither trust nor event delivery, so the result
// is null rather than a half-working object.
std::shared_ptr<AccessibilityX11> AccessibilityX11::create() {
    auto registry = std::make_shared<AccessibilityObserverRegistry>(checkNotification);
    auto monitor = X11EventMonitor::create(registry);
    if (!monitor) {
        return nullptr;
    }
    // The constructor is private, which `std::make_shared` cannot reach, hence the plain `new`.
    return std::shared_ptr<AccessibilityX11>(
        new AccessibilityX11(std::make_shared<X11ConnectionPool>(), std::move(registry), std::move(monitor)));
}

AccessibilityX11::AccessibilityX11(std::shared_ptr<X11ConnectionPool> pool,
                                   std::shared_ptr<AccessibilityObserverRegistry> registry,
                                   std::unique_ptr<X11EventMonitor> monitor)
    : pool_(std::move(pool)), registry_(std::move(registry)), monitor_(std::move(monitor)) {
    // The callback holds a bare `this`. The monitor is the last member declared and so the first
    // destroyed, which keeps `trust_` alive for as long as the monitor can call.
    monitor_->onWindowManagerChange = [this] { trust_.post(trustDidChange); };
}

// Each call makes a new server object, but all of them share this object's pool and keep it alive
// by their own reference.
std::shared_ptr<WindowServer> AccessibilityX11::windowServer() const {
    return std::make_shared<X11WindowServer>(pool_);
}

// The monitor's events keep the answer, so no request is made here.
bool AccessibilityX11::isProcessTrusted() {
    return monitor_->hasWindowManager();
}

// There is nothing to ask the user on X11: control follows the window manager.
bool AccessibilityX11::requestTrust() {
    return isProcessTrusted();
}

// The connection is checked before the name, so without a display even an unsupported attribute
// reports `cannotComplete`.
Value AccessibilityX11::copyAttributeValue(const AccessibilityElement& element, const QString& attribute) {
    X11Connection* connection = pool_->current();
    if (connection == nullptr) {
        return Value::failed(AccessibilityError::cannotComplete);
    }
    return element.isApplication() ? applicationAttribute(*connection, element, attribute)
                                   : windowAttribute(*connection, element, attribute);
}

Value AccessibilityX11::applicationAttribute(X11Connection& connection, const AccessibilityElement& element,
                                             const QString& attribute) {
    if (attribute == AccessibilityName::role) {
        return Value::of(AccessibilityName::roleApplication);
    }
    if (attribute != AccessibilityName::windows) {
        return Value::failed(AccessibilityError::attributeUnsupported);
    }
    // X has no list of windows by process, so the owner of each managed window is read and
    // compared. With clients owned by 40, 41 and 40, an element for 40 gets two windows. A window
    // closed between the listing and the read has `exists` false and is skipped. No match is a
    // success with an empty list, not an error.
    std::vector<AccessibilityElement> windows;
    for (const auto& snapshot :
         X11WindowSnapshot::read(connection, X11Root::clientList(connection), X11WindowSnapshot::owner)) {
        if (snapshot.exists && snapshot.pid == element.pid) {
            windows.push_back(AccessibilityElement::window(element.pid, snapshot.window));
        }
    }
    return Value::of(std::move(windows));
}

Value AccessibilityX11::windowAttribute(X11Connection& connection, const AccessibilityElement& element,
                                        const QString& attribute) {
    if (!isWindowAttribute(attribute)) {
        return Value::failed(AccessibilityError::attributeUnsupported);
    }
    const auto snapshot = X11WindowSnapshot::read(connection, windowOf(element), fieldsFor(attribute));
    // Tested before any attribute is answered, so even the constant role fails for a window that
    // is gone.
    if (!snapshot.exists) {
        return Value::failed(AccessibilityError::invalidElement);
    }
    const xcb_ewmh_connection_t& ewmh = *connection.ewmh();
    using namespace AccessibilityName;
    if (attribute == role) {
        return Value::of(roleWindow);
    }
    if (attribute == subrole) {
        return Value::of(subroleOf(snapshot, ewmh));
    }
    if (attribute == title) {
        // A missing title is `noValue`, which callers can tell from a title that is present but
        // empty.
        return snapshot.title ? Value::of(*snapshot.title) : Value::failed(AccessibilityError::noValue);
    }
    if (attribute == position || attribute == size) {
        // The window exists but its frame is unknown, so the failure is not reported as an invalid
        // element.
        if (!snapshot.outerFrame) {
            return Value::failed(AccessibilityError::cannotComplete);
        }
        return attribute == position ? Value::of(snapshot.outerFrame->origin)
                                     : Value::of(snapshot.outerFrame->size);
    }
    if (attribute == main) {
        // Main means the display's active window here, not one per application: an application in
        // the background has no window that answers true.
        return Value::of(X11Root::activeWindow(connection) == windowOf(element));
    }
    // Only minimized, modal and full screen are left at this point; the last is chosen by
    // elimination.
    const xcb_atom_t state = attribute == minimized ? ewmh._NET_WM_STATE_HIDDEN
                             : attribute == modal   ? ewmh._NET_WM_STATE_MODAL
                                                    : ewmh._NET_WM_STATE_FULLSCREEN;
    return Value::of(snapshot.hasState(state));
}

AccessibilityError AccessibilityX11::setAttributeValue(const AccessibilityElement& element,
                                                       const QString& attribute,
                                                       const AccessibilityValue& value) {
    X11Connection* connection = pool_->current();
    if (connection == nullptr) {
        return AccessibilityError::cannotComplete;
    }
    if (element.isApplication() || !isWindowAttribute(attribute)) {
        return AccessibilityError::attributeUnsupported;
    }
    const xcb_window_t window = windowOf(element);
    if (attribute == AccessibilityName::position || attribute == AccessibilityName::size) {
        const auto* point = std::get_if<Point>(&value);
        const auto* extent = std::get_if<Size>(&value);
        // A value holds one type at a time, so at most one of the two pointers is set. Position
        // insists on a point and size on a size; a size of 800 by 600 therefore goes on with no
        // position, and a size given for position is an illegal argument.
        if (attribute == AccessibilityName::position ? point == nullptr : extent == nullptr) {
            return AccessibilityError::illegalArgument;
        }
        return X11WindowCommands::moveResize(
            *connection, window, point ? std::optional(*point) : std::nullopt,
            extent ? std::optional(*extent) : std::nullopt, deadlineFor(element));
    }
    // The type is checked before the attribute is known to be writable: a text for title gives
    // `illegalArgument`, while a flag for it reaches `attributeUnsupported` at the end.
    const auto* flag = std::get_if<bool>(&value);
    if (flag == nullptr) {
        return AccessibilityError::illegalArgument;
    }
    if (attribute == AccessibilityName::minimized) {
        // Clearing the flag takes the same activation path as main and raise, including its check
        // that the window still exists.
        return *flag ? X11WindowCommands::iconify(*connection, window, deadlineFor(element))
                     : activate(*connection, element);
    }
    // A window can be made main but not unmade; false falls through to `attributeUnsupported`.
    if (attribute == AccessibilityName::main && *flag) {
        return activate(*connection, element);
    }
    return AccessibilityError::attributeUnsupported;
}

AccessibilityResult<bool> AccessibilityX11::isAttributeSettable(const AccessibilityElement& element,
                                                                const QString& attribute) {
    X11Connection* connection = pool_->current();
    if (connection == nullptr) {
        return AccessibilityResult<bool>::failed(AccessibilityError::cannotComplete);
    }
    if (element.isApplication() || !isWindowAttribute(attribute)) {
        return AccessibilityResult<bool>::failed(AccessibilityError::attributeUnsupported);
    }
    const auto snapshot = X11WindowSnapshot::read(*connection, windowOf(element), X11WindowSnapshot::actions);
    if (!snapshot.exists) {
        return AccessibilityResult<bool>::failed(AccessibilityError::invalidElement);
    }
    const xcb_ewmh_connection_t& ewmh = *connection->ewmh();
    using namespace AccessibilityName;
    // Move, resize and minimize follow the actions the window allows; main needs no such
    // permission. Other known attributes, such as title, succeed with false instead of failing.
    const bool settable = (attribute == position && snapshot.allows(ewmh._NET_WM_ACTION_MOVE)) ||
                          (attribute == size && snapshot.allows(ewmh._NET_WM_ACTION_RESIZE)) ||
                          (attribute == minimized && snapshot.allows(ewmh._NET_WM_ACTION_MINIMIZE)) ||
                          attribute == main;
    return AccessibilityResult<bool>::of(settable);
}

AccessibilityError AccessibilityX11::performAction(const AccessibilityElement& element,
                                                   const QString& action) {
    // Decided from the arguments alone, so an unsupported action is reported as such even without
    // a connection.
    if (element.isApplication() || action != AccessibilityName::raise) {
        return AccessibilityError::actionUnsupported;
    }
    X11Connection* connection = pool_->current();
    return connection != nullptr ? activate(*connection, element) : AccessibilityError::cannotComplete;
}

AccessibilityError AccessibilityX11::activate(X11Connection& connection,
                                              const AccessibilityElement& element) {
    // Asking for no fields still tells whether the window exists, so a stale element gives
    // `invalidElement` before any command is sent.
    if (!X11WindowSnapshot::read(connection, windowOf(element), 0).exists) {
        return AccessibilityError::invalidElement;
    }
    return X11WindowCommands::activate(connection, windowOf(element), deadlineFor(element));
}

// The observer is made in the registry the monitor was created with, which links its callback to
// the X events.
std::unique_ptr<AccessibilityObserver>
AccessibilityX11::createObserver(pid_t pid, AccessibilityObserver::Callback callback) {
    return registry_->create(pid, std::move(callback));
}

// Read from the element without asking the server, so a window that has since closed still yields
// its number.
AccessibilityResult<std::uint32_t> AccessibilityX11::windowNumber(const AccessibilityElement& element) {
    if (element.isApplication()) {
        return AccessibilityResult<std::uint32_t>::failed(AccessibilityError::illegalArgument);
    }
    return AccessibilityResult<std::uint32_t>::of(windowOf(element));
}

} // namespace pilvo
