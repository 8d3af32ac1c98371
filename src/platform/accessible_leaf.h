#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>

namespace pilvo {

/// An element that a widget paints, for assistive technologies: no children, no editable text,
/// and actions without key bindings of their own.
class AccessibleLeaf : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

} // namespace pilvo
