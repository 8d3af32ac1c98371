#pragma once

#include "platform/accessible_leaf.h"

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QAccessibleValueInterface>
#include <QPointer>

namespace pilvo {

class DockView;

/// The dock's divider as assistive technologies see it: a splitter named "Resize Dock" after the
/// tiles, whose value is the dock's width in percent of the screen and whose increase and
/// decrease actions step the icon size by 2 pt. Valid while the divider is shown.
class DockDividerAccessible final : public AccessibleLeaf, public QAccessibleValueInterface {
public:
    explicit DockDividerAccessible(DockView& view);

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text type) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Splitter; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    QVariant currentValue() const override;
    // The width is set by dragging or stepping, never to a value.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override { return 1; }

private:
    QPointer<DockView> view_;
};

} // namespace pilvo
