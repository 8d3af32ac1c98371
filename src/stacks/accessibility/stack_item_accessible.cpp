/*
 * Describes a grid card's widget to assistive technologies by relying on the toolkit's widget
 * interface and replacing only the help text and the actions. Both actions are carried out by the
 * card that the widget holds.
 */
#include "stacks/accessibility/stack_item_accessible.h"

#include "stacks/stack_item_view.h"

namespace pilvo {

StackItemAccessible::StackItemAccessible(StackItemView& view)
    : QAccessibleWidget(&view, QAccessible::Button) {}

StackItemView& StackItemAccessible::view() const {
    return *static_cast<StackItemView*>(widget());
}

QString StackItemAccessible::text(QAccessible::Text type) const {
    return type == QAccessible::Help ? view().card().accessibilityHelp() : QAccessibleWidget::text(type);
}

QStringList StackItemAccessible::actionNames() const {
    return {pressAction(), showMenuAction()};
}

void StackItemAccessible::doAction(const QString& actionName) {
    StackItemView& shown = view();
    if (actionName == pressAction()) {
        shown.card().pressLater();
    } else if (actionName == showMenuAction()) {
        // An action brings no pointer position, so the menu opens at the middle of the widget's
        // top edge.
        shown.card().popUpMenu(&shown, shown.mapToGlobal(QPoint(shown.width() / 2, 0)));
    }
}

} // namespace pilvo
