#pragma once

#include "platform/accessible_leaf.h"

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>
#include <QString>
#include <optional>

namespace pilvo {

class DockAccessible;
class DockTile;
class DockView;

/// One tile of a dock as a button: its label, badge value and help text, and the press and
/// show-menu actions a click and a right-click have. It follows the tile by its entry's key, so
/// it stays valid while the tile moves and becomes invalid once the tile leaves.
class DockTileAccessible final : public AccessibleLeaf {
public:
    DockTileAccessible(DockView& view, QString key);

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
    std::optional<int> index() const;
    const DockTile* tile() const;

    QPointer<DockView> view_;
    QString key_;
};

} // namespace pilvo
