/*
 * Describes the dock's resize divider by asking the view when called; its one field is a guarded
 * pointer, so a deleted view leads to null or empty geometry and values. isValid() also needs the
 * divider to be shown, and rect(), state() and doAction() depend on it, whereas the values need
 * the view alone. The current value and its bounds all pass through percentValue(), which keeps
 * them on one scale.
 */
#include "dock/accessibility/dock_divider_accessible.h"

#include "dock/dock_layout.h"
#include "dock/dock_sizing.h"
#include "dock/dock_view.h"

namespace pilvo {

namespace {

// A fraction without a percentage becomes an invalid QVariant, which text() then turns into an
// empty string.
QVariant percentValue(double fraction) {
    const std::optional<int> percent = DockSizing::percentage(fraction);
    return percent ? QVariant(*percent) : QVariant();
}

} // namespace

DockDividerAccessible::DockDividerAccessible(DockView& view) : view_(&view) {}

bool DockDividerAccessible::isValid() const {
    return view_ && view_->isDividerShown();
}

// The divider is no object of its own; the toolkit finds it through its dock.
QObject* DockDividerAccessible::object() const {
    return nullptr;
}

QWindow* DockDividerAccessible::window() const {
    return view_ ? view_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* DockDividerAccessible::parent() const {
    return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
}

QString DockDividerAccessible::text(QAccessible::Text type) const {
    switch (type) {
    case QAccessible::Name:
        return QStringLiteral("Resize Dock");
    case QAccessible::Description:
    case QAccessible::Help:
        return QStringLiteral("Drag vertically or horizontally to resize the Dock and all its icons.");
    case QAccessible::Value:
        return currentValue().toString();
    default:
        return {};
    }
}

QRect DockDividerAccessible::rect() const {
    if (!isValid()) {
        return {};
    }
    const Rect& frame = view_->dividerFrame();
    // The frame is y up, so its top edge is maxY() and must be flipped before mapping: in a view
    // 100 high, a maxY() of 80 gives widget y 20.
    const QPoint topLeft =
        view_->mapToGlobal(QPointF(frame.minX(), view_->height() - frame.maxY())).toPoint();
    return QRect(topLeft, QSize(static_cast<int>(frame.width()), static_cast<int>(frame.height())));
}

QAccessible::State DockDividerAccessible::state() const {
    QAccessible::State state;
    state.invisible = !isValid();
    return state;
}

void* DockDividerAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface) {
        // The class has several bases at different addresses, so the cast must pick the requested
        // one before the pointer loses its type.
        return static_cast<QAccessibleActionInterface*>(this);
    }
    if (type == QAccessible::ValueInterface) {
        return static_cast<QAccessibleValueInterface*>(this);
    }
    return nullptr;
}

QStringList DockDividerAccessible::actionNames() const {
    return {increaseAction(), decreaseAction()};
}

void DockDividerAccessible::doAction(const QString& actionName) {
    // A client may still hold this interface after the divider is hidden, so its actions are
    // ignored then.
    if (!isValid()) {
        return;
    }
    if (actionName == increaseAction()) {
        view_->stepDividerSize(1);
    } else if (actionName == decreaseAction()) {
        view_->stepDividerSize(-1);
    }
}

QVariant DockDividerAccessible::currentValue() const {
    return view_ ? percentValue(view_->actualWidthFraction()) : QVariant();
}

QVariant DockDividerAccessible::maximumValue() const {
    if (!view_) {
        return {};
    }
    // Taking the larger of the two fractions keeps the maximum from falling below what
    // minimumValue() reports.
    return percentValue(std::max(view_->widthFraction(DockLayout::smallestIconSize),
                                 view_->widthFraction(DockLayout::largestIconSize)));
}

QVariant DockDividerAccessible::minimumValue() const {
    return view_ ? percentValue(view_->widthFraction(DockLayout::smallestIconSize)) : QVariant();
}

} // namespace pilvo
