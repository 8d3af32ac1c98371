/*
 * Describes one dock tile to assistive technologies, found by its key rather than its position.
 * tile() and index() search the view's current tiles on each call, so reordering needs no update
 * here, and a tile that left gives empty text and geometry. The pointer from tile() reaches into
 * the view's own list, so it is used within the call and not stored. Pressing is deferred through
 * the event loop, while the menu is requested within the call.
 */
#include "dock/accessibility/dock_tile_accessible.h"

#include "dock/dock_view.h"

#include <QTimer>

namespace pilvo {

DockTileAccessible::DockTileAccessible(DockView& view, QString key) : view_(&view), key_(std::move(key)) {}

std::optional<int> DockTileAccessible::index() const {
    return view_ ? tileIndex(view_->tiles(), key_) : std::nullopt;
}

const DockTile* DockTileAccessible::tile() const {
    const DockView* view = view_.data();
    if (view == nullptr) {
        return nullptr;
    }
    const std::optional<int> i = tileIndex(view->tiles(), key_);
    return i ? &view->tiles()[static_cast<std::size_t>(*i)] : nullptr;
}

bool DockTileAccessible::isValid() const {
    return tile() != nullptr;
}

// A tile is no object of its own; the toolkit finds it through its dock.
QObject* DockTileAccessible::object() const {
    return nullptr;
}

QWindow* DockTileAccessible::window() const {
    return view_ ? view_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* DockTileAccessible::parent() const {
    return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
}

QString DockTileAccessible::text(QAccessible::Text type) const {
    const DockTile* shown = tile();
    if (shown == nullptr) {
        return {};
    }
    switch (type) {
    case QAccessible::Name:
        return shown->accessibilityLabel();
    case QAccessible::Description:
    case QAccessible::Help:
        return shown->accessibilityHelp();
    case QAccessible::Value:
        // A tile without a value reads as an empty string.
        return shown->accessibilityValue().value_or(QString());
    default:
        return {};
    }
}

// Tile frames are y up in the view; the toolkit wants screen rectangles, y down.
QRect DockTileAccessible::rect() const {
    const DockView* view = view_.data();
    const DockTile* shown = tile();
    if (view == nullptr || shown == nullptr) {
        return {};
    }
    const Rect& frame = shown->frame;
    // The top edge in widget coordinates is the view's height minus maxY(): with a view 120 high
    // and a maxY() of 90, it lies at y 30.
    const QPoint topLeft = view->mapToGlobal(QPointF(frame.minX(), view->height() - frame.maxY())).toPoint();
    return QRect(topLeft, QSize(static_cast<int>(frame.width()), static_cast<int>(frame.height())));
}

QAccessible::State DockTileAccessible::state() const {
    QAccessible::State state;
    const DockView* view = view_.data();
    const DockTile* shown = tile();
    // A fully transparent tile that is still in the list counts as invisible, although isValid()
    // stays true for it.
    state.invisible = shown == nullptr || shown->opacity == 0;
    state.focusable = true;
    // The tile is checked before the comparison because index() is empty once the tile has left,
    // and an empty optional equals another empty one.
    state.focused = view != nullptr && shown != nullptr && view->keyboardIndex() == index();
    return state;
}

void* DockTileAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList DockTileAccessible::actionNames() const {
    return {pressAction(), showMenuAction()};
}

// Pressing answers at once and activates on a later turn of the event loop, as a click would;
// the tile is found again by its key then.
void DockTileAccessible::doAction(const QString& actionName) {
    DockView* view = view_.data();
    if (view == nullptr) {
        return;
    }
    if (actionName == pressAction()) {
        // With the view as context, the call is dropped if the view is destroyed first. The lambda
        // copies the guarded pointer and the key instead of capturing this, because this interface
        // may be deleted before the lambda runs.
        QTimer::singleShot(0, view, [later = view_, key = key_] {
            if (const std::optional<int> i = later ? tileIndex(later->tiles(), key) : std::nullopt) {
                later->activate(*i);
            }
        });
    } else if (const std::optional<int> i = index(); i && actionName == showMenuAction()) {
        // In a y-up frame maxY() is the top, so the menu is anchored at the middle of the tile's
        // top edge.
        const Rect& frame = view->tiles()[static_cast<std::size_t>(*i)].frame;
        view->showContextMenu(*i, Point{frame.midX(), frame.maxY()});
    }
}

} // namespace pilvo
