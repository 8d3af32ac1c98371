/*
 * Presents a fan's painted cards as accessible children, since they are no widgets the toolkit
 * could discover by itself. The child interfaces are created together on the first lookup,
 * registered with the toolkit and kept by id. Lookups by index, pointer or position all go through
 * that list, so a card keeps one identity. The destructor releases the ids.
 */
#include "stacks/accessibility/stack_fan_accessible.h"

#include "stacks/accessibility/stack_fan_card_accessible.h"
#include "stacks/stack_fan_view.h"

namespace pilvo {

StackFanAccessible::StackFanAccessible(StackFanView& view)
    : QAccessibleWidget(&view, QAccessible::Grouping) {}

StackFanAccessible::~StackFanAccessible() {
    // The toolkit's cache owns registered interfaces, so they are released through it by id rather
    // than deleted directly.
    for (const QAccessible::Id id : cards_) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

StackFanView& StackFanAccessible::view() const {
    return *static_cast<StackFanView*>(widget());
}

int StackFanAccessible::childCount() const {
    return static_cast<int>(view().cards().size());
}

QAccessibleInterface* StackFanAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    if (cards_.empty()) {
        for (int i = 0; i < childCount(); ++i) {
            cards_.push_back(QAccessible::registerAccessibleInterface(new StackFanCardAccessible(view(), i)));
        }
    }
    return QAccessible::accessibleInterface(cards_[static_cast<std::size_t>(index)]);
}

int StackFanAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (int i = 0; i < childCount(); ++i) {
        if (this->child(i) == child) {
            return i;
        }
    }
    return -1;
}

// The pointer reaches the card whose turned outline it is over, the higher card first.
QAccessibleInterface* StackFanAccessible::childAt(int x, int y) const {
    const std::optional<int> under = view().cardAt(view().mapFromGlobal(QPointF(x, y)));
    return under ? child(*under) : nullptr;
}

} // namespace pilvo
