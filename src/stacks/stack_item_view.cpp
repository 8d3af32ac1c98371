/*
 * Wraps one card in a widget, handing it paint and pointer events in the widget's own coordinates,
 * which need no transform here. The card asks for repaints through onChanged, and the widget owns
 * it, so the captured pointer stays valid as long as the card can use it.
 */
#include "stacks/stack_item_view.h"

#include "stacks/accessibility/stack_accessibility.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace pilvo {

namespace {

Point point(const QPointF& position) {
    return Point{position.x(), position.y()};
}

} // namespace

StackItemView::StackItemView(StackEntry entry, const StackCardServices& services, QWidget* parent)
    : QWidget(parent), card_(std::make_unique<StackCard>(std::move(entry), services)) {
    installStackAccessibility();
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setToolTip(card_->entry().title);
    setAccessibleName(card_->entry().title);
    // The name and the help text are read once, at construction.
    setAccessibleDescription(card_->accessibilityHelp());
    card_->onChanged = [this] { update(); };
}

StackItemView::~StackItemView() = default;

void StackItemView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    card_->paint(painter, Size{static_cast<double>(width()), static_cast<double>(height())});
}

void StackItemView::enterEvent(QEnterEvent*) {
    card_->hover();
}

void StackItemView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        card_->press(point(event->position()));
    }
}

void StackItemView::mouseMoveEvent(QMouseEvent* event) {
    // Tracking also delivers moves with no button held; those must not reach the card's drag
    // handling.
    if (event->buttons().testFlag(Qt::LeftButton)) {
        card_->move(point(event->position()), *this);
    }
}

void StackItemView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Qt sends the release to the pressed widget even when the pointer has left it, so the
        // card is told whether it ended inside.
        card_->release(point(event->position()), rect().contains(event->position().toPoint()),
                       event->modifiers());
    }
}

void StackItemView::contextMenuEvent(QContextMenuEvent* event) {
    card_->popUpMenu(this, event->globalPos());
}

} // namespace pilvo
