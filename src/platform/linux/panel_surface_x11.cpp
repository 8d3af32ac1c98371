/*
 * Draws a panel through a child window whose pixels lie in memory shared with the X server. A
 * frame starts with `beginFrame`, which waits until the server has read the previous one and hands
 * out the picture; the caller draws into it, and `show` queues puts for the changed parts. Two
 * connections are involved: the surface's own carries the drawing and the completion notes, while
 * the toolkit's delivers exposures, which end in the `lost` callback. Window, graphics context and
 * segment belong to the surface and are released in its destructor.
 */
#include "platform/linux/panel_surface_x11.h"

#include "core/logger.h"
#include "platform/linux/x11_extension.h"
#include "platform/linux/x11_toolkit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <array>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shape.h>
#include <xcb/shm.h>

namespace pilvo {

namespace {

const Logger& logger() {
    static const Logger instance(programSubsystem, QStringLiteral("panel-surface"));
    return instance;
}

constexpr int bytesPerPixel = 4;
constexpr std::uint8_t pictureDepth = 32;
// The server answers a put within microseconds; this only bounds a server that stopped.
constexpr auto readingDeadline = std::chrono::seconds(1);

// Waits for the server's verdict on a checked request, which costs a round trip; used while
// setting up a window or segment, not for each put.
bool succeeded(X11Connection& connection, xcb_void_cookie_t cookie) {
    const X11Reply<xcb_generic_error_t> error(xcb_request_check(connection.raw(), cookie));
    return !error;
}

} // namespace

/// A shared-memory segment the server has attached; the system removes it once both let go.
struct PanelSurfaceX11::Segment {
    int id = -1;
    void* address = nullptr;
    xcb_shm_seg_t seg = 0;

    // Detaches this process only; the server's side is detached by `releaseSegment`.
    ~Segment() {
        if (address != nullptr) {
            shmdt(address);
        }
    }

    static std::unique_ptr<Segment> attach(X11Connection& connection, std::size_t size) {
        auto segment = std::make_unique<Segment>();
        segment->id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (segment->id < 0) {
            return nullptr;
        }
        segment->address = shmat(segment->id, nullptr, 0);
        if (segment->address == reinterpret_cast<void*>(-1)) {
            // shmat reports failure as -1, not null; cleared so that the destructor does not
            // detach an address that was never attached.
            segment->address = nullptr;
            shmctl(segment->id, IPC_RMID, nullptr);
            return nullptr;
        }
        segment->seg = xcb_generate_id(connection.raw());
        // The server's answer is awaited before the segment is marked for removal, so the server
        // attaches while the id is still an ordinary one.
        const bool attached =
            succeeded(connection, xcb_shm_attach_checked(connection.raw(), segment->seg,
                                                         static_cast<uint32_t>(segment->id), 0));
        // Marked for removal at once: it goes when the last process detaches, even after a crash.
        shmctl(segment->id, IPC_RMID, nullptr);
        if (!attached) {
            return nullptr;
        }
        // A new segment holds zeros (transparent); its pages count as used only once drawn into.
        return segment;
    }
};

std::unique_ptr<PanelSurfaceX11> PanelSurfaceX11::create(QWindow& window, std::function<void()> lost) {
    if (!toolkitUsesX11()) {
        return nullptr;
    }
    std::unique_ptr<X11Connection> connection = X11Connection::open();
    // Must precede the constructor, which reads the extension's first event number without
    // checking that the extension is there.
    if (!connection || !hasX11Extension(*connection, xcb_shm_id) ||
        !hasX11Extension(*connection, xcb_shape_id)) {
        return nullptr;
    }
    std::unique_ptr<PanelSurfaceX11> surface(
        new PanelSurfaceX11(window, std::move(connection), std::move(lost)));
    if (!surface->createWindow()) {
        logger().info(QStringLiteral("The panel's own window could not be made; the toolkit paints it"));
        return nullptr;
    }
    return surface;
}

// The server assigns event numbers to extensions at run time, so the completion event is computed
// from the base it reports. The connection is declared before this field and is therefore ready.
PanelSurfaceX11::PanelSurfaceX11(QWindow& window, std::unique_ptr<X11Connection> connection,
                                 std::function<void()> lost)
    : window_(window), connection_(std::move(connection)), lost_(std::move(lost)),
      completionEvent_(static_cast<std::uint8_t>(
          xcb_get_extension_data(connection_->raw(), &xcb_shm_id)->first_event + XCB_SHM_COMPLETION)) {}

// The filter goes first, so no exposure reaches an object being taken apart. Also runs after a
// failed `createWindow`, hence the checks for a context and a child that were never made.
PanelSurfaceX11::~PanelSurfaceX11() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    awaitReading();
    releaseSegment();
    if (context_ != 0) {
        xcb_free_gc(connection_->raw(), context_);
    }
    if (child_ != XCB_WINDOW_NONE) {
        xcb_destroy_window(connection_->raw(), child_);
    }
    xcb_flush(connection_->raw());
}

