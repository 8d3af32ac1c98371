#include "platform/linux/panel_windows_x11.h"

#include "platform/linux/panel_surface_x11.h"
#include "platform/linux/x11_desktops.h"
#include "platform/linux/x11_extension.h"
#include "platform/linux/x11_sync.h"
#include "platform/linux/x11_toolkit.h"
#include "platform/linux/x11_window_snapshot.h"

#include <QEvent>
#include <QVariant>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>
#include <xcb/shape.h>

namespace pilvo {

namespace {

const char* const toolkitWindowTypes = "_q_xcb_wm_window_type";
const char* const reservedBandProperty = "_pilvo_reserved_band";
constexpr int toolkitDockType = 0x4;

xcb_window_t windowID(const QWindow& window) {
    return static_cast<xcb_window_t>(window.winId());
}

std::vector<xcb_atom_t> states(X11Connection& connection, xcb_window_t window) {
    std::vector<xcb_atom_t> atoms;
    xcb_ewmh_get_atoms_reply_t reply{};
    if (xcb_ewmh_get_wm_state_reply(connection.ewmh(), xcb_ewmh_get_wm_state(connection.ewmh(), window),
                                    &reply, nullptr) != 0) {
        atoms.assign(reply.atoms, reply.atoms + reply.atoms_len);
        xcb_ewmh_get_atoms_reply_wipe(&reply);
    }
    return atoms;
}

// The states join those already asked for (the toolkit adds its own when it shows the window).
void writePlacement(X11Connection& connection, xcb_window_t window) {
    const xcb_ewmh_connection_t& ewmh = *connection.ewmh();
    std::vector<xcb_atom_t> atoms = states(connection, window);
    for (const xcb_atom_t state : {ewmh._NET_WM_STATE_ABOVE, ewmh._NET_WM_STATE_STICKY,
                                   ewmh._NET_WM_STATE_SKIP_TASKBAR, ewmh._NET_WM_STATE_SKIP_PAGER}) {
        if (std::find(atoms.begin(), atoms.end(), state) == atoms.end()) {
            atoms.push_back(state);
        }
    }
    xcb_ewmh_set_wm_state(connection.ewmh(), window, static_cast<uint32_t>(atoms.size()), atoms.data());
    xcb_ewmh_set_wm_desktop(connection.ewmh(), window, X11Desktops::all);
    // The toolkit reads the states on its own connection just before it maps the window.
    syncX11(connection);
}

/// Puts a panel's states and desktop back whenever its window is about to be mapped.
class DockPlacementKeeper final : public QObject {
public:
    DockPlacementKeeper(QWindow& window, std::shared_ptr<X11Connection> connection)
        : QObject(&window), window_(window), connection_(std::move(connection)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            writePlacement(*connection_, windowID(window_));
        }
        return false;
    }

private:
    QWindow& window_;
    std::shared_ptr<X11Connection> connection_;
};

void writeInputShape(X11Connection& connection, xcb_window_t window, const QRegion& region) {
    if (!hasX11Extension(connection, xcb_shape_id)) {
        return;
    }
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& rect : region) {
        rectangles.push_back({static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y()),
                              static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rect.height())});
    }
    xcb_shape_rectangles(connection.raw(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         window, 0, 0, static_cast<uint32_t>(rectangles.size()), rectangles.data());
    xcb_flush(connection.raw());
}

/// Keeps a panel's input shape and sends it again whenever the window is exposed. A window
/// manager that frames the window copies the shape to its frame only when told of a change after
/// it took the window; a shape set before then would leave the frame taking every click.
class InputShapeKeeper final : public QObject {
public:
    InputShapeKeeper(QWindow& window, std::shared_ptr<X11Connection> connection)
        : QObject(&window), window_(window), connection_(std::move(connection)) {
        window.installEventFilter(this);
    }

    static InputShapeKeeper& of(QWindow& window, const std::shared_ptr<X11Connection>& connection) {
        for (QObject* child : window.children()) {
            if (auto* keeper = dynamic_cast<InputShapeKeeper*>(child)) {
                return *keeper;
            }
        }
        return *new InputShapeKeeper(window, connection);
    }

    void set(const QRegion& native) {
        native_ = native;
        writeInputShape(*connection_, windowID(window_), native_);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose && window_.isExposed()) {
            writeInputShape(*connection_, windowID(window_), native_);
        }
        return false;
    }

private:
    QWindow& window_;
    std::shared_ptr<X11Connection> connection_;
    QRegion native_;
};

} // namespace

std::unique_ptr<PanelWindowsX11> PanelWindowsX11::create() {
    return std::make_unique<PanelWindowsX11>(toolkitUsesX11() ? std::shared_ptr(X11Connection::open())
                                                              : nullptr);
}

PanelWindowsX11::PanelWindowsX11(std::shared_ptr<X11Connection> connection)
    : connection_(std::move(connection)) {}

void PanelWindowsX11::configureDockPanel(QWindow& window) {
    if (!connection_) {
        return;
    }
    // The toolkit writes the window type again whenever the window's flags change (as
    // `setAcceptsFocus` does); its X11 platform puts the types named by this property first.
    window.setProperty(toolkitWindowTypes, QVariant(toolkitDockType));
    configureDockWindow(windowID(window));
    window.installEventFilter(new DockPlacementKeeper(window, connection_));
}

