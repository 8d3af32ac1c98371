#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <vector>

namespace pilvo {

class StackFanView;

/// What assistive technologies see of the fan: a group whose children are its painted cards, as
/// buttons, lowest card first.
class StackFanAccessible final : public QAccessibleWidget {
public:
    explicit StackFanAccessible(StackFanView& view);
    ~StackFanAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    StackFanView& view() const;

    // The fan's cards are fixed once it is built; each keeps one interface.
    mutable std::vector<QAccessible::Id> cards_;
};

} // namespace pilvo
