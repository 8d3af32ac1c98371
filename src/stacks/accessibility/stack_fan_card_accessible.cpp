/*
 * Answers the toolkit's questions about one card by looking it up anew in the fan's list, through
 * a guarded pointer and an index. Nothing about the card itself is stored, so title, selection and
 * position are those of the moment, and once the fan is gone the answers turn empty or invalid.
 * Geometry is computed in the fan's coordinates and then mapped to the screen.
 */
#include "stacks/accessibility/stack_fan_card_accessible.h"

#include "stacks/stack_fan_view.h"

namespace pilvo {

StackFanCardAccessible::StackFanCardAccessible(StackFanView& view, int index) : view_(&view), index_(index) {}

// Null when the fan is gone or the index lies outside its list. A non-null result also proves that
// view_ is alive, which rect() and doAction() rely on.
StackCard* StackFanCardAccessible::card() const {
    const StackFanView* view = view_.data();
    if (view == nullptr || index_ < 0 || index_ >= static_cast<int>(view->cards().size())) {
        return nullptr;
    }
    return view->cards()[static_cast<std::size_t>(index_)].get();
}

bool StackFanCardAccessible::isValid() const {
    return card() != nullptr;
}

// A fan card is painted, no widget of its own; the toolkit finds it through its fan.
QObject* StackFanCardAccessible::object() const {
    return nullptr;
}

QWindow* StackFanCardAccessible::window() const {
    return view_ ? view_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* StackFanCardAccessible::parent() const {
    return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
}

QString StackFanCardAccessible::text(QAccessible::Text type) const {
    const StackCard* shown = card();
    if (shown == nullptr) {
        return {};
    }
    switch (type) {
    case QAccessible::Name:
        return shown->entry().title;
    case QAccessible::Description:
    case QAccessible::Help:
        return shown->accessibilityHelp();
    default:
        return {};
    }
}

// The screen rectangle around the turned card.
QRect StackFanCardAccessible::rect() const {
    if (card() == nullptr) {
        return {};
    }
    // Mapping the upright rectangle gives the box around the turned one: 100 by 100 turned by 45
    // degrees, unscaled, becomes about 141 by 141.
    const QRectF turned = view_->transform(index_).mapRect(QRectF(QPointF(), view_->cardSize(index_)));
    return QRect(view_->mapToGlobal(turned.topLeft().toPoint()), turned.size().toSize());
}

QAccessible::State StackFanCardAccessible::state() const {
    QAccessible::State state;
    const StackCard* shown = card();
    state.invisible = shown == nullptr;
    state.selectable = true;
    state.selected = shown != nullptr && shown->selected();
    return state;
}

void* StackFanCardAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast adjusts the pointer to the action base before it becomes void*, because the caller
    // casts it straight back to that type.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList StackFanCardAccessible::actionNames() const {
    return {pressAction(), showMenuAction()};
}

void StackFanCardAccessible::doAction(const QString& actionName) {
    StackCard* shown = card();
    if (shown == nullptr) {
        return;
    }
    if (actionName == pressAction()) {
        shown->pressLater();
    } else if (actionName == showMenuAction()) {
        // The middle of the top edge is taken before turning, so the menu opens at that edge
        // wherever the transform carries it.
        const QPointF top = view_->transform(index_).map(QPointF(view_->cardSize(index_).width() / 2, 0));
        shown->popUpMenu(view_.data(), view_->mapToGlobal(top.toPoint()));
    }
}

} // namespace pilvo
