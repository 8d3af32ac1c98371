#pragma once

#include "stacks/stack_card.h"
#include "stacks/stack_fan_layout.h"

#include <QSizeF>
#include <QTransform>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

namespace pilvo {

/// The fan: the cards stand turned on a transparent container, painted there with their turn, and
/// the pointer reaches the card whose turned outline it is over (the higher card on top).
class StackFanView : public QWidget {
public:
    /// A card per entry of `entries`, up to the layout's number, placed as `layout` says.
    StackFanView(const StackFanLayout& layout, const std::vector<StackEntry>& entries,
                 const StackCardServices& services, QWidget* parent = nullptr);
    ~StackFanView() override;

    /// The cards, lowest first; the card at position i shows entry i.
    const std::vector<std::unique_ptr<StackCard>>& cards() const { return cards_; }

    /// The card under `point` (the container's coordinates), or none.
    std::optional<int> cardAt(QPointF point) const;

    /// From card `index`'s own coordinates to the container's.
    const QTransform& transform(int index) const { return transforms_[static_cast<std::size_t>(index)]; }
    /// Card `index`'s size before its turn.
    QSizeF cardSize(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    Point cardPoint(int index, QPointF point) const;

    StackFanLayout layout_;
    std::vector<std::unique_ptr<StackCard>> cards_;
    std::vector<QTransform> transforms_;
    std::optional<int> hovered_;
    std::optional<int> pressed_;
};

} // namespace pilvo
