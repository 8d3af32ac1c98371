#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QString>
#include <optional>

namespace pilvo {

class DockView;

/// What assistive technologies see of a dock view: a toolbar named "Pilvo" whose children are
/// its tiles as buttons, then its divider as a splitter while that is shown. The toolkit makes it
/// for each dock view once `install()` has run.
class DockAccessible final : public QAccessibleWidget {
public:
    explicit DockAccessible(DockView& view);
    ~DockAccessible() override;

    /// Lets the toolkit describe dock views with this class; safe to call repeatedly.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    DockView& view() const;
    int tileCount() const;

    // Tiles keep their interface, and so their identity, while their key stays in the dock.
    mutable QHash<QString, QAccessible::Id> tiles_;
    mutable std::optional<QAccessible::Id> divider_;
};

} // namespace pilvo
