/*
 * Registers one factory with the toolkit that picks an accessibility class by an object's dynamic
 * type; for objects that are neither grid card nor fan it answers null, which leaves them to the
 * other factories.
 */
#include "stacks/accessibility/stack_accessibility.h"

#include "stacks/accessibility/stack_fan_accessible.h"
#include "stacks/accessibility/stack_item_accessible.h"
#include "stacks/stack_fan_view.h"
#include "stacks/stack_item_view.h"

namespace pilvo {

namespace {

QAccessibleInterface* describe(const QString&, QObject* object) {
    if (auto* item = dynamic_cast<StackItemView*>(object)) {
        return new StackItemAccessible(*item);
    }
    if (auto* fan = dynamic_cast<StackFanView*>(object)) {
        return new StackFanAccessible(*fan);
    }
    return nullptr;
}

} // namespace

void installStackAccessibility() {
    // The static's initializer runs once, so a second call adds no second factory.
    static const bool installed = [] {
        QAccessible::installFactory(describe);
        return true;
    }();
    (void)installed;
}

} // namespace pilvo
