#pragma once

#include "platform/accessible_leaf.h"

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>

namespace pilvo {

class StackCard;
class StackFanView;

/// One painted card of the fan as a button: its title, its help text, and the press and
/// show-menu actions a click and a right-click have. It becomes invalid with its fan.
class StackFanCardAccessible final : public AccessibleLeaf {
public:
    StackFanCardAccessible(StackFanView& view, int index);

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text type) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    StackCard* card() const;

    QPointer<StackFanView> view_;
    int index_;
};

} // namespace pilvo
