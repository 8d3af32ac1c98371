// The dock view's sizing: the width it may have, the fraction it stores, and resizing by the
// divider, by dragging or by accessibility steps.
#include "dock/dock_frame_loop.h"
#include "dock/dock_host.h"
#include "dock/dock_sizing.h"
#include "dock/dock_view.h"
#include "model/dock_preferences.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <algorithm>
#include <limits>

namespace pilvo {

namespace {

// A tile counts as magnified when it is wider than at rest by more than this.
constexpr double magnifiedTileTolerance = 0.5;
constexpr double dividerPadding = 4;
constexpr double narrowestDivider = 12;
constexpr double widestDivider = 24;
constexpr double dividerOverhang = 5;
// A dock hidden further than this hides its divider.
constexpr double dividerHiddenAmount = 0.95;
const QString dividerToolTip =
    QStringLiteral("Drag up or outward to enlarge Pilvo; down or inward to shrink it.");

DockSizing::Row sizingRow(const DockDividerResize::Row& row, double viewWidth) {
    return {row.count, row.separatorIndex, viewWidth};
}

} // namespace

DockDividerResize::Row DockView::resizeRow() const {
    return {static_cast<int>(entries_.size()), separatorIndex_};
}

// The width is clamped for this view but stored as a fraction of the host's reference width, or of
// this view's width when the host has none.
void DockView::setDockWidth(double width) {
    const DockSizing::Row row = sizingRow(resizeRow(), this->width());
    const double clamped = DockSizing::clampWidth(width, row);
    const double reference = host_.referenceDockWidth().value_or(row.viewWidth);
    host_.preferences().setDockWidthFraction(DockSizing::storedFraction(clamped, row, reference));
    needFrames();
}

double DockView::widthFraction(double iconSize) const {
    return DockSizing::widthFraction(iconSize, sizingRow(resizeRow(), width()));
}

double DockView::actualWidthFraction() {
    return DockSizing::actualWidthFraction(preferredDockWidth(), sizingRow(resizeRow(), width()));
}

// Records what the drag is measured against. Width and icon size come from the resting row,
// because magnified tiles would make the dock seem wider than it is set to be.
void DockView::beginDividerResize(Point pointer) {
    if (frames_.empty()) {
        return;
    }
    // An open stack freezes the row in targetFrames, so it has to close before the dock can follow
    // the drag.
    if (stack_) {
        stack_->close();
    }
    endKeyboardNavigation();
    const DockLayout::Frames resting = restingFrames();
    const Rect restingShelf = DockLayout::shelfFrame(resting);
    const double width = restingShelf.width();
    // The direction tells which way is outward: in a view 1000 wide, a divider centred at 700
    // gives 1 and one at 300 gives -1.
    DockDividerResizeSession session{
        .pointer = pointer,
        .width = width,
        .iconSize = DockLayout::iconSize(static_cast<int>(entries_.size()), width, separatorIndex_),
        .horizontalDirection = dividerFrame_.midX() >= this->width() / 2 ? 1.0 : -1.0,
        .magnificationPosition = std::nullopt,
    };
    const std::size_t compared = std::min(frames_.size(), resting.size());
    for (std::size_t i = 0; i < compared; ++i) {
        if (frames_[i].width() > resting[i].width() + magnifiedTileTolerance) {
            const double x = lastPointer_ ? lastPointer_->x : pointer.x;
            // Kept as a share of the shelf so the swelling holds its place while the width
            // changes. A pointer at 300 on a shelf from 200 to 600 gives 0.25; once the shelf runs
            // from 150 to 650, magnificationCentre puts it at 275. The floor of 1 avoids dividing
            // by zero.
            session.magnificationPosition = (x - restingShelf.minX()) / std::max(width, 1.0);
            break;
        }
    }
    resize_.begin(session);
    hovered_.reset();
    lastInteraction_ = host_.frameLoop().clock().uptime();
    // The pointer may not have moved since the last frame, and beginFrame would then skip this
    // tick.
    layoutDirty_ = true;
    tick();
    requestRedraw();
}

void DockView::updateDividerResize(Point pointer) {
    if (const std::optional<double> width = resize_.requestedWidth(pointer, resizeRow())) {
        setDockWidth(*width);
    }
}

void DockView::endDividerResize(Point pointer) {
    // The final position is applied while the session is still open.
    updateDividerResize(pointer);
    resize_.end();
    lastInteraction_ = host_.frameLoop().clock().uptime();
    layoutDirty_ = true;
    tick();
    requestRedraw();
    // The band the dock keeps clear waited for the drag's end.
    host_.updateWindowAvoidance();
}

void DockView::stepDividerSize(int steps) {
    // Steps count from the icon size measured on the current frames, not from the stored fraction.
    const double iconSize = DockLayout::metrics(frames_).iconSize;
    setDockWidth(DockDividerResize::steppedWidth(iconSize, steps, resizeRow()));
}

// Places the divider between the rightmost edge before the separator index and the left edge of
// the tile at it. `offset` is how far hiding has pushed the dock down, since frames_ leaves that
// out.
void DockView::positionDivider(double offset) {
    if (!separatorIndex_ || static_cast<std::size_t>(*separatorIndex_) >= frames_.size()) {
        dividerShown_ = false;
        return;
    }
    const auto separator = static_cast<std::size_t>(*separatorIndex_);
    const DockLayout::Metrics metrics = DockLayout::metrics(frames_);
    double left = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < separator; ++i) {
        left = std::max(left, frames_[i].maxX());
    }
    const double right = frames_[separator].minX();
    // With edges at 500 and 506 the gap of 6 plus 4 makes 10, which is raised to 12, so the
    // divider spans 497 to 509.
    const double width = std::clamp(right - left + dividerPadding, narrowestDivider, widestDivider);
    dividerFrame_ = Rect((left + right) / 2 - width / 2, metrics.shelfBottom - offset, width,
                         metrics.shelfTop - metrics.shelfBottom + dividerOverhang);
    dividerShown_ = !(hiddenAmount_ > dividerHiddenAmount);
}

bool DockView::isOverDivider(Point point) const {
    return dividerShown_ && dividerFrame_.contains(point);
}

void DockView::pressDivider(const QMouseEvent& event, Point point) {
    // A left press with Control counts as a right press; buttons other than these two do nothing.
    if (event.button() == Qt::RightButton ||
        (event.button() == Qt::LeftButton && event.modifiers().testFlag(Qt::ControlModifier))) {
        showApplicationMenu(point);
    } else if (event.button() == Qt::LeftButton) {
        beginDividerResize(point);
    }
}

void DockView::updateCursor(Point pointer) {
    // An open session keeps the resize cursor even when the pointer runs ahead of the divider.
    const bool resizeCursor = resize_.session() || isOverDivider(pointer);
    if (resizeCursor == showsResizeCursor_) {
        return;
    }
    showsResizeCursor_ = resizeCursor;
    if (resizeCursor) {
        setCursor(Qt::SizeVerCursor);
    } else {
        unsetCursor();
    }
}

bool DockView::event(QEvent* event) {
    // Only the divider has a tool tip here; elsewhere the event goes on to QWidget.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (isOverDivider(viewPoint(QPointF(help->pos())))) {
            QToolTip::showText(help->globalPos(), dividerToolTip, this);
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace pilvo