// The child has the panel's depth and visual, keeps no background of its own (the server never
// clears it) and an empty input shape, so the pointer is always over the panel's window.
bool PanelSurfaceX11::createWindow() {
    xcb_connection_t* raw = connection_->raw();
    const auto parent = static_cast<xcb_window_t>(window_.winId());
    const X11Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(raw, xcb_get_geometry(raw, parent), nullptr));
    // The picture has 32 bits per pixel with alpha, and a put must match the depth of its window;
    // with any other depth the toolkit has to paint the panel.
    if (!geometry || geometry->depth != pictureDepth) {
        return false;
    }
    child_ = xcb_generate_id(raw);
    // The values must stand in the order of their mask bits, background pixmap before border
    // pixel. Width and height below are at least 1, as X refuses a window of zero size.
    const std::array<uint32_t, 2> values{XCB_BACK_PIXMAP_NONE, 0};
    const bool made =
        succeeded(*connection_,
                  xcb_create_window_checked(
                      raw, XCB_COPY_FROM_PARENT, child_, parent, 0, 0, std::max<uint16_t>(geometry->width, 1),
                      std::max<uint16_t>(geometry->height, 1), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL, values.data()));
    if (!made) {
        child_ = XCB_WINDOW_NONE;
        return false;
    }
    // Zero rectangles make the input shape empty; without this the child would take the pointer
    // from the panel.
    xcb_shape_rectangles(raw, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, child_, 0, 0,
                         0, nullptr);
    context_ = xcb_generate_id(raw);
    const uint32_t noExposures = 0;
    xcb_create_gc(raw, context_, child_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    xcb_map_window(raw, child_);
    xcb_flush(raw);
    watchExposures();
    return true;
}

