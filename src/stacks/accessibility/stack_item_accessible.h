#pragma once

#include <QAccessibleWidget>

namespace pilvo {

class StackItemView;

/// A grid card as a button: its title, its help text, and the press and show-menu actions a
/// click and a right-click have.
class StackItemAccessible final : public QAccessibleWidget {
public:
    explicit StackItemAccessible(StackItemView& view);

    QString text(QAccessible::Text type) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    StackItemView& view() const;
};

} // namespace pilvo