void PanelWindowsX11::setInputRegion(QWindow& window, const QRegion& region) {
    if (connection_) {
        InputShapeKeeper::of(window, connection_).set(toNative(region, window.devicePixelRatio()));
    }
}

std::unique_ptr<PanelSurface> PanelWindowsX11::createSurface(QWindow& window, std::function<void()> lost) {
    if (!connection_) {
        return nullptr;
    }
    return PanelSurfaceX11::create(window, std::move(lost));
}

void PanelWindowsX11::setAcceptsFocus(QWindow& window, bool accepts) {
    if (connection_) {
        window.setFlag(Qt::WindowDoesNotAcceptFocus, !accepts);
    }
}

std::optional<std::uint64_t> PanelWindowsX11::activeWindow() {
    if (!connection_) {
        return std::nullopt;
    }
    const xcb_window_t active = X11Root::activeWindow(*connection_);
    return active != XCB_WINDOW_NONE ? std::optional<std::uint64_t>(active) : std::nullopt;
}

void PanelWindowsX11::focusWindow(std::optional<std::uint64_t> window) {
    if (!connection_) {
        return;
    }
    const auto target = static_cast<xcb_window_t>(window.value_or(XCB_WINDOW_NONE));
    const bool mapped = target != XCB_WINDOW_NONE &&
                        X11WindowSnapshot::read(*connection_, target, X11WindowSnapshot::mapping).viewable;
    if (mapped) {
        // As a pager asks: window managers let that take the focus from the dock's own window.
        xcb_ewmh_request_change_active_window(connection_->ewmh(), 0, target,
                                              XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME,
                                              XCB_WINDOW_NONE);
    } else {
        xcb_set_input_focus(connection_->raw(), XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                            XCB_CURRENT_TIME);
    }
    xcb_flush(connection_->raw());
}

// The toolkit stamps its request with the time of the last event it saw, which loses against a
// window manager that moved the keyboard since; the current time does not.
void PanelWindowsX11::giveKeyboard(QWindow& window) {
    if (!connection_) {
        window.requestActivate();
        return;
    }
    xcb_set_input_focus(connection_->raw(), XCB_INPUT_FOCUS_PARENT, windowID(window), XCB_CURRENT_TIME);
    xcb_flush(connection_->raw());
}

void PanelWindowsX11::reserveBottomBand(QWindow& window, const std::optional<QRect>& band) {
    const QVariant written = band ? QVariant(*band) : QVariant(QRect());
    if (!connection_ || window.property(reservedBandProperty) == written) {
        return;
    }
    window.setProperty(reservedBandProperty, written);
    writeBottomStrut(windowID(window), band);
}

// Struts are measured from the edges of the whole display; the partial one limits the bottom
// strut to the band's columns, so other monitors keep their room.
void PanelWindowsX11::writeBottomStrut(xcb_window_t window, const std::optional<QRect>& band) {
    xcb_ewmh_connection_t* ewmh = connection_->ewmh();
    if (!band || band->isEmpty()) {
        xcb_delete_property(connection_->raw(), window, ewmh->_NET_WM_STRUT_PARTIAL);
        xcb_delete_property(connection_->raw(), window, ewmh->_NET_WM_STRUT);
        xcb_flush(connection_->raw());
        return;
    }
    const X11Reply<xcb_get_geometry_reply_t> root(xcb_get_geometry_reply(
        connection_->raw(), xcb_get_geometry(connection_->raw(), connection_->root()), nullptr));
    if (!root) {
        return;
    }
    const auto bottom = static_cast<uint32_t>(std::max(0, root->height - band->top()));
    xcb_ewmh_wm_strut_partial_t strut{};
    strut.bottom = bottom;
    strut.bottom_start_x = static_cast<uint32_t>(band->left());
    strut.bottom_end_x = static_cast<uint32_t>(band->right());
    xcb_ewmh_set_wm_strut_partial(ewmh, window, strut);
    xcb_ewmh_set_wm_strut(ewmh, window, 0, 0, 0, bottom);
    xcb_flush(connection_->raw());
}

void PanelWindowsX11::configureDockWindow(xcb_window_t window) {
    xcb_atom_t dock = connection_->ewmh()->_NET_WM_WINDOW_TYPE_DOCK;
    xcb_ewmh_set_wm_window_type(connection_->ewmh(), window, 1, &dock);
    writePlacement(*connection_, window);
}

void PanelWindowsX11::setInputShape(xcb_window_t window, const QRegion& region) {
    writeInputShape(*connection_, window, region);
}

QRegion PanelWindowsX11::toNative(const QRegion& region, double ratio) {
    QRegion native;
    for (const QRect& rect : region) {
        const int left = static_cast<int>(std::floor(rect.x() * ratio));
        const int top = static_cast<int>(std::floor(rect.y() * ratio));
        const int right = static_cast<int>(std::ceil((rect.x() + rect.width()) * ratio));
        const int bottom = static_cast<int>(std::ceil((rect.y() + rect.height()) * ratio));
        native += QRect(left, top, right - left, bottom - top);
    }
    return native;
}

} // namespace pilvo
