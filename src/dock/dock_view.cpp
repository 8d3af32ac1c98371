#include "dock/dock_view.h"

#include "dock/accessibility/dock_accessible.h"
#include "dock/dock_badge_painter.h"
#include "dock/dock_canvas.h"
#include "dock/dock_frame_loop.h"
#include "dock/dock_host.h"
#include "dock/dock_hover_label.h"
#include "dock/dock_painter.h"
#include "dock/dock_tile_painter.h"
#include "model/dock_badge.h"
#include "model/dock_model.h"
#include "model/dock_preferences.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace pilvo {

namespace {

constexpr double smallestRestingIconSize = DockLayout::smallestIconSize;
constexpr double largestRestingIconSize = DockLayout::largestIconSize;
// Room around the tiles and the shelf for what is drawn beyond them. The shelf's shadow and front band
// reach `paintMargin` beyond its sides and bottom, and badges on the tiles' right corners stay inside
// that. Above the tallest tile only its badge shows: the pill and its shadow reach up half the pill's
// height, plus antialiasing.
constexpr double paintMargin = 24;
constexpr double badgeReachAbovePerPillHeight = 0.5;
constexpr double antialiasingMargin = 2;
// Tiles of a dock hidden further than this take no clicks.
constexpr double clickableHiddenAmount = 0.3;

} // namespace

DockView::DockView(DockHost& host, Size size, bool fullScreenOverlay, QWidget* parent)
    : QWidget(parent), host_(host), isFullScreenOverlay_(fullScreenOverlay),
      lastInteraction_(host.frameLoop().clock().uptime()), hoverLabel_(new DockHoverLabel(this)),
      // The overlay shows for a moment over full-screen windows: the toolkit paints it.
      surface_(*this, fullScreenOverlay ? nullptr : host.panelWindows(),
               [this](QPainter& painter) { drawIntoSurface(painter); }),
      lastTickTime_(host.frameLoop().clock().uptime()),
      pointerInput_(tiles_, {.activate = [this](int index) { activate(index); },
                             .showMenu = [this](int index, Point point) { showContextMenu(index, point); },
                             .beginDrag = [this](int index) { beginDrag(index); },
                             .showApplicationMenu = [this](Point point) { showApplicationMenu(point); }}),
      menuPopup_([this] { refreshLayout(); }), dragSystem_(std::make_unique<ToolkitDragSystem>()) {
    // Before anything asks the toolkit to describe this view.
    DockAccessible::install();
    resize(static_cast<int>(size.width), static_cast<int>(size.height));
    setAttribute(Qt::WA_TranslucentBackground);
    // Pointer motion over the panel feeds the frame loop without a request to the window system.
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Pilvo"));
    setAcceptDrops(true);
    reload();
}

DockView::~DockView() {
    stop();
}

void DockView::refreshLayout() {
    needFrames();
    tick();
    requestRedraw();
}

void DockView::reloadArtwork() {
    imageCache_.clear();
    reload();
}

double DockView::preferredDockWidth() {
    const int count = static_cast<int>(entries_.size());
    UserDefaults& defaults = host_.preferences().defaults();
    double size = defaults.doubleValue(PreferenceKey::restingIconSize);
    if (!(size > 0) && count > 0) {
        const double dockWidth = width() * defaults.doubleValue(PreferenceKey::dockWidthFraction);
        size = std::clamp(DockLayout::iconSize(count, dockWidth, separatorIndex_), smallestRestingIconSize,
                          largestRestingIconSize);
        defaults.setValue(PreferenceKey::restingIconSize, size);
    }
    return DockLayout::preferredWidth(count, size, separatorIndex_);
}

DockLayout::Frames DockView::restingFrames() {
    const double iconSize = host_.preferences().defaults().doubleValue(PreferenceKey::iconSize);
    return DockLayout::frames(static_cast<int>(entries_.size()), width(), iconSize, 1, std::nullopt,
                              influence, preferredDockWidth(), separatorIndex_);
}

