#pragma once

#include "stacks/stack_card.h"

#include <QWidget>
#include <memory>

namespace pilvo {

/// One card of the grid as a widget of its own: selects under the pointer, opens on click, drags
/// its file out, shows the card's menu, and is an accessibility button named after its title
/// (StackItemAccessible).
class StackItemView : public QWidget {
public:
    StackItemView(StackEntry entry, const StackCardServices& services, QWidget* parent = nullptr);
    ~StackItemView() override;

    StackCard& card() { return *card_; }
    const StackCard& card() const { return *card_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::unique_ptr<StackCard> card_;
};

} // namespace pilvo
