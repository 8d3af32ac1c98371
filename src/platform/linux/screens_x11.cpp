/*
 * Describes the toolkit's screens, primary first, and announces changes to them. Qt supplies the
 * geometry, scale and refresh rate, while the X11 layout, when there is one, supplies the identity
 * of each display. Without a layout, the identity comes from the screen's position and name.
 * Signals from the application and from each screen meet in changed(), which folds a burst of them
 * into one posted notification.
 */
#include "platform/linux/screens_x11.h"

#include "platform/linux/display_identity.h"
#include "platform/linux/x11_toolkit.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace pilvo {

namespace {

// What the dock assumes of a screen that reports no rate, or a slower one.
constexpr double minimumRefreshRate = 60;

} // namespace

std::unique_ptr<ScreensX11> ScreensX11::create() {
    // Without X11 the connection stays null; the screens are still listed, through the fallback
    // identities in describe().
    return std::make_unique<ScreensX11>(toolkitUsesX11() ? X11Connection::open() : nullptr);
}

ScreensX11::ScreensX11(std::unique_ptr<X11Connection> connection) : connection_(std::move(connection)) {
    QObject::connect(qApp, &QGuiApplication::screenAdded, &context_, [this](QScreen* screen) {
        // A new screen needs its own geometry connections; the constructor's loop below covers
        // only the screens present at that time.
        watch(screen);
        changed();
    });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, &context_, [this] { changed(); });
    QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, &context_, [this] { changed(); });
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
}

std::vector<ScreenInfo> ScreensX11::screens() {
    // Read once, so the whole list is described from the same layout.
    const std::optional<X11DisplayLayout> layout = readLayout();
    const std::vector<QScreen*> list = ordered();
    std::vector<ScreenInfo> result;
    result.reserve(list.size());
    for (std::size_t index = 0; index < list.size(); ++index) {
        result.push_back(describe(*list[index], index, layout));
    }
    return result;
}

// Searches the same order as screens(), so the index, and with it a fallback display id, agrees
// between the two. A null or no longer listed screen gives none.
std::optional<ScreenInfo> ScreensX11::info(const QScreen* screen) {
    const std::vector<QScreen*> list = ordered();
    const auto found = std::find(list.begin(), list.end(), screen);
    if (screen == nullptr || found == list.end()) {
        return std::nullopt;
    }
    return describe(**found, static_cast<std::size_t>(found - list.begin()), readLayout());
}

std::vector<QScreen*> ScreensX11::ordered() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<QScreen*> list(screens.begin(), screens.end());
    const auto primary = std::find(list.begin(), list.end(), QGuiApplication::primaryScreen());
    if (primary != list.end()) {
        // Moves the primary screen to the front and keeps the others in order: A, B, P, C becomes
        // P, A, B, C.
        std::rotate(list.begin(), primary, primary + 1);
    }
    return list;
}

std::optional<X11DisplayLayout> ScreensX11::readLayout() {
    if (!connection_) {
        return std::nullopt;
    }
    return X11DisplayLayout::read(*connection_);
}

ScreenInfo ScreensX11::describe(QScreen& screen, std::size_t index,
                                const std::optional<X11DisplayLayout>& layout) {
    const ToolkitScreen toolkit = ToolkitScreen::of(screen);
    ScreenInfo info;
    info.frame = toolkit.geometry;
    info.visibleFrame = toolkit.availableGeometry;
    info.backingScale = toolkit.devicePixelRatio;
    // Acts as a floor: 0 and 59.94 both become 60, while 144 stays 144.
    info.refreshRate = toolkit.refreshRate >= minimumRefreshRate ? toolkit.refreshRate : minimumRefreshRate;
    info.screen = &screen;
    if (layout) {
        layout->identify(toolkit, info);
    } else {
        // Ids start at 1, so index 0 gives 1. They follow the position in the list, and a change
        // of the primary screen can therefore give a screen another id.
        info.displayID = static_cast<std::uint32_t>(index + 1);
        info.displayUUID = DisplayIdentity::uuid(info.displayID, toolkit.name);
    }
    return info;
}

// The connections end with either the screen or `context_`, so a removed screen needs no explicit
// disconnect.
void ScreensX11::watch(QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, &context_, [this] { changed(); });
    QObject::connect(screen, &QScreen::availableGeometryChanged, &context_, [this] { changed(); });
}

// Several toolkit signals arrive for one change of the screens; the dock rebuilds once.
void ScreensX11::changed() {
    if (postPending_) {
        return;
    }
    postPending_ = true;
    QMetaObject::invokeMethod(
        &context_,
        [this] {
            // Cleared before posting, so a change that arises while observers react queues another
            // notification instead of being swallowed.
            postPending_ = false;
            center_.post(parametersChanged);
        },
        Qt::QueuedConnection);
}

} // namespace pilvo