double DockView::restingContentHeight() {
    return DockLayout::restingContentHeight(restingFrames(), backingScale());
}

double DockView::hideDistance() const {
    return DockLayout::hideDistance(frames_,
                                    host_.preferences().defaults().doubleValue(PreferenceKey::magnification));
}

std::optional<int> DockView::tileAt(Point point) const {
    if (!Rect(0, 0, width(), height()).contains(point) || !(hiddenAmount_ < clickableHiddenAmount)) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        if (DockPointerInput::clickFrame(tiles_[i]).contains(point)) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

double DockView::backingScale() const {
    const QWindow* window = panelWindow();
    return window != nullptr ? window->devicePixelRatio() : 1;
}

QWindow* DockView::panelWindow() const {
    const QWidget* panel = window();
    return panel != this ? panel->windowHandle() : nullptr;
}

DockScene DockView::scene() const {
    DockScene scene;
    scene.tiles.reserve(entries_.size());
    for (const DockEntry& entry : entries_) {
        const DockItem* item = entry.item();
        scene.tiles.push_back(DockScene::Tile{
            .key = entry.key(),
            .icon = entry.icon(),
            .isWindow = item == nullptr,
            .isRunning = runningIDs_.contains(entry.key()),
            .badge = item != nullptr && item->badge ? std::optional(DockBadge::display(*item->badge))
                                                    : std::nullopt,
        });
    }
    scene.frames = frames_;
    scene.separatorIndex = separatorIndex_;
    scene.activeDragID = drag_.activeID();
    scene.dropIndex = drag_.dropIndex();
    scene.reorderSlot = drag_.reorderSlot();
    scene.hiddenAmount = hiddenAmount_;
    scene.magnification = host_.preferences().defaults().doubleValue(PreferenceKey::magnification);
    scene.dark = isDark(host_.preferences().dockAppearance(), host_.appearance().effectiveAppearance());
    scene.backingScale = backingScale();
    scene.viewHeight = height();
    scene.accentColor = palette().color(QPalette::Highlight);
    return scene;
}

void DockView::paintDock(QPainter& painter) {
    DockScene drawn = scene();
    // Drawn for the pixels of the device actually painted, which may differ from the window's.
    drawn.backingScale = painter.device()->devicePixelRatioF();
    if (drawn.frames.empty()) {
        return;
    }
    imageCache_.limitBlurring(immediateBlurs);
    DockPainter::draw(painter, drawn, imageCache_);
    DockLayout::Frames placed;
    placed.reserve(tiles_.size());
    for (std::size_t i = 0; i < tiles_.size() && i < drawn.tiles.size(); ++i) {
        const DockTile& tile = tiles_[i];
        placed.push_back(tile.frame);
        // The tile being dragged out of the dock is shown by the drag instead.
        if (tile.opacity <= 0 || drawn.tiles[i].key == drawn.activeDragID) {
            continue;
        }
        painter.save();
        painter.setOpacity(tile.opacity);
        painter.translate(tile.frame.minX(), drawn.viewHeight - tile.frame.maxY());
        DockTilePainter::draw(painter, tile.frame.size, drawn.tiles[i], imageCache_, drawn.backingScale);
        painter.restore();
    }
    {
        DockCanvas canvas(painter, drawn.viewHeight);
        for (const RetiringDockIcon& icon : retiringIcons_) {
            if (icon.icon && !icon.icon->isNull()) {
                painter.setOpacity(icon.opacity);
                DockCanvas::drawImage(painter, *icon.icon, icon.frame);
            }
        }
        painter.setOpacity(1);
    }
    DockBadgePainter::drawOverlay(painter, drawn, placed, imageCache_);
    prepareBlurred(imageCache_.takeDeferred());
}

void DockView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintDock(painter);
}

