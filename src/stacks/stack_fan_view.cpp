/*
 * Draws the fan's cards in one widget and routes the pointer to them, since the cards are not
 * widgets themselves. The constructor builds one transform per card from the layout; painting
 * applies it, and hit testing applies its inverse. A press fixes the card that receives the
 * following moves and the release, while hovering follows whichever card lies under the pointer.
 */
#include "stacks/stack_fan_view.h"

#include "stacks/accessibility/stack_accessibility.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>
#include <numbers>

namespace pilvo {

StackFanView::StackFanView(const StackFanLayout& layout, const std::vector<StackEntry>& entries,
                           const StackCardServices& services, QWidget* parent)
    : QWidget(parent), layout_(layout) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, moves would arrive only while a button is held, and hovering would not
    // work.
    setMouseTracking(true);
    installStackAccessibility();
    setFixedSize(static_cast<int>(layout.size.width), static_cast<int>(layout.size.height));
    // Stops at the shorter list, because a layout holds one card even for zero entries. cards_ and
    // transforms_ grow together, so an index is valid in both.
    for (std::size_t i = 0; i < layout.cards.size() && i < entries.size(); ++i) {
        const StackFanLayout::Card& placed = layout.cards[i];
        auto card = std::make_unique<StackCard>(entries[i], services);
        card->setFanStyle(layout.labelOnLeft);
        card->onChanged = [this] { update(); };
        // Qt applies the last call to a point first: the card's centre moves to the origin, the
        // turn happens there, then the centre goes to its place. Another order would turn the card
        // about a different point.
        QTransform transform;
        transform.translate(placed.frame.midX(), placed.frame.midY());
        // Counterclockwise on screen is a negative angle with y down.
        transform.rotate(-placed.rotation * 180 / std::numbers::pi);
        transform.translate(-placed.frame.width() / 2, -placed.frame.height() / 2);
        transforms_.push_back(transform);
        cards_.push_back(std::move(card));
    }
}

StackFanView::~StackFanView() = default;

QSizeF StackFanView::cardSize(int index) const {
    const Rect& frame = layout_.cards[static_cast<std::size_t>(index)].frame;
    return QSizeF(frame.width(), frame.height());
}

std::optional<int> StackFanView::cardAt(QPointF point) const {
    // Runs against the painting order, so where neighbours overlap the card drawn last wins.
    for (int i = static_cast<int>(cards_.size()) - 1; i >= 0; --i) {
        const Point local = cardPoint(i, point);
        const QSizeF size = cardSize(i);
        if (Rect(0, 0, size.width(), size.height()).contains(local)) {
            return i;
        }
    }
    return std::nullopt;
}

Point StackFanView::cardPoint(int index, QPointF point) const {
    const QPointF local = transforms_[static_cast<std::size_t>(index)].inverted().map(point);
    return Point{local.x(), local.y()};
}

void StackFanView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        // setTransform replaces the previous card's transform instead of adding to it.
        painter.setTransform(transforms_[i]);
        cards_[i]->paint(painter, layout_.cards[i].frame.size);
    }
}

void StackFanView::mouseMoveEvent(QMouseEvent* event) {
    // The pressed card keeps getting moves after the pointer has left its outline.
    if (pressed_ && event->buttons().testFlag(Qt::LeftButton)) {
        cards_[static_cast<std::size_t>(*pressed_)]->move(cardPoint(*pressed_, event->position()), *this);
        return;
    }
    const std::optional<int> under = cardAt(event->position());
    // hover() runs only when the card changes, not on each move within it.
    if (under != hovered_) {
        hovered_ = under;
        if (under) {
            cards_[static_cast<std::size_t>(*under)]->hover();
        }
    }
}

void StackFanView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    pressed_ = cardAt(event->position());
    if (pressed_) {
        cards_[static_cast<std::size_t>(*pressed_)]->press(cardPoint(*pressed_, event->position()));
    }
}

void StackFanView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        return;
    }
    // pressed_ is cleared before release() runs, as that call may close the stack; no member is
    // used after it.
    const int index = *std::exchange(pressed_, std::nullopt);
    const bool inside = cardAt(event->position()) == index;
    // Opening may close the stack; the card is kept alive by the container until it is deleted later.
    cards_[static_cast<std::size_t>(index)]->release(cardPoint(index, event->position()), inside,
                                                     event->modifiers());
}

void StackFanView::leaveEvent(QEvent*) {
    // Forgetting the card lets hover() run again when the pointer returns to the same one.
    hovered_.reset();
}

void StackFanView::contextMenuEvent(QContextMenuEvent* event) {
    if (const std::optional<int> under = cardAt(event->pos())) {
        cards_[static_cast<std::size_t>(*under)]->popUpMenu(this, event->globalPos());
    }
}

} // namespace pilvo