// The toolkit's connection is read all the time anyway; the surface's own connection is read only
// when a frame is drawn, so that a finished put never wakes the program.
void PanelSurfaceX11::watchExposures() {
    auto* application = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (application == nullptr) {
        return;
    }
    // Event masks are kept per client, so the toolkit's connection can select exposures on a
    // window made by the other one. The checked creation guarantees that the server already knows
    // the child.
    const uint32_t mask = XCB_EVENT_MASK_EXPOSURE;
    xcb_change_window_attributes(application->connection(), child_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(application->connection());
    QCoreApplication::instance()->installNativeEventFilter(this);
}

// The wait comes before both drawing and resizing, so that pixels are not changed while the server
// still reads them. With an unchanged size the picture keeps the pixels of the last frame, and
// only the parts that differ need drawing.
QImage* PanelSurfaceX11::beginFrame(QSize devicePixels) {
    awaitReading();
    if (devicePixels != picture_.size() && !resize(devicePixels)) {
        return nullptr;
    }
    return &picture_;
}

// The old segment is released even if the new one fails. The picture is then null and its size
// differs from the one wanted, so the next `beginFrame` with that size tries again.
bool PanelSurfaceX11::resize(QSize devicePixels) {
    releaseSegment();
    if (devicePixels.isEmpty()) {
        return false;
    }
    // Widened before multiplying, so the product is not computed in int: 800 × 600 × 4 gives
    // 1,920,000 bytes.
    const auto size = static_cast<std::size_t>(devicePixels.width()) *
                      static_cast<std::size_t>(devicePixels.height()) * bytesPerPixel;
    segment_ = Segment::attach(*connection_, size);
    if (!segment_) {
        logger().error(QStringLiteral("No shared memory for a picture of %1 × %2 pixels")
                           .arg(devicePixels.width())
                           .arg(devicePixels.height()));
        return false;
    }
    // The image only wraps the shared memory and does not own it, so it must not outlive the
    // segment. Its row length is exactly width × 4 bytes, the layout `show` describes to the
    // server.
    picture_ = QImage(static_cast<uchar*>(segment_->address), devicePixels.width(), devicePixels.height(),
                      devicePixels.width() * bytesPerPixel, QImage::Format_ARGB32_Premultiplied);
    const std::array<uint32_t, 2> extent{static_cast<uint32_t>(devicePixels.width()),
                                         static_cast<uint32_t>(devicePixels.height())};
    // Queued ahead of the frame's puts on the same connection, so the child has its new size when
    // they are carried out.
    xcb_configure_window(connection_->raw(), child_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         extent.data());
    return true;
}

void PanelSurfaceX11::releaseSegment() {
    // Dropped before the segment, because it points into that memory.
    picture_ = QImage();
    if (segment_) {
        xcb_shm_detach(connection_->raw(), segment_->seg);
        xcb_flush(connection_->raw());
        segment_.reset();
    }
}

void PanelSurfaceX11::show(const QRegion& region) {
    if (!segment_) {
        return;
    }
    // Clipped to the picture, so that no put reads outside the shared pixels.
    const QRegion shown = region & QRect(QPoint(0, 0), picture_.size());
    const auto width = static_cast<uint16_t>(picture_.width());
    const auto height = static_cast<uint16_t>(picture_.height());
    // Counts down to find the last put: with three rectangles it becomes 2, 1 and 0, and only the
    // third asks for a note.
    int left = shown.rectCount();
    for (const QRect& rect : shown) {
        // Requests are handled in order, so the note after the last put covers them all.
        const uint8_t notify = --left == 0 ? 1 : 0;
        xcb_shm_put_image(connection_->raw(), child_, context_, width, height,
                          static_cast<uint16_t>(rect.x()), static_cast<uint16_t>(rect.y()),
                          static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rect.height()),
                          static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y()), pictureDepth,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, notify, segment_->seg, 0);
    }
    // An empty region sends no put and so brings no note; setting the flag then would make the
    // next frame wait for the full deadline.
    if (!shown.isEmpty()) {
        reading_ = true;
        xcb_flush(connection_->raw());
    }
}

void PanelSurfaceX11::awaitReading() {
    if (!reading_) {
        return;
    }
    // Cleared before the wait, so a server that missed the deadline delays one frame and is not
    // waited for again on the same account.
    reading_ = false;
    const bool done = connection_->waitForEvent(
        [this](const xcb_generic_event_t& event) { return x11EventType(event) == completionEvent_; },
        std::chrono::steady_clock::now() + readingDeadline);
    if (!done) {
        logger().error(QStringLiteral("The X server did not finish showing a frame within a second"));
    }
}

// Shown anew (with its panel, or after the compositor let go of it), the child has lost what it
// showed.
bool PanelSurfaceX11::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto& event = *static_cast<const xcb_generic_event_t*>(message);
    if (x11EventType(event) == XCB_EXPOSE) {
        const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
        // An exposure can arrive as several events whose `count` says how many follow; acting on 0
        // calls `lost` once for the series. Events are passed on in any case, since the filter
        // returns false.
        if (expose.window == child_ && expose.count == 0 && lost_) {
            lost_();
        }
    }
    return false;
}

} // namespace pilvo