void DockView::drawIntoSurface(QPainter& painter) {
    paintDock(painter);
    if (!hoverLabel_->isHidden()) {
        hoverLabel_->drawInView(painter);
    }
}

void DockView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        if (surface_.isShowing()) {
            surface_.invalidateAll();
        } else {
            update();
        }
        // Icons that follow the appearance are made by the model; refresh it after this event.
        QTimer::singleShot(0, this, [this] { host_.model().refresh(); });
    }
}

void DockView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    needFrames();
}

void DockView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    notePointer(*event);
    // The pointer reaching the panel (the bottom edge of a hidden dock among it) needs frames
    // before the next slow poll would notice.
    host_.frameLoop().wake();
}

void DockView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    host_.frameLoop().notePointerGone();
}

void DockView::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    notePointer(*event);
    if (resize_.session()) {
        updateDividerResize(viewPoint(*event));
    } else if (event->buttons().testFlag(Qt::LeftButton)) {
        pointerInput_.move(viewPoint(*event));
    }
}

void DockView::mousePressEvent(QMouseEvent* event) {
    const Point point = viewPoint(*event);
    if (isOverDivider(point)) {
        pressDivider(*event, point);
        return;
    }
    pointerInput_.press(tileAt(point), point, event->button(), event->modifiers());
}

void DockView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && resize_.session()) {
        endDividerResize(viewPoint(*event));
    } else if (event->button() == Qt::LeftButton) {
        pointerInput_.release(viewPoint(*event));
    }
}

Point DockView::viewPoint(const QSinglePointEvent& event) const {
    return viewPoint(event.position());
}

Point DockView::viewPoint(QPointF position) const {
    return {position.x(), height() - position.y()};
}

void DockView::notePointer(const QSinglePointEvent& event) {
    const QPointF global = event.globalPosition();
    host_.frameLoop().notePointerOver({global.x(), global.y()});
}

void DockView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    pointerInput_.cancel();
    resize_.end();
    host_.frameLoop().notePointerGone();
}

void DockView::needFrames() {
    layoutDirty_ = true;
    host_.frameLoop().wake();
}

QRegion DockView::contentRegion() const {
    QRegion region;
    const auto add = [&](const Rect& rect) {
        if (!rect.isEmpty()) {
            region += toWindowRect(rect, height());
        }
    };
    // Each tile's column: its icon, its badge and their shadows. Only the badge shows above a tile.
    const auto addColumn = [&](const Rect& frame) {
        const double above =
            badgeReachAbovePerPillHeight * DockBadgePainter::pillHeight(frame.width()) + antialiasingMargin;
        add({frame.minX() - paintMargin, frame.minY() - paintMargin, frame.width() + 2 * paintMargin,
             frame.height() + paintMargin + above});
    };
    for (const DockTile& tile : tiles_) {
        addColumn(tile.frame);
    }
    for (const RetiringDockIcon& icon : retiringIcons_) {
        addColumn(icon.frame);
    }
    // The shelf's band holds its shadow, the reflections, the separator and the running indicators.
    if (!frames_.empty()) {
        add(DockLayout::shelfFrame(frames_)
                .offsetBy(0, -hiddenAmount_ * hideDistance())
                .insetBy(-paintMargin, -paintMargin));
    }
    // The toolkit draws the label itself, except into a surface.
    if (surface_.isShowing() && !hoverLabel_->isHidden()) {
        region += hoverLabel_->geometry();
    }
    return region;
}

void DockView::requestRedraw() {
    // Only the tiles' columns and the shelf's band: the empty space above the shorter tiles of a
    // magnified row is neither cleared nor sent to the window system.
    QRegion region = contentRegion();
    const QRegion dirty = region + paintedRegion_;
    paintedRegion_ = std::move(region);
    if (dirty.isEmpty()) {
        return;
    }
    if (surface_.use()) {
        surface_.invalidate(dirty);
    } else {
        update(dirty);
    }
}

} // namespace pilvo
